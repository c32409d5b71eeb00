// SPDX-License-Identifier: MIT
// The keys of the reward layer's common views: withdraw pages, guides, the
// rating prompt and the reward popup. A member name is what travels (banner
// entrance, analytics page, open-time stamp), so names never change.
#pragma once

#include <optional>
#include <string_view>

namespace catmerge {

enum class SceneCommonType : int {
    Withdraw = 0,
    CreditCard = 1,
    GuideView = 2,
    RateView = 3,
    RewardView = 4,
    Withdraw_BRL = 5,
    GuideView_FriendRebate = 6,
    GuideView_PointsMall = 7,
    GuideView_IntegralWall = 8,
    Withdraw_THB = 9,
    Withdraw_RUB = 10,
    Withdraw_NGN = 11,
    Withdraw_IDR = 12,
    GuideView_DailyBonus = 13,
    GuideView_ButtonClick = 14,
    QZGuideView_OldInvited = 15,
    QZGuideView_NewWheel = 16,
    FriendReward_Guide = 17,
};

inline constexpr int kSceneCommonTypeCount = 18;

// "" for a number outside the enumeration.
std::string_view toString(SceneCommonType type);
std::optional<SceneCommonType> sceneCommonTypeFromName(std::string_view name);

}  // namespace catmerge
