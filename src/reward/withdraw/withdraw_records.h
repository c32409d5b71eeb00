// SPDX-License-Identifier: MIT
// The records of a cash-out and of the withdraw service's replies.
//
// A paying page describes one cash-out with a QZWithdrawInfo and hands it,
// shared, through the withdraw page to the service: the wallet forms write the
// wallet into it, the invitation road its amount and step, and the application
// is built from what it holds when it is sent. QZAccountInfo is one bound payout
// account, as the account list returns it and as a bind sends it.
//
// The reply records (the withdraw ladders, the withdraw records) are filled
// from JSON by member name: a missing member keeps its default, a member of the
// wrong type makes the whole reply unreadable (json_fields::JsonFieldError).
// Several texts of the record reply are decimal numbers the back end writes as
// text; a number in their place is read as its text too.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace catmerge {

// The business code of a payout, sent to the back end by member name.
enum class QZWithdrawType : int {
    invitation = 0,
    daily_task = 1,
    new_user_envelope = 2,
    ad_rebate = 3,
    bonus_pool = 4,
    newcomer_task = 5,
    daily_bonus = 6,
    old_invited = 7,
    new_lucky_wheel = 8,
    coin_wall = 9,
};

inline constexpr int kQZWithdrawTypeCount = 10;

// "" for a number outside the enumeration.
std::string_view toString(QZWithdrawType type);
std::optional<QZWithdrawType> withdrawTypeFromName(std::string_view name);

struct QZWithdrawInfo {
    // In the account's currency.
    double amount = 0;
    QZWithdrawType type = QZWithdrawType::invitation;
    // The step claimed; pages without steps pass 1.
    std::int32_t id = 1;
    // The wallet; callers leave it empty and the withdraw page fills it.
    std::string withdrawType;
    // Address of the wallet's icon; may be empty.
    std::string payIcon;
};

using WithdrawRequest = std::shared_ptr<QZWithdrawInfo>;

struct QZWithdrawUserInfo {
    // Empty for the single-field wallets.
    std::string payeeName;
    // Phone number, account number or e-mail address, as the form collected it.
    std::string payeeAccount;
};

struct QZAccountInfo {
    std::string withdrawType;
    QZWithdrawUserInfo exts;
};

// One step of a withdraw ladder.
struct WithdrawAmount {
    static constexpr std::int32_t kLocked = 0;
    static constexpr std::int32_t kWithdrawable = 1;
    static constexpr std::int32_t kWithdrawn = 2;

    double amount = 0;
    std::int32_t id = 0;
    std::int32_t status = kLocked;
};

// One business's withdraw ladder.
struct KDData_WithdrawInfo {
    // A QZWithdrawType member name.
    std::string businessCode;
    std::vector<WithdrawAmount> amounts;
};

struct QZInvitationAdWithdrawRecord_beanList {
    // A decimal number in text form.
    std::string amount;
    std::int32_t autoCheckStatus = 0;
    // The time of the application, shown as received.
    std::string ctime;
    std::int32_t manualCheckStatus = 0;
    std::string remark;
    std::int32_t rewardType = 0;
    std::string transferRemark;
    // 0, 1 and 5 under review; 2 paid; 3 and 4 failed.
    std::int32_t transferStatus = 0;
    std::string transferTime;
    // "giftcard", "goods", "CreditCard" or a wallet name.
    std::string withdrawType;
};

struct QZInvitationAdWithdrawRecord {
    std::string amountTotal;
    std::vector<QZInvitationAdWithdrawRecord_beanList> beanList;
    std::string currency;
    std::string symbol;
};

using Json = nlohmann::ordered_json;

void fromJson(const Json& json, QZWithdrawUserInfo& out);
void fromJson(const Json& json, QZAccountInfo& out);
void fromJson(const Json& json, WithdrawAmount& out);
void fromJson(const Json& json, KDData_WithdrawInfo& out);
void fromJson(const Json& json, QZInvitationAdWithdrawRecord_beanList& out);
void fromJson(const Json& json, QZInvitationAdWithdrawRecord& out);

Json toJson(const QZWithdrawUserInfo& info);
Json toJson(const QZAccountInfo& account);

}  // namespace catmerge
