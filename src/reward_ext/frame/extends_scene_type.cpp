// SPDX-License-Identifier: MIT
#include "reward_ext/frame/extends_scene_type.h"

#include <array>

namespace catmerge {

namespace {

constexpr std::array<std::string_view, kExtendsSceneTypeCount> kNames = {
    "None",
    "InviteTask",
    "DailyTask",
    "DailyTaskGuide",
    "NoviceTask",
    "NoviceTaskReward",
    "WithdrawPage",
    "WithdrawRecord",
    "LuckyDrawPhone",
    "LuckyDrawPhoneRule",
    "FriendRebate",
    "FriendRebateRule",
    "FriendRebateRank",
    "FriendRebateRecord",
    "PointsMall",
    "ConfirmInformation",
    "PointsMallRecord",
    "PointsMallRule",
    "IntegralWall",
    "IntegralWallRule",
    "BonusPool",
    "BonusPoolRecord",
    "BonusPoolRule",
    "IntegralWallHome",
    "NewcomerWelfare",
    "NewcomerWelfareTask",
    "ChristmasTask",
    "ChristmasReward",
    "DailyBonus",
    "DailyBonusRecord",
    "OldInvited",
    "OldInvitedRule",
    "NewLuckyWheel",
    "Question",
    "Answer",
    "PopUpAd",
};

}  // namespace

std::string_view toString(ExtendsSceneType type) {
    auto i = static_cast<int>(type);
    return i >= 0 && i < kExtendsSceneTypeCount ? kNames[static_cast<std::size_t>(i)] : std::string_view{};
}

std::optional<ExtendsSceneType> extendsSceneTypeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<ExtendsSceneType>(i);
    return std::nullopt;
}

}  // namespace catmerge
