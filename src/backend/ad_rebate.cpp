// SPDX-License-Identifier: MIT
#include "backend/ad_rebate.h"

#include "backend/amount.h"
#include "backend/coins.h"
#include "backend/games.h"

namespace backend {
namespace {

using Json = nlohmann::ordered_json;

// One path serves both forms; the HTTP method decides between settle() and settleCode().
constexpr const char* kPath = "/api/ad_rebate/finished";
// The coin code of a rebate's credit, as the coin ledger records its source.
constexpr const char* kRebateCoinCode = "ad_rebate";

// Counts paid and unpaid settles alike. A day without a row has had none, so it reads as 0.
std::int64_t daySettles(Store::Session& session, std::int64_t accountId, std::int64_t day) {
    auto q = session.query("SELECT settles FROM ad_rebate_days WHERE account_id = ?1 AND day = ?2");
    q.bind(1, accountId).bind(2, day);
    return q.step() ? q.int64(0) : 0;
}

}  // namespace

std::int64_t AdRebateService::dayBonus(Store::Session& session, std::int64_t accountId, std::int64_t day) {
    auto q = session.query("SELECT bonus FROM ad_rebate_days WHERE account_id = ?1 AND day = ?2");
    q.bind(1, accountId).bind(2, day);
    return q.step() ? q.int64(0) : 0;
}

// The ledger index on (account_id, id) serves the two newest-first reads, in settle() and
// describe(). The primary key of ad_rebate_days is the conflict target that addDayBonus() relies
// on, so it must stay on exactly these two columns.
void AdRebateService::createSchema(Store::Session& session) {
    session.exec(R"sql(
        CREATE TABLE IF NOT EXISTS ad_rebate_ledger (
            id INTEGER PRIMARY KEY,
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            game_code TEXT NOT NULL,
            day INTEGER NOT NULL,
            add_coin INTEGER NOT NULL,
            coin_after INTEGER NOT NULL,
            add_bonus INTEGER NOT NULL,
            bonus_after INTEGER NOT NULL,
            created_ms INTEGER NOT NULL
        );
        CREATE INDEX IF NOT EXISTS ad_rebate_ledger_account ON ad_rebate_ledger(account_id, id);
        CREATE TABLE IF NOT EXISTS ad_rebate_days (
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            day INTEGER NOT NULL,
            bonus INTEGER NOT NULL,
            settles INTEGER NOT NULL,
            PRIMARY KEY (account_id, day)
        );
    )sql");
}

void AdRebateService::registerRoutes(Router& router) {
    router.add(Service::Game, "GET", kPath, [this](const ApiRequest& r) { return settle(r); });
    router.add(Service::Game, "POST", kPath, [this](const ApiRequest& r) { return settleCode(r); });
}

// A second handler for the same code replaces the first.
void AdRebateService::setHandler(std::string gameCode, AdRebateHandler handler) {
    m_handlers[std::move(gameCode)] = std::move(handler);
}

// Reads the bonus and then writes the new total, so the caller should hold a transaction around
// it. Call it once per settle, even with a bonus of 0, because it also advances the count that
// dailyLimit is checked against.
std::int64_t AdRebateService::addDayBonus(Store::Session& session, std::int64_t accountId, std::int64_t day,
                                          std::int64_t addBonus) {
    // Kept apart from the sum because a failed addAmounts() still stores the wrapped result in its
    // output.
    const std::int64_t before = dayBonus(session, accountId, day);
    std::int64_t bonus = before;
    // A bonus at the top of the amount range stays there.
    if (!addAmounts(before, addBonus, bonus)) bonus = before;
    // excluded.bonus is the new total, not the increment. With 500 units and 2 settles on the day,
    // adding 300 writes 800 and 3; the first settle of a day inserts a count of 1.
    auto q = session.query(
        "INSERT INTO ad_rebate_days (account_id, day, bonus, settles) VALUES (?1, ?2, ?3, 1) "
        "ON CONFLICT (account_id, day) DO UPDATE SET bonus = excluded.bonus, settles = settles + 1");
    q.bind(1, accountId).bind(2, day).bind(3, bonus);
    q.run();
    return bonus;
}

// Only writes the history row. coinAfter and bonusAfter are stored as passed, so call it after the
// credit and addDayBonus(), in the same transaction.
void AdRebateService::recordSettle(Store::Session& session, std::int64_t accountId, std::string_view gameCode,
                                   std::int64_t day, std::int64_t addCoin, std::int64_t coinAfter,
                                   std::int64_t addBonus, std::int64_t bonusAfter, std::int64_t nowMs) {
    auto q = session.query(
        "INSERT INTO ad_rebate_ledger (account_id, game_code, day, add_coin, coin_after, add_bonus, bonus_after, "
        "created_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    q.bind(1, accountId)
        .bind(2, gameCode)
        .bind(3, day)
        .bind(4, addCoin)
        .bind(5, coinAfter)
        .bind(6, addBonus)
        .bind(7, bonusAfter)
        .bind(8, nowMs);
    q.run();
}

// Every check and write from the interval to the ledger row happens in one transaction, and each
// refusal returns before the commit. The credit, the day row and the ledger row therefore appear
// together or not at all.
ApiReply AdRebateService::settle(const ApiRequest& request) {
    const Settings::AdRebate& rules = request.settings->adRebate;
    Store::Session session = m_store.session();
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    Store::Transaction tx(session);

    // An interval of 0 turns the check off. The query does not filter by game code, so a row
    // recorded by a handler of the POST form also starts the wait. With 30 seconds and a last
    // settle at 100000 ms, 129999 is refused and 130000 is accepted.
    if (rules.minIntervalSeconds > 0) {
        auto last =
            session.query("SELECT created_ms FROM ad_rebate_ledger WHERE account_id = ?1 ORDER BY id DESC LIMIT 1");
        last.bind(1, account->id);
        if (last.step() && request.nowMs - last.int64(0) < rules.minIntervalSeconds * 1000)
            return ApiReply::failure(fail(codes::kRefused, "too soon after the last ad rebate"));
    }

    const std::int64_t day = serverDay(request.nowMs);
    // Read before this settle is counted: with a limit of 3, counts 0, 1 and 2 pay and the fourth
    // settle does not.
    const bool pays = daySettles(session, account->id, day) < rules.dailyLimit;
    const std::int64_t addCoin = pays ? rules.addCoin : 0;
    const std::int64_t addBonus = pays ? rules.addBonus : 0;
    // An unpaid settle, or a rule that adds no coins, skips the coin ledger but is still counted
    // and recorded below.
    if (addCoin > 0) {
        auto credited = CoinService::change(session, account->id, rules.sysCode, kRebateCoinCode, "ad rebate", addCoin,
                                            request.nowMs);
        if (!credited) return ApiReply::failure(credited.error());
    }
    // Read after the credit, so the reply and the ledger row show the same balance, also when
    // nothing was added.
    const std::int64_t coin = CoinService::balance(session, account->id, rules.sysCode).coin;
    const std::int64_t bonus = addDayBonus(session, account->id, day, addBonus);
    recordSettle(session, account->id, "", day, addCoin, coin, addBonus, bonus, request.nowMs);
    tx.commit();

    Json data;
    data["addCoin"] = amountJson(addCoin);
    data["coin"] = amountJson(coin);
    data["addBonus"] = amountJson(addBonus);
    data["bonus"] = amountJson(bonus);
    return ApiReply::success(std::move(data));
}

ApiReply AdRebateService::settleCode(const ApiRequest& request) {
    // The code and its handler are checked before the store is opened, so an unknown code costs no
    // database work.
    auto gameCode = requireText(request.data(), "gameCode");
    if (!gameCode) return ApiReply::failure(gameCode.error());
    auto handler = m_handlers.find(*gameCode);
    // The echoed code is cut to 64 bytes to keep the error message short whatever the client sent.
    if (handler == m_handlers.end())
        return ApiReply::failure(
            fail(codes::kNotFound, "no ad rebate for game code \"" + gameCode->substr(0, 64) + "\""));
    Store::Session session = m_store.session();
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    Store::Transaction tx(session);
    // The call holds references to locals of this function, so a handler must not keep it after
    // returning.
    AdRebateCall call{session, request, *account, *gameCode, serverDay(request.nowMs)};
    // Nothing here writes a ledger or day row; a handler that wants its settle counted has to call
    // addDayBonus() and recordSettle() itself.
    auto data = handler->second(call);
    // A refusal returns before the commit, so writes the handler already made through the session
    // are not committed.
    if (!data) return ApiReply::failure(data.error());
    tx.commit();
    return ApiReply::success(std::move(data).value());
}

// Only reads. The bonus and count are those of the server day of nowMs, while the ledger rows can
// reach back to earlier days.
Json AdRebateService::describe(std::string_view deviceId, const Settings& settings, std::int64_t nowMs,
                               int limit) const {
    Store::Session session = m_store.session();
    auto account = AccountService::find(session, deviceId);
    if (!account) return nullptr;
    Json ledger = Json::array();
    auto q = session.query(
        "SELECT game_code, day, add_coin, coin_after, add_bonus, bonus_after, created_ms FROM ad_rebate_ledger "
        "WHERE account_id = ?1 ORDER BY id DESC LIMIT ?2");
    // Ordering by id descending before the limit keeps the newest rows rather than the oldest.
    q.bind(1, account->id).bind(2, static_cast<std::int64_t>(limit));
    while (q.step()) {
        Json row;
        // Column numbers follow the SELECT list above, so both must change together.
        row["gameCode"] = q.text(0);
        row["day"] = q.int64(1);
        row["addCoin"] = amountJson(q.int64(2));
        row["coin"] = amountJson(q.int64(3));
        row["addBonus"] = amountJson(q.int64(4));
        row["bonus"] = amountJson(q.int64(5));
        row["timeMs"] = q.int64(6);
        ledger.push_back(std::move(row));
    }
    const std::int64_t day = serverDay(nowMs);
    Json out;
    out["sysCode"] = settings.adRebate.sysCode;
    // This is the current balance in the configured coin kind; the coin of a ledger row is the
    // balance recorded at that settle.
    out["coin"] = amountJson(CoinService::balance(session, account->id, settings.adRebate.sysCode).coin);
    out["day"] = day;
    out["bonus"] = amountJson(dayBonus(session, account->id, day));
    out["settlesToday"] = daySettles(session, account->id, day);
    out["ledger"] = std::move(ledger);
    return out;
}

}  // namespace backend
