// SPDX-License-Identifier: MIT
#include "reward_ext/friends/friend_records.h"

namespace catmerge {

using json_fields::read;

// Fills the invitation pages' reply records from parsed JSON, with one fromJson overload per
// record that pairs each JSON member with the field of the same name. The overloads catch nothing,
// so a JsonFieldError raised while reading passes up to their caller. readRankRows is the
// exception to the pattern: it takes a bare list instead of an object, and it turns such an error
// into an engine::Error.
void fromJson(const Json& json, InvitedAdRebates& out) {
    read(json, "coin", out.coin);
    read(json, "num", out.num);
    read(json, "userId", out.userId);
}

void fromJson(const Json& json, FriendRebate& out) {
    read(json, "adCoin", out.adCoin);
    read(json, "adCoinTake", out.adCoinTake);
    read(json, "inviteCoin", out.inviteCoin);
    read(json, "inviteCoinTake", out.inviteCoinTake);
    read(json, "invitedAdRebates", out.invitedAdRebates);
    read(json, "invitedUserNum", out.invitedUserNum);
    read(json, "needAdNum", out.needAdNum);
    read(json, "timeLeft", out.timeLeft);
    read(json, "yesterdayInviteNum", out.yesterdayInviteNum);
}

void fromJson(const Json& json, FriendClaim& out) {
    read(json, "addCoin", out.addCoin);
    read(json, "coin", out.coin);
}

void fromJson(const Json& json, InvitedTotalAds& out) {
    read(json, "userId", out.userId);
    read(json, "num", out.num);
}

void fromJson(const Json& json, FriendRebateRecord& out) {
    read(json, "userId", out.userId);
    read(json, "changeCoin", out.changeCoin);
    read(json, "ctime", out.ctime);
    read(json, "operate", out.operate);
}

void fromJson(const Json& json, FriendRebateRecords& out) { read(json, "coinRecordList", out.coinRecordList); }

void fromJson(const Json& json, OldInvitedAdRebates& out) {
    read(json, "amount", out.amount);
    read(json, "num", out.num);
    read(json, "userId", out.userId);
}

void fromJson(const Json& json, OldInvitedConfig& out) {
    read(json, "amount", out.amount);
    read(json, "minAmount", out.minAmount);
    read(json, "invitedUserNum", out.invitedUserNum);
    read(json, "yesterdayInviteNum", out.yesterdayInviteNum);
    read(json, "rewardInviteNum", out.rewardInviteNum);
    read(json, "singleInviteAmount", out.singleInviteAmount);
    read(json, "needAdNum", out.needAdNum);
    read(json, "invitedAdRebates", out.invitedAdRebates);
}

void fromJson(const Json& json, InviteFriendInfo& out) {
    read(json, "userId", out.userId);
    read(json, "games", out.games);
}

void fromJson(const Json& json, KDData_Invite& out) {
    read(json, "inviteTarget", out.inviteTarget);
    read(json, "inviteCompleted", out.inviteCompleted);
    read(json, "canTakeNum", out.canTakeNum);
    read(json, "taked", out.taked);
    read(json, "award", out.award);
    read(json, "friendInviteds", out.friendInviteds);
}

// Gives either the complete list or an error, never part of a list. An empty array is a success
// with no rows, so callers can tell an empty leaderboard from an unreadable one.
engine::Result<std::vector<InvitedTotalAds>> readRankRows(const Json& data) {
    if (!data.is_array()) return engine::Error{"the reply's data is not a list"};
    std::vector<InvitedTotalAds> rows;
    try {
        for (const auto& row : data) {
            // One bad row refuses the whole reply: with three rows whose second is a number, the
            // first row, already read, is dropped too.
            if (!row.is_object()) return engine::Error{"a leaderboard row is not an object"};
            // The row is added with its defaults and filled in place, so a member left out leaves
            // userId empty or num at 0.
            fromJson(row, rows.emplace_back());
        }
    } catch (const json_fields::JsonFieldError& e) {
        return engine::Error{e.what()};
    }
    return rows;
}

}  // namespace catmerge
