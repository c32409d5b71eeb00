// SPDX-License-Identifier: MIT
#include "backend/daily_bonus.h"

#include <string>

#include "backend/accounts.h"
#include "backend/amount.h"
#include "backend/games.h"

namespace backend {
namespace {

using Json = nlohmann::ordered_json;

// The day's credit, when the account has one.
std::optional<std::int64_t> dayCredit(Store::Session& session, std::int64_t accountId, std::int64_t day) {
    // The primary key allows one row per account and day, so a single step settles it. An empty
    // result means no credit was made, which differs from a stored credit of 0; state() and
    // checkApply() both treat the two alike through value_or(0).
    auto q = session.query("SELECT amount FROM daily_bonus_days WHERE account_id = ?1 AND day = ?2");
    q.bind(1, accountId).bind(2, day);
    if (!q.step()) return std::nullopt;
    return q.int64(0);
}

// EXISTS rather than a join keeps one row per account however many days it was credited, so the
// withdrawn sum is not multiplied. SUM over no applications is NULL, and COALESCE turns that into
// 0, so a credited player who has withdrawn nothing is still ranked.
constexpr const char* kTotalsSql =
    "SELECT a.id, COALESCE((SELECT SUM(w.amount) FROM withdraw_applications w WHERE w.account_id = a.id "
    "AND w.business_code = 'daily_bonus' AND w.transfer_status NOT IN (3, 4)), 0) AS total FROM accounts a "
    "WHERE EXISTS (SELECT 1 FROM daily_bonus_days d WHERE d.account_id = a.id) ORDER BY total DESC, a.id ASC";

}  // namespace

// The (account_id, day) key is the conflict target of the insert in config(), so the once-a-day
// credit depends on it. A negative amount fails the CHECK, which that conflict clause does not
// absorb.
void DailyBonusService::createSchema(Store::Session& session) {
    session.exec(R"sql(
        CREATE TABLE IF NOT EXISTS daily_bonus_days (
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            day INTEGER NOT NULL,
            amount INTEGER NOT NULL CHECK (amount >= 0),
            created_ms INTEGER NOT NULL,
            PRIMARY KEY (account_id, day)
        );
    )sql");
}

// The registered callbacks capture this, so the service has to outlive the router, the withdraw
// service and the campaign rows.
void DailyBonusService::registerRoutes(Router& router, WithdrawService& withdraw, CampaignRows& rows,
                                       BonusPoolService::HostView host) {
    router.add(Service::Game, "POST", "/api/daily_bonus", [this](const ApiRequest& r) { return config(r); });
    withdraw.setHandler(kBusinessCode, [this](WithdrawCall& call) { return checkApply(call); });
    // The host view is moved into the closure because it is called after this method has returned;
    // settings and time are read afresh for each row. This path only reads: on a day without a
    // page request it shows a bonus of 0 and credits nothing.
    rows.add("dailyBonus", [this, host = std::move(host)](Store::Session& session, const Account& account) {
        Json days = Json::array();
        auto q =
            session.query("SELECT day, amount FROM daily_bonus_days WHERE account_id = ?1 ORDER BY day DESC LIMIT 10");
        q.bind(1, account.id);
        while (q.step()) days.push_back({{"day", q.int64(0)}, {"amount", amountJson(q.int64(1))}});
        Json out = state(session, *host.settings(), account, host.nowMs());
        out["days"] = std::move(days);
        return out;
    });
}

Json DailyBonusService::state(Store::Session& session, const Settings& settings, const Account& account,
                              std::int64_t nowMs) const {
    const auto& rules = settings.dailyBonus;
    const std::int64_t day = serverDay(nowMs);

    std::int64_t myTotal = 0;
    std::int64_t lower = 0;
    std::int64_t others = 0;
    Json leaders = Json::array();
    // The list is kept for a second pass because the caller's own total is unknown until its row
    // has been reached. An account without any credit has no row here: its total stays 0 and
    // everyone listed counts as another player.
    std::vector<std::pair<std::int64_t, std::int64_t>> totals;  // (account id, total)
    auto q = session.query(kTotalsSql);
    while (q.step()) {
        const std::int64_t id = q.int64(0);
        const std::int64_t total = q.int64(1);
        totals.emplace_back(id, total);
        if (static_cast<int>(leaders.size()) < rules.rankSize) {
            Json row;
            row["dailyBonusTotalAmount"] = amountJson(total);
            row["name"] = std::to_string(AccountService::kUserIdBase + id);
            // The size is taken before the push, so ranks start at 1. Equal totals still get
            // different ranks, in query order.
            row["rank"] = static_cast<std::int64_t>(leaders.size()) + 1;
            leaders.push_back(std::move(row));
        }
        if (id == account.id) myTotal = total;
    }
    for (const auto& [id, total] : totals) {
        if (id == account.id) continue;
        ++others;
        if (total < myTotal) ++lower;
    }

    // These settings values are the fallback, with reward type 2 meaning coins; a hook set through
    // setEnvelope() replaces all four fields.
    Envelope envelope{rules.envelopeRewardType != 2, rules.envelopeAmount, rules.envelopeVideo, false};
    if (m_envelope) envelope = m_envelope(session, settings, account);
    const bool envelopeTaken = envelope.taken || WithdrawService::appliedCount(session, account.id, kEnvelopeCode) > 0;
    Json data;
    data["isTakeEnvelope"] = envelopeTaken ? 1 : 0;
    data["envelopeVideo"] = envelope.video;
    // cashUnits has meaning for a cash envelope only, so a coin envelope shows the configured
    // amount instead.
    data["newUserEnvelopeAmount"] = amountJson(envelope.cash ? envelope.cashUnits : rules.envelopeAmount);
    data["isTakeBonus"] = BonusPoolService::appliedOn(session, account.id, kBusinessCode, day) ? 1 : 0;
    data["bonusVideo"] = rules.bonusVideo;
    data["dailyBonusAmount"] = amountJson(dayCredit(session, account.id, day).value_or(0));
    data["dailyBonusTotalAmount"] = amountJson(myTotal);
    data["minWithdrawAmount"] = amountJson(rules.minWithdrawAmount);
    // With totals 500, 300, 300 and 100, a caller at 300 has three others and one lower, giving
    // about 0.33. Ties do not count as lower, and the test on others avoids dividing by zero.
    data["myRank"] = others > 0 ? static_cast<double>(lower) / static_cast<double>(others) : 0.0;
    data["rankList"] = std::move(leaders);
    data["curTime"] = nowMs / 1000;
    data["isLocalZone"] = settings.bonusPool.isLocalZone;
    data["envelopeRewardType"] = m_envelope ? (envelope.cash ? 1 : 2) : rules.envelopeRewardType;
    return data;
}

// The credit is inserted before state() reads, on the same session, so the first reply of the day
// already shows it. Success is answered only after the commit.
ApiReply DailyBonusService::config(const ApiRequest& request) {
    Store::Session session = m_store.session();
    Store::Transaction tx(session);
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    // The first insert of the day fixes the amount: if the setting goes from 100 to 200 later that
    // day, the row keeps 100.
    auto credit = session.query(
        "INSERT INTO daily_bonus_days (account_id, day, amount, created_ms) VALUES (?1, ?2, ?3, ?4) "
        "ON CONFLICT (account_id, day) DO NOTHING");
    credit.bind(1, account->id)
        .bind(2, serverDay(request.nowMs))
        .bind(3, request.settings->dailyBonus.amount)
        .bind(4, request.nowMs);
    credit.run();
    Json data = state(session, *request.settings, *account, request.nowMs);
    tx.commit();
    return ApiReply::success(std::move(data));
}

// Judges an application against the stored credit, not the current setting, so a changed bonus
// amount does not alter what is due today.
Status DailyBonusService::checkApply(WithdrawCall& call) {
    const auto& rules = call.request.settings->dailyBonus;
    const std::int64_t day = serverDay(call.request.nowMs);
    if (BonusPoolService::appliedOn(call.session, call.account.id, kBusinessCode, day))
        return fail(WithdrawService::kStepTaken, "today's bonus was already withdrawn");
    const std::int64_t due = dayCredit(call.session, call.account.id, day).value_or(0);
    // The test for zero matters when the minimum is 0: without it, an account with no credit today
    // would get past this step.
    if (due <= 0 || due < rules.minWithdrawAmount)
        return fail(WithdrawService::kLimit, "today's bonus is below the minimum");
    // With 500 due and a minimum of 100, a request for 600 stops here, one for 50 stops at the
    // next check, and 100 to 500 passes.
    if (call.amount > due) return fail(WithdrawService::kLimit, "the amount is more than today's bonus");
    if (call.amount < rules.minWithdrawAmount) return fail(WithdrawService::kLimit, "the amount is below the minimum");
    return Done{};
}

}  // namespace backend
