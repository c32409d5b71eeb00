// SPDX-License-Identifier: MIT
// Bonus-pool service: yesterday's ad-rebate bonus paid out as money today.
//
//   GET /api/ad_rebate/coin_info   {"coin", "take", "todayBonus", "yesterdayBonus",
//                                   "minAmount", "rate", "curTime", "isLocalZone"}
//
// The bonus of a server day is what the ad-rebate settles added to it
// (`ad_rebate_days`); `coin` is the balance of the rebate's coin kind. On the
// next server day that bonus is the pool: `yesterdayBonus` / `rate` in money,
// withdrawable through the withdraw service's application with the business
// code "bonus_pool" once it reaches `campaigns.bonusPool.minAmount`. The
// application rule pays at most what the pool owes (truncated to the amount
// unit), at least the minimum, once per server day: an application of the
// day that has not failed makes `take` 1. With `rate` 0 nothing is owed.
// The pool keeps no table of its own: the applications are the record.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "backend/api.h"
#include "backend/campaign_rows.h"
#include "backend/store.h"
#include "backend/withdraw.h"

namespace backend {

class BonusPoolService {
public:
    static constexpr const char* kBusinessCode = "bonus_pool";

    explicit BonusPoolService(Store& store) : m_store(store) {}
    // What the host's rows are read with: the server clock and the settings in force.
    struct HostView {
        std::function<std::int64_t()> nowMs;
        std::function<std::shared_ptr<const Settings>()> settings;
    };
    // Also the application rule of "bonus_pool" and the host's rows.
    void registerRoutes(Router& router, WithdrawService& withdraw, CampaignRows& rows, HostView host);

    // What the pool owes on `day` (the bonus of the day before / rate), in
    // amount units of money; 0 with rate 0.
    static std::int64_t owed(Store::Session& session, const Settings& settings, std::int64_t accountId,
                             std::int64_t day);
    // Whether an application of `code` made on server day `day` has not failed.
    static bool appliedOn(Store::Session& session, std::int64_t accountId, const char* code, std::int64_t day);

private:
    ApiReply coinInfo(const ApiRequest& request);
    Status checkApply(WithdrawCall& call);
    Store& m_store;
};

}  // namespace backend
