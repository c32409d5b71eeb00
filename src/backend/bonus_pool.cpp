// SPDX-License-Identifier: MIT
#include "backend/bonus_pool.h"

#include "backend/accounts.h"
#include "backend/ad_rebate.h"
#include "backend/amount.h"
#include "backend/coins.h"
#include "backend/games.h"

namespace backend {
namespace {

using Json = nlohmann::ordered_json;

// Turns the previous server day's ad-rebate bonus into a withdrawable sum, reports it and checks
// applications against it. The route and the host's rows both build their answer in poolJson,
// while checkApply decides with the same appliedOn and owed, so the reported state and the rule
// read the same stored data.
constexpr std::int64_t kDayMs = 86400000;

Json poolJson(Store::Session& session, const Settings& settings, const Account& account, std::int64_t nowMs) {
    const auto& pool = settings.bonusPool;
    const std::int64_t day = serverDay(nowMs);
    Json data;
    data["coin"] = amountJson(CoinService::balance(session, account.id, settings.adRebate.sysCode).coin);
    data["take"] = BonusPoolService::appliedOn(session, account.id, BonusPoolService::kBusinessCode, day) ? 1 : 0;
    data["todayBonus"] = amountJson(AdRebateService::dayBonus(session, account.id, day));
    data["yesterdayBonus"] = amountJson(AdRebateService::dayBonus(session, account.id, day - 1));
    data["minAmount"] = amountJson(pool.minAmount);
    data["rate"] = pool.rate;
    // Seconds, unlike the millisecond clock it is derived from.
    data["curTime"] = nowMs / 1000;
    data["isLocalZone"] = pool.isLocalZone;
    return data;
}

}  // namespace

bool BonusPoolService::appliedOn(Store::Session& session, std::int64_t accountId, const char* code, std::int64_t day) {
    // Statuses 3 and 4 are left out, so such an application does not use up the day.
    auto q = session.query(
        "SELECT 1 FROM withdraw_applications WHERE account_id = ?1 AND business_code = ?2 AND created_ms >= ?3 "
        "AND created_ms < ?4 AND transfer_status NOT IN (3, 4) LIMIT 1");
    // The window is half-open, so midnight belongs to one day only: day 20000 runs from
    // 1728000000000 up to, but not including, 1728086400000. This needs serverDay to count days
    // from the same zero as created_ms.
    q.bind(1, accountId).bind(2, std::string_view(code)).bind(3, day * kDayMs).bind(4, (day + 1) * kDayMs);
    return q.step();
}

std::int64_t BonusPoolService::owed(Store::Session& session, const Settings& settings, std::int64_t accountId,
                                    std::int64_t day) {
    const std::int64_t rate = settings.bonusPool.rate;
    // Also guards the division below against a zero rate.
    if (rate <= 0) return 0;
    const std::int64_t bonus = AdRebateService::dayBonus(session, accountId, day - 1);
    // Integer division drops the remainder: a bonus of 1999 at rate 1000 owes 1.
    return bonus > 0 ? bonus / rate : 0;
}

void BonusPoolService::registerRoutes(Router& router, WithdrawService& withdraw, CampaignRows& rows, HostView host) {
    // This handler and the withdraw one capture `this`, so the service must outlive both
    // registries.
    router.add(Service::Game, "GET", "/api/ad_rebate/coin_info", [this](const ApiRequest& r) { return coinInfo(r); });
    withdraw.setHandler(kBusinessCode, [this](WithdrawCall& call) { return checkApply(call); });
    rows.add("bonusPool", [host = std::move(host)](Store::Session& session, const Account& account) {
        // The clock is read once, so every figure in the row belongs to the same day even around
        // midnight.
        const std::int64_t nowMs = host.nowMs();
        const auto settings = host.settings();
        Json out = poolJson(session, *settings, account, nowMs);
        out["day"] = serverDay(nowMs);
        out["owed"] = amountJson(owed(session, *settings, account.id, serverDay(nowMs)));
        return out;
    });
}

ApiReply BonusPoolService::coinInfo(const ApiRequest& request) {
    Store::Session session = m_store.session();
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    return ApiReply::success(poolJson(session, *request.settings, *account, request.nowMs));
}

// Must run before the application is stored, or appliedOn would find that very row.
Status BonusPoolService::checkApply(WithdrawCall& call) {
    const Settings& settings = *call.request.settings;
    const std::int64_t day = serverDay(call.request.nowMs);
    if (appliedOn(call.session, call.account.id, kBusinessCode, day))
        return fail(WithdrawService::kStepTaken, "yesterday's bonus was already withdrawn");
    const std::int64_t due = owed(call.session, settings, call.account.id, day);
    const std::int64_t minimum = settings.bonusPool.minAmount;
    // The test for zero still matters when the minimum is 0.
    if (due <= 0 || due < minimum) return fail(WithdrawService::kLimit, "yesterday's bonus is below the minimum");
    // With 50 due and a minimum of 30, amounts 30 to 50 pass. Taking 30 uses up the day, and the
    // other 20 lapses because owed looks back one day only.
    if (call.amount > due) return fail(WithdrawService::kLimit, "the amount is more than yesterday's bonus");
    if (call.amount < minimum) return fail(WithdrawService::kLimit, "the amount is below the minimum");
    return Done{};
}

}  // namespace backend
