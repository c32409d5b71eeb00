// SPDX-License-Identifier: MIT
#include "reward_ext/frame/campaign_records.h"

namespace catmerge {

using json_fields::read;

// Each overload hands every member's JSON name and its target to read. A member of the wrong type
// ends the function by exception, with the earlier members already written to out;
// readCampaignRecord then drops that partial record and returns the error instead.
void fromJson(const Json& json, Tasks& out) {
    read(json, "amount", out.amount);
    read(json, "gameCode", out.gameCode);
    read(json, "title", out.title);
    read(json, "levels", out.levels);
    read(json, "currentLevel", out.currentLevel);
    read(json, "taked", out.taked);
}

// The same six members as Tasks, but in a separate type: a member added to one has to be added to
// the other by hand.
void fromJson(const Json& json, TaskInfo& out) {
    read(json, "gameCode", out.gameCode);
    read(json, "title", out.title);
    read(json, "levels", out.levels);
    read(json, "currentLevel", out.currentLevel);
    read(json, "amount", out.amount);
    read(json, "taked", out.taked);
}

void fromJson(const Json& json, WithdrawItems& out) {
    read(json, "id", out.id);
    read(json, "goodsId", out.goodsId);
    read(json, "amount", out.amount);
    read(json, "maxWithdrawTimes", out.maxWithdrawTimes);
    read(json, "withdrawTimes", out.withdrawTimes);
    read(json, "image", out.image);
    read(json, "type", out.type);
    read(json, "resetType", out.resetType);
    read(json, "unCheck", out.unCheck);
    // A reply with "tasks": [] gives an engaged empty vector, and one without the member leaves
    // nullopt, so test the optional before looping over it.
    read(json, "tasks", out.tasks);
    read(json, "title", out.title);
}

// The offers nest inside the page and the tasks inside the offers, so a text where one task's
// "levels" should be a number costs the whole page, not just that offer.
void fromJson(const Json& json, QZWithdrawPage& out) {
    read(json, "amount", out.amount);
    read(json, "coin", out.coin);
    read(json, "sign", out.sign);
    read(json, "withdrawItems", out.withdrawItems);
    read(json, "withdrawType", out.withdrawType);
    read(json, "withdrawTypeIcon", out.withdrawTypeIcon);
    read(json, "rate", out.rate);
}

void fromJson(const Json& json, QZInvitationAd_Ads& out) {
    read(json, "amount", out.amount);
    read(json, "num", out.num);
    read(json, "userId", out.userId);
}

void fromJson(const Json& json, QZInvitationAd_Games& out) {
    read(json, "gameCode", out.gameCode);
    read(json, "level", out.level);
    read(json, "maxLevel", out.maxLevel);
    read(json, "title", out.title);
}

// The two lists are independent optionals: having games says nothing about invitedAds.
void fromJson(const Json& json, QZInvitationAd& out) {
    read(json, "amount", out.amount);
    read(json, "games", out.games);
    read(json, "invitedAds", out.invitedAds);
    read(json, "invitedUserNum", out.invitedUserNum);
    read(json, "minWithdrawAmount", out.minWithdrawAmount);
    read(json, "timeLeft", out.timeLeft);
    read(json, "withdraw", out.withdraw);
    read(json, "withdrawType", out.withdrawType);
    read(json, "withdrawTypeIcon", out.withdrawTypeIcon);
}

}  // namespace catmerge
