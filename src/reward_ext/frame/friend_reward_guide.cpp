// SPDX-License-Identifier: MIT
#include "reward_ext/frame/friend_reward_guide.h"

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/ugui/selectable.h"
#include "reward/view/sdk_ui_manager.h"

namespace catmerge {

// Guides the player once to a campaign icon and remembers that it was done. ShowView skips an
// inactive or completed icon, opens the view and stores the icon in friendRebateEntrance; pointAt
// then runs at once on a started guide, or later from Start. The tap's callback leads to follow,
// which marks the icon completed and closes the view, while Update closes it unmarked when the
// icon goes. The completion key is built from the icon's name, so a renamed icon would get its
// guide again.
std::string FriendRewardGuide::TextFormOf(const engine::GameObject& entrance) {
    return entrance.name() + " (GameObject)";
}

FriendRewardGuide* FriendRewardGuide::Instance() {
    engine::GameObject* view = SDKUIManager::Instance().GetCommonView(SceneCommonType::FriendReward_Guide);
    return view ? view->GetComponent<FriendRewardGuide>() : nullptr;
}

void FriendRewardGuide::ShowView(engine::GameObject* entrance) {
    if (entrance == nullptr || !entrance->activeInHierarchy()) return;
    if (isCompleted(TextFormOf(*entrance))) return;
    engine::GameObject* view = SDKUIManager::Instance().ShowView(SceneCommonType::FriendReward_Guide, nullptr);
    auto* guide = view ? view->GetComponent<FriendRewardGuide>() : nullptr;
    if (guide == nullptr) {
        if (view != nullptr) engine::Log::error("FriendRewardGuide: the guide's template has no FriendRewardGuide");
        return;
    }
    // Has to be set before Start or Update runs: Start points at this icon, and Update closes a
    // guide that has none.
    guide->friendRebateEntrance = engine::Ref<engine::GameObject>(entrance);
    // A guide that has started already moves over now; a new one starts on it.
    if (guide->started()) guide->pointAt(*entrance);
}

void FriendRewardGuide::Start() {
    if (engine::GameObject* entrance = friendRebateEntrance.get()) pointAt(*entrance);
}

void FriendRewardGuide::Update() {
    // An icon that went (its page switched off, its scene unloaded) can never be
    // tapped: the guide would hold the screen for good.
    engine::GameObject* entrance = friendRebateEntrance.get();
    if (entrance == nullptr || !entrance->activeInHierarchy()) {
        engine::Log::warning("FriendRewardGuide: the icon it points at is gone; the guide closes");
        friendRebateEntrance.reset();
        close();
    }
}

void FriendRewardGuide::pointAt(engine::GameObject& entrance) {
    auto* button = entrance.GetComponent<engine::ugui::Button>();
    if (button == nullptr) {
        engine::Log::error("FriendRewardGuide: the icon '" + entrance.name() + "' has no button; the guide closes");
        friendRebateEntrance.reset();
        close();
        return;
    }
    engine::GameObject* hand = guideHand.get();
    // The guide may be moving over from another icon, so the hand is hidden first and shown again
    // only after the new button is set up.
    hideHand(hand);
    // Holds a Ref instead of a bare this, so a tap that comes when the guide no longer exists does
    // nothing.
    ShowButton(button, [self = engine::Ref<FriendRewardGuide>(this)] {
        FriendRewardGuide* guide = self.get();
        if (guide == nullptr) return;
        hideHand(guide->guideHand.get());
        guide->follow();
    });
    if (hand != nullptr) showHand(hand, entrance, 1);
}

void FriendRewardGuide::follow() {
    // The icon may be gone by now; without its name there is no key to set, and the guide closes
    // unmarked.
    if (engine::GameObject* entrance = friendRebateEntrance.get()) markCompleted(TextFormOf(*entrance));
    CloseView();
}

}  // namespace catmerge
