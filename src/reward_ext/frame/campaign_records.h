// SPDX-License-Identifier: MIT
// The reply records more than one campaign page reads: the points-mall page
// data with its offers and their unlock tasks, and the invitation-ad record.
// (The withdraw ladder of a business, KDData_WithdrawInfo, is the withdraw
// service's record.)
//
// Records are filled from the reply JSON by member name: a missing member keeps
// its default (0, false, empty text), and a list the reply leaves out is
// nothing rather than an empty list, so a page can tell "no tasks sent" from
// "no tasks". A member of the wrong type makes the whole record unreadable:
// readCampaignRecord answers an error naming the member, never half a record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/json_fields.h"
#include "engine/result.h"

namespace catmerge {

// One condition of a points-mall offer.
struct Tasks {
    double amount = 0;
    // "sign", "invite", "level" or another activity's code.
    std::string gameCode;
    std::string title;
    // The target and the progress.
    std::int32_t levels = 0;
    std::int32_t currentLevel = 0;
    std::int32_t taked = 0;
};

// One game task of the daily-task page, or one game of an invited friend with
// the friend's progress in it.
struct TaskInfo {
    std::string gameCode;
    std::string title;
    std::int32_t levels = 0;
    std::int32_t currentLevel = 0;
    double amount = 0;
    std::int32_t taked = 0;
};

// One points-mall offer.
struct WithdrawItems {
    static constexpr std::int32_t kNewcomerResetType = 3;

    std::int32_t id = 0;
    std::int32_t goodsId = 0;
    // Price or payout amount.
    double amount = 0;
    std::int32_t maxWithdrawTimes = 0;
    std::int32_t withdrawTimes = 0;
    std::string image;
    // The tab: money 1, gift card 2, goods 3.
    std::int32_t type = 0;
    std::int32_t resetType = 0;
    // 1 skips the balance check.
    std::int32_t unCheck = 0;
    std::optional<std::vector<Tasks>> tasks;
    std::string title;
};

// The points-mall page data.
struct QZWithdrawPage {
    // The cash balance and the points.
    double amount = 0;
    double coin = 0;
    // Clocked in today.
    bool sign = false;
    std::optional<std::vector<WithdrawItems>> withdrawItems;
    // Name and icon address of the payout wallet.
    std::string withdrawType;
    std::string withdrawTypeIcon;
    // Points per unit of currency.
    std::int32_t rate = 0;
};

struct QZInvitationAd_Ads {
    double amount = 0;
    std::int32_t num = 0;
    std::string userId;
};

struct QZInvitationAd_Games {
    std::string gameCode;
    std::int32_t level = 0;
    std::int32_t maxLevel = 0;
    std::string title;
};

struct QZInvitationAd {
    double amount = 0;
    std::optional<std::vector<QZInvitationAd_Games>> games;
    std::optional<std::vector<QZInvitationAd_Ads>> invitedAds;
    std::int32_t invitedUserNum = 0;
    double minWithdrawAmount = 0;
    std::int32_t timeLeft = 0;
    bool withdraw = false;
    std::string withdrawType;
    std::string withdrawTypeIcon;
};

using Json = nlohmann::ordered_json;

// Throw json_fields::JsonFieldError on a member of the wrong type.
void fromJson(const Json& json, Tasks& out);
void fromJson(const Json& json, TaskInfo& out);
void fromJson(const Json& json, WithdrawItems& out);
void fromJson(const Json& json, QZWithdrawPage& out);
void fromJson(const Json& json, QZInvitationAd_Ads& out);
void fromJson(const Json& json, QZInvitationAd_Games& out);
void fromJson(const Json& json, QZInvitationAd& out);

// A record from a reply's "data", which must be an object.
template <class T>
engine::Result<T> readCampaignRecord(const Json& data) {
    if (!data.is_object()) return engine::Error{"the reply's data is not an object"};
    T record;
    try {
        fromJson(data, record);
    } catch (const json_fields::JsonFieldError& e) {
        return engine::Error{e.what()};
    }
    return record;
}

}  // namespace catmerge
