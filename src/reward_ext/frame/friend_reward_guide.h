// SPDX-License-Identifier: MIT
// FriendRewardGuide: the one-time guide hand on a campaign entrance icon, and
// FriendsPrizeLifeListener, a page listener that only logs.
//
// The game's glue points the hand at an icon at its milestones (merges, buys, the
// first gold). The guide covers the screen, lifts the icon above
// its covering layer with a pulsing hand on it and takes over the icon's next
// tap: the icon does its normal work (opens its page), then the hand hides, the
// icon's key "had_show_GuideView_" + the icon's text form is set to 1 and the
// guide goes. The key keeps that icon's guide away for good; another icon has
// a key of its own. A hidden icon gets no guide.
//
// The text form of an icon is its object's name followed by " (GameObject)",
// the engine's type suffix; icons therefore keep their names.
#pragma once

#include <string>

#include "engine/object.h"
#include "reward/guides/qz_guide_view.h"
#include "reward/view/sdk_view_life_listener.h"

namespace engine::ugui {
class Text;
}

namespace catmerge {

class FriendRewardGuide : public QZGuideBaseView {
public:
    static std::string TextFormOf(const engine::GameObject& entrance);
    // "had_show_GuideView_" + the icon's text form.
    static std::string KeyOf(const engine::GameObject& entrance) { return completionKey(TextFormOf(entrance)); }

    // Opens the guide on `entrance` unless its key is 1 or the icon is not
    // active. The guide open already moves over to this icon.
    static void ShowView(engine::GameObject* entrance);
    // The live guide; null when none is open.
    static FriendRewardGuide* Instance();

    engine::Ref<engine::GameObject> guideHand;
    engine::Ref<engine::GameObject> guideTextBg;
    engine::Ref<engine::ugui::Text> guideText;
    int guideIndex = 0;
    // The icon the hand points at.
    engine::Ref<engine::GameObject> friendRebateEntrance;

    // CloseView (the base's): unless the view is locked, it goes without setting the key.

    void Start() override;
    // Closes the guide once its icon is gone or hidden: nothing could tap it.
    void Update() override;

private:
    void pointAt(engine::GameObject& entrance);
    void follow();
};

// Logs each event of the page it listens to under `type` (the failure in red),
// as the developer panel's page listener does.
class FriendsPrizeLifeListener : public SDKDemoExtendsLifeListener {
public:
    using SDKDemoExtendsLifeListener::SDKDemoExtendsLifeListener;
};

}  // namespace catmerge
