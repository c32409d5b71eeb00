// SPDX-License-Identifier: MIT
// The reply records of the invitation pages: the friend rebate (period,
// claim, leaderboard row, coin records), old invited and the invite task.
// Filled by member name as the shared campaign records are
// (campaign_records.h): a missing member keeps its default, a list left out is
// nothing, a member of the wrong type makes the record unreadable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reward/view/kd_records.h"
#include "reward_ext/frame/campaign_records.h"

namespace catmerge {

struct InvitedAdRebates {
    double coin = 0;
    std::int32_t num = 0;
    std::string userId;
};

struct FriendRebate {
    double adCoin = 0;
    bool adCoinTake = false;
    double inviteCoin = 0;
    bool inviteCoinTake = false;
    std::optional<std::vector<InvitedAdRebates>> invitedAdRebates;
    std::int32_t invitedUserNum = 0;
    std::int32_t needAdNum = 0;
    std::int32_t timeLeft = 0;
    std::int32_t yesterdayInviteNum = 0;
};

struct FriendClaim {
    double addCoin = 0;
    double coin = 0;
};

struct InvitedTotalAds {
    std::string userId;
    std::int32_t num = 0;
};

struct FriendRebateRecord {
    std::string userId;
    double changeCoin = 0;
    std::string ctime;
    std::string operate;
};

struct FriendRebateRecords {
    std::optional<std::vector<FriendRebateRecord>> coinRecordList;
};

struct OldInvitedAdRebates {
    double amount = 0;
    std::int32_t num = 0;
    std::string userId;
};

struct OldInvitedConfig {
    double amount = 0;
    double minAmount = 0;
    std::int32_t invitedUserNum = 0;
    std::int32_t yesterdayInviteNum = 0;
    std::int32_t rewardInviteNum = 0;
    double singleInviteAmount = 0;
    std::int32_t needAdNum = 0;
    std::optional<std::vector<OldInvitedAdRebates>> invitedAdRebates;
};

struct InviteFriendInfo {
    std::string userId;
    std::optional<std::vector<TaskInfo>> games;
};

struct KDData_Invite {
    std::int32_t inviteTarget = 0;
    std::int32_t inviteCompleted = 0;
    std::int32_t canTakeNum = 0;
    std::int32_t taked = 0;
    KDAward award;
    std::optional<std::vector<InviteFriendInfo>> friendInviteds;
};

void fromJson(const Json& json, InvitedAdRebates& out);
void fromJson(const Json& json, FriendRebate& out);
void fromJson(const Json& json, FriendClaim& out);
void fromJson(const Json& json, InvitedTotalAds& out);
void fromJson(const Json& json, FriendRebateRecord& out);
void fromJson(const Json& json, FriendRebateRecords& out);
void fromJson(const Json& json, OldInvitedAdRebates& out);
void fromJson(const Json& json, OldInvitedConfig& out);
void fromJson(const Json& json, InviteFriendInfo& out);
void fromJson(const Json& json, KDData_Invite& out);

// The leaderboard's reply: a list of rows (not an object).
engine::Result<std::vector<InvitedTotalAds>> readRankRows(const Json& data);

}  // namespace catmerge
