// SPDX-License-Identifier: MIT
#include "reward_ext/frame/friend_reward_guide.h"

#include "engine/ease.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/ugui/selectable.h"
#include "reward/view/sdk_ui_manager.h"

namespace catmerge {

std::string FriendRewardGuide::TextFormOf(const engine::GameObject& entrance) {
    return entrance.name() + " (GameObject)";
}

FriendRewardGuide* FriendRewardGuide::Instance() {
    engine::GameObject* view = SDKUIManager::Instance().GetCommonView(SceneCommonType::FriendReward_Guide);
    return view ? view->GetComponent<FriendRewardGuide>() : nullptr;
}

void FriendRewardGuide::ShowView(engine::GameObject* entrance) {
    if (entrance == nullptr || !entrance->activeInHierarchy()) return;
    if (engine::Prefs::current().GetInt(KeyOf(*entrance), 0) == 1) return;
    engine::GameObject* view = SDKUIManager::Instance().ShowView(SceneCommonType::FriendReward_Guide, nullptr);
    auto* guide = view ? view->GetComponent<FriendRewardGuide>() : nullptr;
    if (guide == nullptr) {
        if (view != nullptr) engine::Log::error("FriendRewardGuide: the guide's template has no FriendRewardGuide");
        return;
    }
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
        closeNow();
    }
}

void FriendRewardGuide::pointAt(engine::GameObject& entrance) {
    auto* button = entrance.GetComponent<engine::ugui::Button>();
    if (button == nullptr) {
        engine::Log::error("FriendRewardGuide: the icon '" + entrance.name() + "' has no button; the guide closes");
        closeNow();
        return;
    }
    engine::GameObject* hand = guideHand.get();
    if (hand != nullptr) {
        hand->SetActive(false);
        hand->transform().setLocalPosition(entrance.transform().localPosition());
        m_pulse.kill();
        hand->transform().setLocalScale(engine::Vec3::one());
        m_pulse = engine::tween::scale(hand->transform(), kHandScale, kHandPulseSeconds)
                      .setLoops(-1, engine::tween::LoopType::Yoyo)
                      .setEase(engine::tween::Ease::Linear);
    }
    ShowButton(button, [self = engine::Ref<FriendRewardGuide>(this)] {
        FriendRewardGuide* guide = self.get();
        if (guide == nullptr) return;
        if (engine::GameObject* h = guide->guideHand.get()) h->SetActive(false);
        guide->follow();
    });
    ShowObject(hand, 1);
}

void FriendRewardGuide::follow() {
    if (engine::GameObject* entrance = friendRebateEntrance.get()) engine::Prefs::current().SetInt(KeyOf(*entrance), 1);
    CloseView();
}

void FriendRewardGuide::CloseView() {
    if (isLockView) return;
    closeNow();
}

void FriendRewardGuide::closeNow() {
    m_pulse.kill();
    friendRebateEntrance.reset();
    Destroy();
}

}  // namespace catmerge
