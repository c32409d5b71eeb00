// SPDX-License-Identifier: MIT
// Card: a turnable reward card, a button of the card package whose back
// ("n0") flips, with a lift and a shake, to the front loader ("icon") with a
// badge ("n5"), one front background per game id and a flash ("n7").
// CardModel fills one cell of the combined reward dialog's list with a
// reward item and turns its card.
//
// The toolkit makes a Card for the package item kCardItem once
// Card::registerExtension() has run (CardModel's creation does it; the
// combined reward dialog may call it before building its list).
//
// The turn is a value tween 0 -> 180; the faces' rotations about the vertical
// axis follow it (the toolkit draws flat, so they are kept as numbers that a
// renderer or a test reads). A turn asked for while one runs is ignored.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/gui/basic.h"
#include "engine/gui/controls.h"
#include "engine/gui/loader.h"
#include "engine/gui/tween.h"
#include "framework/node/gnode.h"
#include "framework/state/items.h"

namespace catmerge {

class Card : public engine::gui::GButton {
public:
    static constexpr const char* kPackagePath = "TurnCard/img/TurnCard";
    static constexpr const char* kPackageName = "TurnCard";
    static constexpr const char* kCardItem = "Card";
    static constexpr const char* kCellItem = "CardCell";
    static constexpr const char* kEffectTemplate = "effect/card/cardEffect";

    static void registerExtension();

    void constructExtension(const engine::gui::ComponentDef& def) override;

    void SetPerspective();
    void Turn(CallBack2 turnEndEv);
    void TurnInTween(engine::gui::GTweener& tweener);

    bool opened() const;
    void setOpened(bool value);
    // True while any tween of the turn runs.
    bool turning() const;
    bool perspective() const { return m_perspective; }
    float backRotationY() const { return m_backRotY; }
    float frontRotationY() const { return m_frontRotY; }

    engine::Ref<engine::gui::GObject> _back;
    engine::Ref<engine::gui::GLoader> _front;
    engine::Ref<engine::gui::GLoader> tag;
    engine::gui::Transition* shake = nullptr;
    engine::Ref<engine::gui::GGraph> rectEffArea;
    engine::Ref<engine::gui::GObject> frontBg;
    engine::Ref<engine::gui::GObject> frontBg1;
    engine::Ref<engine::gui::GObject> frontBg2;
    engine::Ref<engine::gui::GObject> mask;
    std::int32_t gameId = 0;
    // The sparkle hosted by the last opening.
    engine::Ref<engine::GameObject> m_effect;

private:
    void killTweens();
    void onTurnEnd(CallBack2 turnEndEv);
    void showFrontBg();

    bool m_toOpen = false;
    bool m_perspective = false;
    float m_backRotY = 0;
    float m_frontRotY = 0;
    std::shared_ptr<engine::gui::GTweener> m_turn;
};

class CardModel : public GNode {
public:
    void onCreated() override;
    void doInit();
    void setGameId(int id);
    void setData(const Item& itemdata, bool isFragment);
    void Turn(CallBack2 turnEndEv);
    void ShowOrHideCard(bool show);
    void ShowOrHideAmount(bool show);
    Card* GetCardObj() const { return card.get(); }

    engine::Ref<Card> card;
    engine::Ref<engine::gui::GComponent> rewardAmountComp;
    std::int32_t gameId = 0;
};

}  // namespace catmerge
