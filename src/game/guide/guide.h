// SPDX-License-Identifier: MIT
// Guide: the tutorial overlay. It dims the screen around a hole over one
// target, shows an animated finger and an optional tip, and waits for the
// real control to announce the player's move on the bus (EV_GUIDE_CLICK).
//
// Anything opens it through GNode::OpenGuide(parent, "guide1", param): that
// loads the package "guide/img/guide", builds the component, adds a Guide to
// its scene object and calls doInit. A GuideParam chain (nextGuide) is shown
// step by step in the same overlay; after the last step the overlay closes and
// the last step's closeGuideEv runs.
//
// openGuideCount counts the open overlays; IsOpenGuide / IsAtNewGuide are the
// queries the board, the generator, the buy button, the main screen and the
// reward glue consult. The count is taken back when the overlay closes or its
// object is destroyed in any other way, so it never stays raised by an overlay
// that is gone.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/gui/basic.h"
#include "engine/gui/gcomponent.h"
#include "engine/gui/text.h"
#include "engine/math.h"
#include "framework/node/gnode.h"

namespace catmerge {

struct GuideParam {
    engine::Vec2 waitClickPos;   // the hole's top-left corner, global
    engine::Vec2 waitClickArea;  // the hole's size
    std::optional<std::string> guideTipKey;
    std::shared_ptr<GuideParam> nextGuide;
    CallBack2 closeGuideEv;
    engine::Vec2 waitClickPos2;  // a drag step's second target, global
    engine::Vec2 waitClickRect;  // a drag step's cell size
    // 0 tap (the finger's transition "t1"), 1 drag, 2 pulse.
    std::int32_t effType = 0;
};

class Guide : public GNode {
public:
    void doInit(engine::gui::GComponent* parent, const GuideParam& guideParam);
    void UpdateMask(const GuideParam& p);
    void changeLayer();
    void FingerMoveEff(engine::Vec2 start, engine::Vec2 end);
    void FingerQuickClickEff();
    void closeGuide();
    // The player made the move the current step waits for: the next step
    // shows, or after the last one the overlay closes and its closeGuideEv
    // runs. What EV_GUIDE_CLICK does; an opener that owns its overlay calls it
    // directly, so that other open overlays do not move on too.
    void stepDone();

    static bool IsOpenGuide();
    // An overlay is open and the saved tutorial step is below 3.
    static bool IsAtNewGuide();
    // The latest overlay still open; null when none.
    static Guide* Current();
    // Forgets the count of open overlays (tests only).
    static void ResetForTests();

    engine::Ref<engine::gui::GComponent> node;
    engine::Ref<engine::gui::GGraph> mask2;
    engine::Ref<engine::gui::GComponent> finger;
    engine::Ref<engine::gui::GComponent> tipCom;
    engine::Ref<engine::gui::GTextField> tips;
    float fingerOffsetX = 30;
    float fingerOffsetY = 30;

    static std::int32_t openGuideCount;
    static std::vector<engine::Ref<Guide>> s_open;

    // The step shown now (the head of what is left of the chain).
    const GuideParam& currentParam() const { return m_param; }

    static constexpr int kGuideLayer = 30;

protected:
    void onEnd() override;

private:
    void release();
    void stopFingerEffects();

    GuideParam m_param;
    bool m_counted = false;
    bool m_closed = false;
};

}  // namespace catmerge
