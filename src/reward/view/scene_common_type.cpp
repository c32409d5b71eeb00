// SPDX-License-Identifier: MIT
#include "reward/view/scene_common_type.h"

#include <array>

namespace catmerge {

namespace {

// Converts SceneCommonType keys to and from their member names through one table indexed by the
// enumerator's number, so rows must keep the enumerator order: index 3 is "RateView" because
// RateView is 3.
constexpr std::array<std::string_view, kSceneCommonTypeCount> kNames = {
    "Withdraw",
    "CreditCard",
    "GuideView",
    "RateView",
    "RewardView",
    "Withdraw_BRL",
    "GuideView_FriendRebate",
    "GuideView_PointsMall",
    "GuideView_IntegralWall",
    "Withdraw_THB",
    "Withdraw_RUB",
    "Withdraw_NGN",
    "Withdraw_IDR",
    "GuideView_DailyBonus",
    "GuideView_ButtonClick",
    "QZGuideView_OldInvited",
    "QZGuideView_NewWheel",
    "FriendReward_Guide",
};

}  // namespace

std::string_view toString(SceneCommonType type) {
    auto i = static_cast<int>(type);
    // Both ends are tested because the int may be negative; 18 is already outside.
    return i >= 0 && i < kSceneCommonTypeCount ? kNames[static_cast<std::size_t>(i)] : std::string_view{};
}

std::optional<SceneCommonType> sceneCommonTypeFromName(std::string_view name) {
    // The match is exact and case-sensitive, so "rateview" gives nullopt.
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<SceneCommonType>(i);
    return std::nullopt;
}

}  // namespace catmerge
