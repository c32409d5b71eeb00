// SPDX-License-Identifier: MIT
#include "backend/daily_task.h"

#include <algorithm>

#include "backend/amount.h"
#include "backend/games.h"
#include "backend/invitation.h"

namespace backend {
namespace {

using Json = nlohmann::ordered_json;

// Milliseconds in a day (24 * 60 * 60 * 1000), used to turn a server day number into time bounds.
constexpr std::int64_t kDayMs = 86400000;

// The two special codes are tested before the play records, so plays stored under "login" or
// "invitation" would not be counted. A code without a row for the day has progress 0.
std::int64_t progressOf(Store::Session& session, std::int64_t accountId, const std::string& code, std::int64_t day) {
    if (code == "login") return 1;
    // Day 2 gives the bounds 172800000 and 259200000; the end passed for one day is the start
    // passed for the next.
    if (code == "invitation")
        return InvitationService::friendsBoundBetween(session, accountId, day * kDayMs, (day + 1) * kDayMs);
    auto q = session.query("SELECT plays FROM game_plays WHERE account_id = ?1 AND game_code = ?2 AND day = ?3");
    q.bind(1, accountId).bind(2, code).bind(3, day);
    return q.step() ? q.int64(0) : 0;
}

// Only the existence of the row counts, so a claim worth 0 points still blocks a second one that
// day.
bool claimed(Store::Session& session, std::int64_t accountId, const std::string& code, std::int64_t day) {
    auto q = session.query("SELECT 1 FROM daily_task_claims WHERE account_id = ?1 AND game_code = ?2 AND day = ?3");
    q.bind(1, accountId).bind(2, code).bind(3, day);
    return q.step();
}

// Sums the claims of all days, not just today's. The aggregate yields one row even without claims,
// and COALESCE makes its NULL a 0.
std::int64_t totalScore(Store::Session& session, std::int64_t accountId) {
    auto q = session.query("SELECT COALESCE(SUM(amount), 0) FROM daily_task_claims WHERE account_id = ?1");
    q.bind(1, accountId);
    return q.step() ? q.int64(0) : 0;
}

// Reaching the amount exactly is enough: a total of 300 gives 1 for a step of 300 and 0 for a step
// of 500. Nothing is deducted from the total, so several steps can be reached at once.
int reachedStatus(Store::Session& session, const Account& account, const WithdrawStep& step) {
    return totalScore(session, account.id) >= step.amount ? 1 : 0;
}

}  // namespace

// The UNIQUE key backs up the claimed() check in finished(): the database itself rejects a second
// claim for the same account, code and day. Each row stores its own amount, so changing a task's
// points later leaves earned totals as they were.
void DailyTaskService::createSchema(Store::Session& session) {
    session.exec(R"sql(
        CREATE TABLE IF NOT EXISTS daily_task_claims (
            id INTEGER PRIMARY KEY,
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            game_code TEXT NOT NULL,
            day INTEGER NOT NULL,
            amount INTEGER NOT NULL CHECK (amount >= 0),
            created_ms INTEGER NOT NULL,
            UNIQUE (account_id, game_code, day)
        );
    )sql");
}

// This has to run before start() is served, since start() uses m_withdraw, which is null until
// now. Only the address is kept, so the withdraw service must stay alive as long as the page is
// served.
void DailyTaskService::registerRoutes(Router& router, WithdrawService& withdraw) {
    m_withdraw = &withdraw;
    withdraw.setStepRule(kBusinessCode, [](Store::Session& session, const Account& account, const WithdrawStep& step,
                                           const ApiRequest&) { return reachedStatus(session, account, step); });
    router.add(Service::Game, "POST", "/api/game/daily_task/start", [this](const ApiRequest& r) { return start(r); });
    router.add(Service::Game, "POST", "/api/game/daily_task/finished",
               [this](const ApiRequest& r) { return finished(r); });
}

// Builds the page from reads alone; viewing it claims nothing, and "login" too has to be claimed
// through finished().
ApiReply DailyTaskService::start(const ApiRequest& request) {
    const Settings& settings = *request.settings;
    const auto& config = settings.campaignTasks.dailyTask;
    Store::Session session = m_store.session();
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    const std::int64_t today = serverDay(request.nowMs);
    const std::int64_t total = totalScore(session, account->id);

    Json tasks = Json::array();
    for (const DailyTaskDef& def : config.tasks) {
        Json task;
        task["gameCode"] = def.gameCode;
        task["title"] = def.title;
        task["levels"] = def.levels;
        // Progress is not capped at the task's levels: seven plays of a five-level task show as 7.
        task["currentLevel"] = progressOf(session, account->id, def.gameCode, today);
        task["amount"] = amountJson(def.amount);
        task["taked"] = claimed(session, account->id, def.gameCode, today) ? 1 : 0;
        tasks.push_back(std::move(task));
    }
    Json steps = Json::array();
    // Without a configured ladder the reply carries an empty list rather than failing.
    if (const WithdrawLadder* ladder = settings.findLadder(kBusinessCode)) {
        for (const WithdrawStep& step : ladder->steps) {
            // The state is asked of the withdraw service instead of reachedStatus(), so that an
            // application already made for the step counts as well as the points.
            const int status = m_withdraw->stepState(session, *account, kBusinessCode, step, request);
            steps.push_back({{"amount", amountJson(step.amount)}, {"id", step.id}, {"status", status}});
        }
    }
    // An account created on day 100 with a 7-day campaign has 4 days left on day 103 and 0 from
    // day 107 on. Both clamps keep the result in range: a creation time ahead of today counts as
    // no days elapsed.
    const std::int64_t elapsed = std::max<std::int64_t>(0, today - serverDay(account->createdMs));
    Json data;
    data["days"] = config.days;
    data["remainDays"] = std::max<std::int64_t>(0, config.days - elapsed);
    data["totalScore"] = formatAmount(total);
    data["withdrawType"] = config.withdrawType;
    data["withdrawTypeIcon"] = config.withdrawTypeIcon;
    data["tasks"] = std::move(tasks);
    data["withdrawAmounts"] = std::move(steps);
    return ApiReply::success(std::move(data));
}

// The code is checked against the settings before the database is opened. The claim check, the
// progress check and the insert then share one transaction, so the points are stored only when
// both checks pass.
ApiReply DailyTaskService::finished(const ApiRequest& request) {
    const Settings& settings = *request.settings;
    auto code = requireText(request.data(), "gameCode");
    if (!code) return ApiReply::failure(code.error());
    const DailyTaskDef* def = nullptr;
    // The loop runs to the end, so if two tasks share a code the later one sets the levels and
    // points.
    for (const auto& t : settings.campaignTasks.dailyTask.tasks)
        if (t.gameCode == *code) def = &t;
    if (def == nullptr) return ApiReply::failure(fail(codes::kNotFound, "no daily task of this game code"));

    Store::Session session = m_store.session();
    Store::Transaction tx(session);
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    const std::int64_t today = serverDay(request.nowMs);
    if (claimed(session, account->id, *code, today))
        return ApiReply::failure(fail("the task is claimed today already"));
    // A task of 3 levels is refused at 2 and accepted at 3. As "login" progress is fixed at 1, a
    // login task can be completed only with levels of 1 or less.
    if (progressOf(session, account->id, *code, today) < def->levels)
        return ApiReply::failure(fail("the task is not complete"));
    auto insert = session.query(
        "INSERT INTO daily_task_claims (account_id, game_code, day, amount, created_ms) VALUES (?1, ?2, ?3, ?4, ?5)");
    insert.bind(1, account->id).bind(2, *code).bind(3, today).bind(4, def->amount).bind(5, request.nowMs);
    insert.run();
    tx.commit();
    Json out;
    out["gameCode"] = *code;
    // Summed again after the insert, so the answered total includes the points just claimed.
    out["totalScore"] = formatAmount(totalScore(session, account->id));
    return ApiReply::success(std::move(out));
}

// Claims are listed oldest first by row id. An account without any gets an empty list and a total
// of zero.
Json DailyTaskService::rows(Store::Session& session, const Account& account) {
    Json claims = Json::array();
    auto q = session.query("SELECT game_code, day, amount FROM daily_task_claims WHERE account_id = ?1 ORDER BY id");
    q.bind(1, account.id);
    while (q.step())
        claims.push_back({{"gameCode", q.text(0)}, {"day", q.int64(1)}, {"amount", amountJson(q.int64(2))}});
    Json out;
    out["totalScore"] = formatAmount(totalScore(session, account.id));
    out["claims"] = std::move(claims);
    return out;
}

}  // namespace backend
