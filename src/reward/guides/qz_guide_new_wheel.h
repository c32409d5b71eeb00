// SPDX-License-Identifier: MIT
// The new lucky wheel's guide (QZGuideView_NewWheel): one step on the page's
// play button. It opens only before the player has any payout coin and only
// until its last step was passed once; the guided spin is the free one.
//
// 0.1 s after it starts the hand points at the play button, which is lifted
// and hijacked: its tap spins the wheel as usual, then the guide writes its
// key and closes.
#pragma once

#include <string_view>

#include "reward/guides/qz_guide_view.h"

namespace engine::ugui {
class Text;
}

namespace catmerge {

class QZGuideView_NewWheel : public QZGuideBaseView {
public:
    static constexpr std::string_view kKind = "NewWheel";
    static constexpr float kFirstStepDelay = 0.1f;

    engine::Ref<engine::GameObject> guideHand;
    engine::Ref<engine::GameObject> guideTextBg;
    engine::Ref<engine::ugui::Text> guideText;
    engine::Ref<engine::GameObject> showItem;
    engine::Ref<engine::ugui::Button> playBtn;
    int step = 0;
    bool isBreakClick = false;

    // True when it opened for the page's play button.
    static bool ShowView(engine::ugui::Button* playBtn);

    void OnNextGuideClick() override;
    void Start() override;

private:
    engine::Routine firstStepLater();
};

}  // namespace catmerge
