// SPDX-License-Identifier: MIT
// The keys of the campaign pages. A member name doubles as the page's
// analytics page name, its banner entrance name and, for several pages, its
// rewarded-ad placement, so names never change.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace catmerge {

enum class ExtendsSceneType : int {
    None = 0,
    InviteTask = 1,
    DailyTask = 2,
    DailyTaskGuide = 3,
    NoviceTask = 4,
    NoviceTaskReward = 5,
    WithdrawPage = 6,
    WithdrawRecord = 7,
    LuckyDrawPhone = 8,
    LuckyDrawPhoneRule = 9,
    FriendRebate = 10,
    FriendRebateRule = 11,
    FriendRebateRank = 12,
    FriendRebateRecord = 13,
    PointsMall = 14,
    ConfirmInformation = 15,
    PointsMallRecord = 16,
    PointsMallRule = 17,
    IntegralWall = 18,
    IntegralWallRule = 19,
    BonusPool = 20,
    BonusPoolRecord = 21,
    BonusPoolRule = 22,
    IntegralWallHome = 23,
    NewcomerWelfare = 24,
    NewcomerWelfareTask = 25,
    ChristmasTask = 26,
    ChristmasReward = 27,
    DailyBonus = 28,
    DailyBonusRecord = 29,
    OldInvited = 30,
    OldInvitedRule = 31,
    NewLuckyWheel = 32,
    Question = 33,
    Answer = 34,
    PopUpAd = 35,
};

inline constexpr int kExtendsSceneTypeCount = 36;

// The member names, by number.
inline constexpr std::array<const char*, kExtendsSceneTypeCount> kExtendsSceneTypeNames = {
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

// "" for a number outside the enumeration.
std::string_view toString(ExtendsSceneType type);
std::optional<ExtendsSceneType> extendsSceneTypeFromName(std::string_view name);

}  // namespace catmerge
