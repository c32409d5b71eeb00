// SPDX-License-Identifier: MIT
#include "backend/newcomer_task.h"

#include <limits>

#include "backend/amount.h"
#include "backend/invitation.h"

namespace backend {
namespace {

using Json = nlohmann::ordered_json;

// Runs a campaign that lasts a set number of days from each account's creation, in which tasks are
// claimed once each and add to a balance that is cashed out in one fixed amount. The balance is
// never stored: it is worked out from the settings' initial amount and the rows of
// newcomer_task_takes, so the listing, the claim reply, the cash-out check and the host's view
// agree. The listing and the claim both go through periodOf first and fail with kOver once the
// time is up. Whether the account has cashed out is read from withdraw_applications, which this
// code reads but does not write.
constexpr std::int64_t kDayMs = 86400000;

struct Period {
    std::int64_t endMs = 0;
    std::int64_t leftSeconds = 0;  // rounded up, so the first second reads the whole campaign
    int today = 1;                 // the campaign's day now, from 1
    bool over() const { return leftSeconds <= 0; }
};

// Derives the campaign's end, remaining time and current day from the account's creation time, so
// each account has its own period and nothing about it needs storing.
Period periodOf(const Account& account, const Settings& settings, std::int64_t nowMs) {
    Period p;
    p.endMs = account.createdMs + settings.campaignTasks.newcomerTask.days * kDayMs;
    const std::int64_t left = p.endMs - nowMs;
    // Rounding up also keeps over() false until the end is really reached: with 1 ms left, (1 +
    // 999) / 1000 is 1, and with 0 left it is 0.
    p.leftSeconds = left <= 0 ? 0 : (left + 999) / 1000;
    const std::int64_t elapsed = nowMs - account.createdMs;
    // Days are 24-hour spans from creation, not calendar days: 86399999 ms elapsed is still day 1,
    // 86400000 ms is day 2. A clock behind the creation time counts as day 1.
    p.today = static_cast<int>((elapsed < 0 ? 0 : elapsed / kDayMs) + 1);
    return p;
}

bool isTaken(Store::Session& session, std::int64_t accountId, std::int64_t taskId) {
    auto q = session.query("SELECT 1 FROM newcomer_task_takes WHERE account_id = ?1 AND task_id = ?2");
    q.bind(1, accountId).bind(2, taskId);
    return q.step();
}

// Sums the amounts stored with the claims, so a later change to a task's amount in the settings
// leaves earlier claims as they were. COALESCE turns the NULL sum of an account without claims
// into 0.
std::int64_t takenTotal(Store::Session& session, std::int64_t accountId) {
    auto q = session.query("SELECT COALESCE(SUM(amount), 0) FROM newcomer_task_takes WHERE account_id = ?1");
    q.bind(1, accountId);
    return q.step() ? q.int64(0) : 0;
}

// initAmount plus the claims; saturates rather than wraps (the amounts are settings).
std::int64_t balanceOf(Store::Session& session, const Account& account, const Settings& settings) {
    // A cash-out is not subtracted here, so the balance stays the same afterwards; cashedOut is
    // what bars a second one.
    std::int64_t sum = 0;
    if (!addAmounts(settings.campaignTasks.newcomerTask.initAmount, takenTotal(session, account.id), sum))
        sum = std::numeric_limits<std::int64_t>::max();
    return sum;
}

// A single application under this campaign's business code is enough, since the query looks at no
// other column.
bool cashedOut(Store::Session& session, std::int64_t accountId) {
    auto q = session.query("SELECT 1 FROM withdraw_applications WHERE account_id = ?1 AND business_code = ?2 LIMIT 1");
    q.bind(1, accountId).bind(2, NewcomerTaskService::kBusinessCode);
    return q.step();
}

}  // namespace

// UNIQUE (account_id, task_id) backs the once-per-task rule in the database itself, behind the
// isTaken check in take.
void NewcomerTaskService::createSchema(Store::Session& session) {
    session.exec(R"sql(
        CREATE TABLE IF NOT EXISTS newcomer_task_takes (
            id INTEGER PRIMARY KEY,
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            task_id INTEGER NOT NULL,
            amount INTEGER NOT NULL CHECK (amount >= 0),
            created_ms INTEGER NOT NULL,
            UNIQUE (account_id, task_id)
        );
    )sql");
}

void NewcomerTaskService::registerRoutes(Router& router) {
    router.add(Service::Game, "GET", "/api/newcomer_task", [this](const ApiRequest& r) { return campaign(r); });
    router.add(Service::Game, "POST", "/api/newcomer_task/take", [this](const ApiRequest& r) { return take(r); });
}

ApiReply NewcomerTaskService::campaign(const ApiRequest& request) {
    const Settings& settings = *request.settings;
    const auto& config = settings.campaignTasks.newcomerTask;
    Store::Session session = m_store.session();
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    const Period period = periodOf(*account, settings, request.nowMs);
    if (period.over()) return ApiReply::failure(fail(kOver, "the newcomer campaign is over"));

    const std::int64_t friends = InvitationService::friendsBound(session, account->id);
    Json tasks = Json::array();
    // Tasks of days not yet open are listed too, with their day; the refusal happens in take.
    for (const NewcomerTaskDef& def : config.tasks) {
        Json task;
        task["amount"] = amountJson(def.amount);
        // Progress is tracked for "invite" tasks alone, as the account's total of bound friends;
        // it is not capped at the task's levels.
        task["currentLevel"] = def.gameCode == "invite" ? friends : 0;
        task["day"] = def.day;
        task["gameCode"] = def.gameCode;
        task["id"] = def.id;
        task["levels"] = def.levels;
        task["taked"] = isTaken(session, account->id, def.id) ? 1 : 0;
        task["title"] = def.title;
        task["video"] = 0;
        tasks.push_back(std::move(task));
    }
    Json data;
    data["amount"] = amountJson(balanceOf(session, *account, settings));
    data["initAmount"] = amountJson(config.initAmount);
    // The remaining seconds go out as a string, while duration is a plain number of days.
    data["leftTime"] = std::to_string(period.leftSeconds);
    data["duration"] = config.days;
    data["taskList"] = std::move(tasks);
    data["withdraw"] = cashedOut(session, account->id) ? 1 : 0;
    data["withdrawAmount"] = amountJson(config.withdrawAmount);
    return ApiReply::success(std::move(data));
}

ApiReply NewcomerTaskService::take(const ApiRequest& request) {
    const Settings& settings = *request.settings;
    const nlohmann::json& data = request.data();
    auto idIt = data.find("id");
    // A string such as "3" or a fraction such as 3.0 is refused here, which makes the conversion
    // below valid.
    if (idIt == data.end() || !idIt->is_number_integer())
        return ApiReply::failure(fail(codes::kBadRequest, "\"id\" must be an integer"));
    const std::int64_t id = idIt->get<std::int64_t>();

    Store::Session session = m_store.session();
    // The transaction opens before the checks, so the isTaken test and the insert belong to one
    // unit. Each refusal returns before anything has been written.
    Store::Transaction tx(session);
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    const Period period = periodOf(*account, settings, request.nowMs);
    if (period.over()) return ApiReply::failure(fail(kOver, "the newcomer campaign is over"));
    // Points into the request's settings, so it is valid only while those live. If two tasks share
    // an id, the later one is used.
    const NewcomerTaskDef* def = nullptr;
    for (const auto& t : settings.campaignTasks.newcomerTask.tasks)
        if (t.id == id) def = &t;
    if (def == nullptr) return ApiReply::failure(fail(codes::kNotFound, "no such newcomer task"));
    // Tasks open by day and stay open until the campaign ends: on day 2 a day 3 task is refused,
    // while an unclaimed day 1 task can still be taken.
    if (def->day > period.today) return ApiReply::failure(fail("the task's day is not open yet"));
    if (isTaken(session, account->id, id)) return ApiReply::failure(fail("the task is claimed already"));

    auto insert = session.query(
        "INSERT INTO newcomer_task_takes (account_id, task_id, amount, created_ms) VALUES (?1, ?2, ?3, ?4)");
    // Stores the amount in force now, which is what takenTotal will add up from here on.
    insert.bind(1, account->id).bind(2, id).bind(3, def->amount).bind(4, request.nowMs);
    insert.run();
    tx.commit();
    Json out;
    out["id"] = id;
    // Read after the insert, so the reply's balance already contains this claim.
    out["amount"] = amountJson(balanceOf(session, *account, settings));
    return ApiReply::success(std::move(out));
}

// Decides whether a cash-out may go ahead and writes nothing itself. The once-only rule therefore
// relies on the application being stored under kBusinessCode, where cashedOut finds it.
Status NewcomerTaskService::withdrawCheck(WithdrawCall& call) {
    const Settings& settings = *call.request.settings;
    const std::int64_t due = settings.campaignTasks.newcomerTask.withdrawAmount;
    if (cashedOut(call.session, call.account.id))
        return fail(WithdrawService::kStepTaken, "the campaign is cashed out already");
    // The amount must match exactly, and the balance may be larger: with 200 due and a balance of
    // 100 + 60 + 50 = 210, a request for 200 passes and one for 210 is refused.
    if (call.amount != due) return fail(WithdrawService::kLimit, "the amount is not the campaign's cash-out amount");
    if (balanceOf(call.session, call.account, settings) < due)
        return fail("the campaign's balance has not reached the cash-out amount");
    return Done{};
}

Json NewcomerTaskService::rows(Store::Session& session, const Account& account, const Settings& settings) {
    Json taken = Json::array();
    // Ascending id lists the claims in the order they were made.
    auto q = session.query("SELECT task_id, amount FROM newcomer_task_takes WHERE account_id = ?1 ORDER BY id");
    q.bind(1, account.id);
    while (q.step()) taken.push_back({{"id", q.int64(0)}, {"amount", amountJson(q.int64(1))}});
    Json out;
    out["balance"] = amountJson(balanceOf(session, account, settings));
    out["taken"] = std::move(taken);
    out["cashedOut"] = cashedOut(session, account.id);
    return out;
}

}  // namespace backend
