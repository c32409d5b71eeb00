// SPDX-License-Identifier: MIT
// Three small companions of the board, attached by GameModule at start:
//
// - CatCoinShower ("catcoinShower"): the cat-coin balance, refreshed on every
//   EV_CATCOIN_CHANGE, and the board's production per second, recomputed on
//   every EV_BATTLE_BILLBOARD_CHANGE and when the double-coin scale changes;
//   its icon and end point are where coin flights start and end.
// - ComplexFuncModule ("n43"): the main buy button under the board. It offers
//   one cat level at the price it shows and becomes the bin while a cat is
//   dragged. The price shown is re-read on every cat-coin change, so that a
//   purchase elsewhere (the store) that raised it shows at once: the button
//   always charges what it shows.
// - DragonBoneExtent: dresses a cat skeleton in the skin of a level, slot by
//   slot; a slot without a display of that number is hidden.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/gui/basic.h"
#include "engine/gui/controller.h"
#include "engine/gui/gcomponent.h"
#include "engine/gui/loader.h"
#include "engine/gui/text.h"
#include "engine/math.h"
#include "framework/node/gnode.h"

namespace catmerge {

class GameModule;

class CatCoinShower : public GNode {
public:
    void onCreated() override;
    void inited() override;

    void UpdatePerGain();
    // The balance as shown ("n2") and the rate ("n3", "<rate>/s").
    void ShowCoin();
    std::string coinText() const;
    std::string rateText() const;
    // Production per second of the board, with the double-coin scale.
    std::int64_t perSecond() const;

    engine::gui::GObject* GetCatCoinIcon() const { return mImageIcon.get(); }
    engine::gui::GObject* GetCatCoinEndPlace() const { return mEndPoint.get(); }

    engine::Ref<engine::gui::GComponent> UIObj;
    engine::Ref<engine::gui::GTextField> mCoinTxt;
    engine::Ref<engine::gui::GTextField> mGainPerSecTxt;
    engine::Ref<engine::gui::GObject> mImageIcon;
    engine::Ref<engine::gui::GObject> mEndPoint;
    engine::Ref<GameModule> _gameModule;

private:
    std::string m_rateText = "0/s";
};

class ComplexFuncModule : public GNode {
public:
    void onCreated() override;

    void SetTrash(bool val);
    bool isTrash() const;
    void SetBuyCat(int catId);
    // Shows the offered level's current price.
    void RefreshPrice();
    // pos in the UI's global coordinates; edges included.
    bool IsPosInSide(const engine::Vec3& pos) const;
    void BuyCat();

    int offeredLevel() const { return mCatId; }
    // The price text as shown ("txtPrice").
    std::string priceText() const;
    // Global rectangle of the button (the bin while dragging).
    engine::gui::Rect globalRect() const;
    // The buy button "n2" (the tutorial's target).
    engine::gui::GObject* buyButton() const;

    engine::Ref<engine::gui::GComponent> UIObj;
    engine::Ref<engine::gui::GLoader> mDisplayer;
    engine::Ref<engine::gui::GTextField> mPrize;
    std::int32_t mCatId = 1;
    engine::Ref<GameModule> mModule;

private:
    engine::gui::Controller* state() const;
    std::string m_priceText;
};

class DragonBoneExtent {
public:
    static constexpr std::array<std::string_view, 13> kSlots = {
        "head_1", "hat_1",   "body_1",    "cloth_1", "hip_1",     "leg_1",  "tail_1",
        "eye_1",  "mouth_1", "eyebrow_1", "bread_1", "glasses_1", "pants_1"};

    // Dresses every slot of the loader's skeleton; nothing for a loader without one.
    static void ChangeSkin(engine::gui::GLoader* loader, int skinId);
    // False (and the slot hidden) when the skeleton has no such display.
    static bool ChangeSlotSkin(engine::gui::Skeleton& skeleton, std::string_view slotName, int id);
    // "head_1_0007" for ("head_1", 7): at least four digits, zero-padded.
    static std::string DisplayName(std::string_view slotName, int id);
};

}  // namespace catmerge
