// SPDX-License-Identifier: MIT
#include "reward/withdraw/withdraw_records.h"

#include <array>

#include "common/json_fields.h"
#include "reward/core/number_text.h"

namespace catmerge {

namespace {

// Converts payout records from and to JSON, and payout codes from and to their names. Each
// fromJson overload fills the caller's record in place, and nested records (an account's exts, a
// ladder's amounts, a reply's beanList) are read as fields of their parent. Both name conversions
// use the position in this table as the enum value, so the entries must stay in the order of
// QZWithdrawType.
constexpr std::array<std::string_view, kQZWithdrawTypeCount> kNames = {
    "invitation",    "daily_task",  "new_user_envelope", "ad_rebate",       "bonus_pool",
    "newcomer_task", "daily_bonus", "old_invited",       "new_lucky_wheel", "coin_wall",
};

// A decimal number the back end sends as text; a JSON number reads as its shortest text.
void readDecimalText(const Json& json, const char* name, std::string& out) {
    auto it = json.find(name);
    // A number is handled here because the target is a string; a missing field, or a value that is
    // not a number, goes on to the ordinary read below.
    if (it != json.end() && it->is_number()) {
        out = number_text::plain(it->get<double>());
        return;
    }
    json_fields::read(json, name, out);
}

}  // namespace

std::string_view toString(QZWithdrawType type) {
    // The range test guards the table index, since an enum value cast from an arbitrary integer
    // could otherwise read outside the array.
    auto i = static_cast<int>(type);
    return i >= 0 && i < kQZWithdrawTypeCount ? kNames[static_cast<std::size_t>(i)] : std::string_view{};
}

// Exact, case-sensitive search; the index found is the enum value, so "ad_rebate" at index 3 gives
// QZWithdrawType::ad_rebate.
std::optional<QZWithdrawType> withdrawTypeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<QZWithdrawType>(i);
    return std::nullopt;
}

void fromJson(const Json& json, QZWithdrawUserInfo& out) {
    json_fields::read(json, "payeeName", out.payeeName);
    json_fields::read(json, "payeeAccount", out.payeeAccount);
}

void fromJson(const Json& json, QZAccountInfo& out) {
    json_fields::read(json, "withdrawType", out.withdrawType);
    json_fields::read(json, "exts", out.exts);
}

void fromJson(const Json& json, WithdrawAmount& out) {
    json_fields::read(json, "amount", out.amount);
    json_fields::read(json, "id", out.id);
    json_fields::read(json, "status", out.status);
}

void fromJson(const Json& json, KDData_WithdrawInfo& out) {
    json_fields::read(json, "businessCode", out.businessCode);
    json_fields::read(json, "amounts", out.amounts);
}

void fromJson(const Json& json, QZInvitationAdWithdrawRecord_beanList& out) {
    readDecimalText(json, "amount", out.amount);
    json_fields::read(json, "autoCheckStatus", out.autoCheckStatus);
    json_fields::read(json, "ctime", out.ctime);
    json_fields::read(json, "manualCheckStatus", out.manualCheckStatus);
    json_fields::read(json, "remark", out.remark);
    json_fields::read(json, "rewardType", out.rewardType);
    json_fields::read(json, "transferRemark", out.transferRemark);
    json_fields::read(json, "transferStatus", out.transferStatus);
    json_fields::read(json, "transferTime", out.transferTime);
    json_fields::read(json, "withdrawType", out.withdrawType);
}

void fromJson(const Json& json, QZInvitationAdWithdrawRecord& out) {
    readDecimalText(json, "amountTotal", out.amountTotal);
    json_fields::read(json, "beanList", out.beanList);
    json_fields::read(json, "currency", out.currency);
    json_fields::read(json, "symbol", out.symbol);
}

// Both members are written even when empty, so a single-field wallet sends payeeName as "".
Json toJson(const QZWithdrawUserInfo& info) {
    Json json = Json::object();
    json["payeeAccount"] = info.payeeAccount;
    json["payeeName"] = info.payeeName;
    return json;
}

// Json is the ordered variant, which keeps insertion order: exts is written before withdrawType.
Json toJson(const QZAccountInfo& account) {
    Json json = Json::object();
    json["exts"] = toJson(account.exts);
    json["withdrawType"] = account.withdrawType;
    return json;
}

}  // namespace catmerge
