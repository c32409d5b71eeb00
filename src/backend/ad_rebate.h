// SPDX-License-Identifier: MIT
// Ad-rebate service: the settle of a watched rewarded ad.
//
//   GET  /api/ad_rebate/finished   the ordinary rebate: credits `adRebate.addCoin`
//                                  to the coin kind `adRebate.sysCode` and
//                                  `adRebate.addBonus` to the server day's bonus
//   POST /api/ad_rebate/finished   {"data": {"gameCode"}}: the rebate of a page
//                                  with its own rules, by a per-code handler table
//                                  (a code without one is refused with 404)
//
// Reply data {"addCoin", "coin", "addBonus", "bonus"}: what this settle added, the
// balance after it, and the day's bonus after it. The server decides: the first
// `dailyLimit` settles of a server day pay, later ones answer addCoin 0 (and add
// no bonus); a settle within `minIntervalSeconds` of the account's last one is
// refused with code 1 and changes nothing. Every settle that is answered is a row
// of `ad_rebate_ledger`; `ad_rebate_days` keeps each account's bonus and settle
// count per server day (the bonus pool reads the day rows).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "backend/accounts.h"
#include "backend/api.h"
#include "backend/store.h"

namespace backend {

// One settle of the POST form, inside the service's transaction.
struct AdRebateCall {
    Store::Session& session;
    const ApiRequest& request;
    const Account& account;
    const std::string& gameCode;
    std::int64_t day = 0;
};

using AdRebateHandler = std::function<Result<nlohmann::ordered_json>(AdRebateCall&)>;

class AdRebateService {
public:
    explicit AdRebateService(Store& store) : m_store(store) {}

    static void createSchema(Store::Session& session);
    void registerRoutes(Router& router);

    // The POST form's rebate of one activity code.
    void setHandler(std::string gameCode, AdRebateHandler handler);

    // For the host: the device's ledger rows (newest first, at most `limit`), its
    // balance in the rebate's coin kind and today's bonus. Null without an account.
    nlohmann::ordered_json describe(std::string_view deviceId, const Settings& settings, std::int64_t nowMs,
                                    int limit = 20) const;

    // Adds `addBonus` units to the account's bonus of `day` and counts one settle;
    // returns the day's bonus after it.
    static std::int64_t addDayBonus(Store::Session& session, std::int64_t accountId, std::int64_t day,
                                    std::int64_t addBonus);
    // The account's bonus of a server day in amount units; 0 for a day without settles.
    static std::int64_t dayBonus(Store::Session& session, std::int64_t accountId, std::int64_t day);
    static void recordSettle(Store::Session& session, std::int64_t accountId, std::string_view gameCode,
                             std::int64_t day, std::int64_t addCoin, std::int64_t coinAfter, std::int64_t addBonus,
                             std::int64_t bonusAfter, std::int64_t nowMs);

private:
    ApiReply settle(const ApiRequest& request);
    ApiReply settleCode(const ApiRequest& request);

    Store& m_store;
    std::unordered_map<std::string, AdRebateHandler> m_handlers;
};

}  // namespace backend
