// SPDX-License-Identifier: MIT
#include "backend/coin_wall.h"

#include <limits>

#include "backend/amount.h"
#include "backend/coins.h"
#include "backend/withdraw.h"

namespace backend {
namespace {

using Json = nlohmann::ordered_json;

// Turns the `campaigns.coinWall` settings into a checked, read-only wall and joins it with what
// the database holds per account. Settings say which offers and tasks exist and what they pay;
// coin_wall_tasks holds progress and the taken flag, coin_wall_cash the cash held and cashed out.
// Progress enters through setProgress, take turns a complete task into wall cash or coin points,
// and applyCheck later moves cash to the cashed-out total. The tables must exist (createSchema)
// before these run. A missing row reads as zero progress or zero cash, so accounts need no setup.
constexpr const char* kWallPath = "/api/coin_wall";
constexpr const char* kTakePath = "/api/coin_wall/take";
constexpr const char* kTakeCashPath = "/api/coin_wall/take_withdraw_coin";
// The coin ledger's source of a task's points.
constexpr const char* kTakeCoinCode = "coin_wall";
// The gameCode that drives an offer's invitedType in wall(); tasks with another code leave it
// alone.
constexpr std::string_view kInstallTask = "install";
// The rewardType for which take() fills the wall cash. The only other value the parser accepts, 0,
// credits points through the coin ledger.
constexpr int kCashMode = 1;
// An installed offer whose install reward is still to take: the client
// follows the task's level rule (a Claim); once taken it is 2, installed.
constexpr int kInstalledUntaken = 1;
constexpr int kInstalled = 2;

Error invalid(const std::string& where, const std::string& why) { return invalidSetting(where, why); }

// An optional text member ("" when absent).
Result<std::string> textOf(const Json& object, const char* name, const std::string& where) {
    auto it = object.find(name);
    if (it == object.end()) return std::string();
    if (!it->is_string()) return invalid(where + "." + name, "must be a text");
    return it->get<std::string>();
}

// Reads an optional integer from min to max. The fallback is returned without a range check, so a
// caller can pass one outside the range to tell an absent member from a given one, as parseTask
// does for "id".
Result<std::int64_t> integerOf(const Json& object, const char* name, const std::string& where, std::int64_t fallback,
                               std::int64_t min, std::int64_t max) {
    auto it = object.find(name);
    if (it == object.end()) return fallback;
    // The upper bound for unsigned values, 2^53 - 1, is tested before the conversion to a signed
    // integer. Without it 18446744073709551615 would turn into -1 and be judged by the wrong
    // number in the range check below.
    if (!it->is_number_integer() || (it->is_number_unsigned() && it->get<std::uint64_t>() > 9007199254740991u))
        return invalid(where + "." + name, "must be an integer");
    const auto v = it->get<std::int64_t>();
    if (v < min || v > max)
        return invalid(where + "." + name, "must be from " + std::to_string(min) + " to " + std::to_string(max));
    return v;
}

// Reads an optional amount in amount units; an absent one is 0. Refusing negatives here is what
// lets take() treat a task's amount as a credit and applyCheck rely on a minimum of at least zero.
Result<std::int64_t> amountOf(const Json& object, const char* name, const std::string& where) {
    auto it = object.find(name);
    if (it == object.end()) return std::int64_t{0};
    // Settings are ordered_json while request bodies are plain json, so the value is converted to
    // go through the same amount parser as the coin requests.
    auto units = amountFromJson(nlohmann::json(*it));
    if (!units) return invalid(where + "." + name, units.error().message);
    if (*units < 0) return invalid(where + "." + name, "must not be negative");
    return *units;
}

// Evaluates expr once, returns its error from the enclosing function, or else declares var with
// the value moved out. It expands to several statements and declares two names, so it needs a
// braced scope and a var not yet used there; it cannot be the sole body of an unbraced if or for.
#define CW_TRY(var, expr)                 \
    auto var##_r = (expr);                \
    if (!var##_r) return var##_r.error(); \
    auto var = std::move(var##_r).value()

// Builds one task, stopping at the first bad member. Only "id" is required: without the others the
// task has empty texts, one level, no video and a zero amount.
Result<CoinWallTask> parseTask(const Json& t, const std::string& where) {
    if (!t.is_object()) return invalid(where, "must be an object");
    if (auto st = onlySettingMembers(t, where, {"id", "gameCode", "title", "levels", "video", "amount"}); !st)
        return st.error();
    CoinWallTask task;
    CW_TRY(id, integerOf(t, "id", where, -1, 0, std::numeric_limits<std::int32_t>::max()));
    // Only an absent id arrives here as -1, through the fallback; a written -1 has already failed
    // the range check that starts at 0.
    if (id < 0) return invalid(where + ".id", "is missing");
    task.id = id;
    CW_TRY(code, textOf(t, "gameCode", where));
    CW_TRY(title, textOf(t, "title", where));
    // At least one level is required because an account without a row stands at level 0: with 0
    // levels the task would count as complete, and could be taken, before progress was reported.
    CW_TRY(levels, integerOf(t, "levels", where, 1, 1, std::numeric_limits<std::int32_t>::max()));
    CW_TRY(video, integerOf(t, "video", where, 0, 0, 1));
    CW_TRY(amount, amountOf(t, "amount", where));
    task.gameCode = std::move(code);
    task.title = std::move(title);
    task.levels = levels;
    task.video = static_cast<int>(video);
    task.amount = amount;
    return task;
}

// Builds one offer. "prdId" must be a non-empty text and "tasks" a list, which may be empty; the
// remaining members fall back to zero or empty text.
Result<CoinWallOffer> parseOffer(const Json& o, const std::string& where) {
    if (!o.is_object()) return invalid(where, "must be an object");
    if (auto st = onlySettingMembers(
            o, where,
            {"id", "prdId", "index", "image", "homeImage", "mediaSource", "pkgName", "clsName", "oneLinkUrl", "tasks"});
        !st)
        return st.error();
    CoinWallOffer offer;
    CW_TRY(id, integerOf(o, "id", where, 0, 0, std::numeric_limits<std::int32_t>::max()));
    CW_TRY(index, integerOf(o, "index", where, 0, -1000000, 1000000));
    offer.id = id;
    offer.index = index;
    // Pairs the member names with the addresses of their fields so that one loop reads them. The
    // pair is copied on each pass, but the pointer in it still writes into `offer`. The first
    // entry spells out std::pair because the list's element type is deduced from it.
    for (auto [name, field] : {std::pair{"prdId", &offer.prdId},
                               {"image", &offer.image},
                               {"homeImage", &offer.homeImage},
                               {"mediaSource", &offer.mediaSource},
                               {"pkgName", &offer.pkgName},
                               {"clsName", &offer.clsName},
                               {"oneLinkUrl", &offer.oneLinkUrl}}) {
        CW_TRY(text, textOf(o, name, where));
        *field = std::move(text);
    }
    // The prdId is both the lookup key of findOffer and part of the key of the stored progress, so
    // an offer without one could not be told apart.
    if (offer.prdId.empty()) return invalid(where + ".prdId", "must be a non-empty text");
    auto tasks = o.find("tasks");
    if (tasks == o.end() || !tasks->is_array()) return invalid(where + ".tasks", "must be a list");
    for (std::size_t i = 0; i < tasks->size(); ++i) {
        CW_TRY(task, parseTask((*tasks)[i], where + ".tasks[" + std::to_string(i) + "]"));
        // Ids need to be unique within their offer only, since progress is keyed by prdId and task
        // id together: offers "a" and "b" may both have a task 1. A repeat within one offer would
        // share a single progress row, and findTask would reach just the first.
        for (const auto& other : offer.tasks)
            if (other.id == task.id) return invalid(where + ".tasks", "task id " + std::to_string(task.id) + " twice");
        offer.tasks.push_back(std::move(task));
    }
    return offer;
}

// Builds one tile. The type is in effect required, because an absent one reads as empty text and
// fails the comparison below; index, image and url may be left out.
Result<CoinWallTile> parseTile(const Json& t, const std::string& where) {
    if (!t.is_object()) return invalid(where, "must be an object");
    if (auto st = onlySettingMembers(t, where, {"index", "type", "image", "url"}); !st) return st.error();
    CoinWallTile tile;
    CW_TRY(index, integerOf(t, "index", where, 0, -1000000, 1000000));
    CW_TRY(type, textOf(t, "type", where));
    CW_TRY(image, textOf(t, "image", where));
    CW_TRY(url, textOf(t, "url", where));
    if (type != "OkSpin" && type != "Velinth") return invalid(where + ".type", "must be \"OkSpin\" or \"Velinth\"");
    tile.index = index;
    tile.type = std::move(type);
    tile.image = std::move(image);
    tile.url = std::move(url);
    return tile;
}

// One account's standing on one task. The defaults are what a missing row means: level 0, not
// taken.
struct TaskState {
    std::int64_t currentLevel = 0;
    bool taked = false;
};

// The three bound values form the table's primary key, so there is at most one row and a single
// step is enough.
TaskState taskState(Store::Session& session, std::int64_t accountId, std::string_view prdId, std::int64_t taskId) {
    auto q = session.query(
        "SELECT current_level, taked FROM coin_wall_tasks WHERE account_id = ?1 AND prd_id = ?2 AND task_id = ?3");
    q.bind(1, accountId).bind(2, prdId).bind(3, taskId);
    TaskState s;
    if (q.step()) {
        s.currentLevel = q.int64(0);
        s.taked = q.int64(1) != 0;
    }
    return s;
}

// The wall cash of one account, in amount units. A take raises `amount` alone; a cash-out moves
// units from `amount` to `total`.
struct Cash {
    std::int64_t amount = 0;
    std::int64_t total = 0;
};

Cash cashOf(Store::Session& session, std::int64_t accountId) {
    auto q = session.query("SELECT amount, total_amount FROM coin_wall_cash WHERE account_id = ?1");
    q.bind(1, accountId);
    Cash c;
    if (q.step()) {
        c.amount = q.int64(0);
        c.total = q.int64(1);
    }
    return c;
}

// Writes both columns as absolute values, not as differences. The caller must have read the row in
// the same transaction, or a change made in between would be overwritten.
void storeCash(Store::Session& session, std::int64_t accountId, const Cash& cash) {
    auto q = session.query(
        "INSERT INTO coin_wall_cash (account_id, amount, total_amount) VALUES (?1, ?2, ?3) "
        "ON CONFLICT (account_id) DO UPDATE SET amount = ?2, total_amount = ?3");
    q.bind(1, accountId).bind(2, cash.amount).bind(3, cash.total);
    q.run();
}

// Progress may run past the goal: with 3 levels, level 2 is not complete, while 3 and 5 are.
bool complete(const CoinWallTask& task, const TaskState& state) { return state.currentLevel >= task.levels; }

// The result points into `offer`, so it is valid only as long as the settings that own the offer;
// null means no such id.
const CoinWallTask* findTask(const CoinWallOffer& offer, std::int64_t taskId) {
    for (const auto& t : offer.tasks)
        if (t.id == taskId) return &t;
    return nullptr;
}

// Stands in an empty wall when the settings have none, so callers need no null check: wall() then
// lists no offers and take() finds no task.
const CoinWallSettings& wallOf(const Settings& settings) {
    // Static, because the function returns a reference that has to outlive the call.
    static const CoinWallSettings empty;
    return settings.coinWall ? *settings.coinWall : empty;
}

}  // namespace

// Returns a pointer into `offers`, or null. Adding an offer may move the elements, so the pointer
// must not be kept while the list is still being built; the parser only tests it for null.
const CoinWallOffer* CoinWallSettings::findOffer(std::string_view prdId) const {
    for (const auto& o : offers)
        if (o.prdId == prdId) return &o;
    return nullptr;
}

// Fills a fresh object and returns it only when the whole value has passed, so a caller gets a
// complete wall or the first error, not a half-read one.
Result<std::shared_ptr<const CoinWallSettings>> parseCoinWallSettings(const Json& value, const Settings& settings) {
    const std::string where = "campaigns.coinWall";
    if (!value.is_object()) return invalid(where, "must be an object");
    if (auto st = onlySettingMembers(
            value, where, {"rewardType", "weight", "prdIdAdNumMap", "minAmount", "sysCode", "offers", "otherItems"});
        !st)
        return st.error();
    auto wall = std::make_shared<CoinWallSettings>();
    CW_TRY(rewardType, integerOf(value, "rewardType", where, 0, 0, 1));
    CW_TRY(weight, integerOf(value, "weight", where, 0, -1000000, 1000000));
    CW_TRY(minAmount, amountOf(value, "minAmount", where));
    CW_TRY(sysCode, textOf(value, "sysCode", where));
    // An absent or empty code falls back to the ad rebate's coin kind. `settings` must therefore
    // already hold adRebate and the coin kinds when this is called, and the fallback has to pass
    // the same lookup as a written code.
    if (sysCode.empty()) sysCode = settings.adRebate.sysCode;
    if (!settings.findCoin(sysCode)) return invalid(where + ".sysCode", "\"" + sysCode + "\" is no coin kind");
    wall->rewardType = static_cast<int>(rewardType);
    wall->weight = weight;
    wall->minAmount = minAmount;
    wall->sysCode = std::move(sysCode);
    if (auto it = value.find("prdIdAdNumMap"); it != value.end()) {
        if (!it->is_object()) return invalid(where + ".prdIdAdNumMap", "must be an object");
        // Only the values are checked. The keys are not compared with the offers, so an entry may
        // name a prdId that is not on the wall.
        for (const auto& [prd, n] : it->items())
            if (!n.is_number_integer()) return invalid(where + ".prdIdAdNumMap." + prd, "must be an integer");
        // Kept as JSON because wall() hands it to the client unchanged; when the member is absent
        // the field's default, an empty object, is sent.
        wall->prdIdAdNumMap = *it;
    }
    if (auto it = value.find("offers"); it != value.end()) {
        if (!it->is_array()) return invalid(where + ".offers", "must be a list");
        for (std::size_t i = 0; i < it->size(); ++i) {
            CW_TRY(offer, parseOffer((*it)[i], where + ".offers[" + std::to_string(i) + "]"));
            // Tested before the offer is added. With two offers of one prdId, findOffer would
            // return just the first, and both would read and write the same progress rows.
            if (wall->findOffer(offer.prdId)) return invalid(where + ".offers", "prdId \"" + offer.prdId + "\" twice");
            wall->offers.push_back(std::move(offer));
        }
    }
    if (auto it = value.find("otherItems"); it != value.end()) {
        if (!it->is_array()) return invalid(where + ".otherItems", "must be a list");
        for (std::size_t i = 0; i < it->size(); ++i) {
            CW_TRY(tile, parseTile((*it)[i], where + ".otherItems[" + std::to_string(i) + "]"));
            wall->otherItems.push_back(std::move(tile));
        }
    }
    // From here on the wall is reachable only as const, so holders of the pointer can share it
    // without one changing it under another.
    return std::shared_ptr<const CoinWallSettings>(std::move(wall));
}

#undef CW_TRY

// One progress row per account, offer and task, and one cash row per account; the upserts below
// depend on these primary keys. Existing tables are left as they are, so repeated calls keep the
// rows.
void CoinWallService::createSchema(Store::Session& session) {
    session.exec(R"sql(
        CREATE TABLE IF NOT EXISTS coin_wall_tasks (
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            prd_id TEXT NOT NULL,
            task_id INTEGER NOT NULL,
            current_level INTEGER NOT NULL,
            taked INTEGER NOT NULL,
            PRIMARY KEY (account_id, prd_id, task_id)
        );
        CREATE TABLE IF NOT EXISTS coin_wall_cash (
            account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
            amount INTEGER NOT NULL,
            total_amount INTEGER NOT NULL
        );
    )sql");
}

// The handlers capture `this`, so the service must outlive the router's use of them. Both take
// paths lead to one function, and the flag tells it which mode the client expects.
void CoinWallService::registerRoutes(Router& router) {
    router.add(Service::Game, "POST", kWallPath, [this](const ApiRequest& r) { return wall(r); });
    router.add(Service::Game, "POST", kTakePath, [this](const ApiRequest& r) { return take(r, false); });
    router.add(Service::Game, "POST", kTakeCashPath, [this](const ApiRequest& r) { return take(r, true); });
}

// Reads without writing: walks the configured offers in order and looks up the caller's state for
// each task. An account that has made no progress still gets the full wall, with zeros.
ApiReply CoinWallService::wall(const ApiRequest& request) {
    const nlohmann::json& data = request.data();
    // The member may be absent, but a null counts as a wrong type. Its value is not used further
    // here.
    if (auto gaid = data.find("gaid"); gaid != data.end() && !gaid->is_string())
        return ApiReply::failure(fail(codes::kBadRequest, "\"gaid\" must be a text"));
    const CoinWallSettings& wall = wallOf(*request.settings);
    Store::Session session = m_store.session();
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());

    Json offers = Json::array();
    for (const auto& offer : wall.offers) {
        Json tasks = Json::array();
        int invitedType = 0;
        for (const auto& task : offer.tasks) {
            const TaskState state = taskState(session, account->id, offer.prdId, task.id);
            // With 1 level: at level 0 the type stays 0, at level 1 it becomes 1, and after the
            // take 2. Should an offer have several install tasks, the last complete one in the
            // list decides.
            if (task.gameCode == kInstallTask && complete(task, state))
                invitedType = state.taked ? kInstalled : kInstalledUntaken;
            tasks.push_back({{"id", task.id},
                             {"gameCode", task.gameCode},
                             {"title", task.title},
                             {"levels", task.levels},
                             {"currentLevel", state.currentLevel},
                             {"video", task.video},
                             {"amount", amountJson(task.amount)},
                             {"taked", state.taked ? 1 : 0}});
        }
        offers.push_back({{"id", offer.id},
                          {"index", offer.index},
                          {"prdId", offer.prdId},
                          {"image", offer.image},
                          {"homeImage", offer.homeImage},
                          {"tasks", std::move(tasks)},
                          {"mediaSource", offer.mediaSource},
                          {"pkgName", offer.pkgName},
                          {"clsName", offer.clsName},
                          {"oneLinkUrl", offer.oneLinkUrl},
                          {"invitedType", invitedType}});
    }
    Json tiles = Json::array();
    // Tiles keep the order of the settings; `index` is passed along and not used for sorting here.
    for (const auto& tile : wall.otherItems)
        tiles.push_back({{"index", tile.index}, {"image", tile.image}, {"type", tile.type}, {"url", tile.url}});
    const Cash cash = cashOf(session, account->id);
    return ApiReply::success({{"withdrawItems", std::move(offers)},
                              {"weight", wall.weight},
                              {"prdIdAdNumMap", wall.prdIdAdNumMap},
                              {"otherCoinWallItems", std::move(tiles)},
                              {"rewardType", wall.rewardType},
                              {"amount", amountJson(cash.amount)},
                              {"totalAmount", amountJson(cash.total)},
                              {"minAmount", amountJson(wall.minAmount)}});
}

// Pays one complete task. Request and settings are checked first, so a malformed or unknown task
// opens no session; the account and its progress are then checked inside the transaction that also
// marks and pays.
ApiReply CoinWallService::take(const ApiRequest& request, bool cash) {
    const nlohmann::json& data = request.data();
    auto prdId = requireText(data, "prdId");
    if (!prdId) return ApiReply::failure(prdId.error());
    auto idIt = data.find("taskId");
    if (idIt == data.end() || !idIt->is_number_integer())
        return ApiReply::failure(fail(codes::kBadRequest, "\"taskId\" must be an integer"));
    // An unsigned id above the largest one parseTask accepts is replaced by -1, which matches no
    // task, instead of being converted, where a huge value could wrap. So 4294967296 ends in "no
    // such task".
    const std::int64_t taskId =
        idIt->is_number_unsigned() && idIt->get<std::uint64_t>() > 2147483647u ? -1 : idIt->get<std::int64_t>();
    const Settings& settings = *request.settings;
    const CoinWallSettings& wall = wallOf(settings);
    // Refuses the path that does not fit the wall: with rewardType 1, a call to the points path
    // compares true with false and stops here.
    if ((wall.rewardType == kCashMode) != cash)
        return ApiReply::failure(fail(cash ? "the wall pays points, not cash" : "the wall pays cash, not points"));
    const CoinWallOffer* offer = wall.findOffer(*prdId);
    // An unknown offer and an unknown task within a known offer give the same answer.
    const CoinWallTask* task = offer ? findTask(*offer, taskId) : nullptr;
    if (!task) return ApiReply::failure(fail("no such task"));

    Store::Session session = m_store.session();
    // Opened before the progress is read, so that the "taken" test and the mark that depends on it
    // belong to one transaction.
    Store::Transaction tx(session);
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    const TaskState state = taskState(session, account->id, offer->prdId, task->id);
    if (state.taked) return ApiReply::failure(fail("the task was taken already"));
    if (!complete(*task, state)) return ApiReply::failure(fail("the task is not complete"));

    // Parsed tasks have at least one level, so a complete one normally has its row already and the
    // conflict branch runs: it sets the flag and keeps the level. The mark precedes the payment,
    // and both error returns below leave before commit(), so a payment that fails does not commit
    // the mark.
    auto mark = session.query(
        "INSERT INTO coin_wall_tasks (account_id, prd_id, task_id, current_level, taked) VALUES (?1, ?2, ?3, ?4, 1) "
        "ON CONFLICT (account_id, prd_id, task_id) DO UPDATE SET taked = 1");
    mark.bind(1, account->id).bind(2, offer->prdId).bind(3, task->id).bind(4, state.currentLevel);
    mark.run();

    Json reply;
    if (cash) {
        Cash c = cashOf(session, account->id);
        std::int64_t after = 0;
        // On success `after` holds the new cash: 500 units held and a task of 200 give 700. The
        // cashed-out total is written back unchanged.
        if (!addAmounts(c.amount, task->amount, after))
            return ApiReply::failure(fail(codes::kBalanceLimit, "the wall cash would be out of range"));
        c.amount = after;
        storeCash(session, account->id, c);
        reply = {{"takeAmount", amountJson(task->amount)}, {"amount", amountJson(after)}};
    } else {
        // The prdId goes into the ledger's `backup` column, which ties the entry to its offer; the
        // task id is not recorded there. change() opens no transaction of its own, so the balance,
        // the ledger entry and the mark are committed together here.
        auto change = CoinService::change(session, account->id, wall.sysCode, kTakeCoinCode, offer->prdId, task->amount,
                                          request.nowMs);
        if (!change) return ApiReply::failure(change.error());
        reply = {{"addCoin", amountJson(task->amount)}, {"coin", amountJson(change->after)}};
    }
    tx.commit();
    return ApiReply::success(std::move(reply));
}

// Opens no transaction itself: the debit stands or falls with the caller's. The checks come before
// the one write, so an error leaves the cash row untouched.
Status CoinWallService::applyCheck(Store::Session& session, const Account& account, const Settings& settings,
                                   std::int64_t stepId, std::int64_t units) {
    if (stepId != kWithdrawStepId) return fail(WithdrawService::kStepTaken, "the wall cash is step 1");
    const CoinWallSettings& wall = wallOf(settings);
    // The parser and the default keep minAmount at zero or more, so this test also turns away
    // negative units, which would otherwise raise the cash below.
    if (units < wall.minAmount) return fail(WithdrawService::kLimit, "the amount is below the wall's minimum");
    Cash c = cashOf(session, account.id);
    if (units > c.amount) return fail(WithdrawService::kLimit, "the amount is above the wall cash");
    std::int64_t total = 0;
    if (!addAmounts(c.total, units, total)) return fail(codes::kBalanceLimit, "the cashed-out total is out of range");
    // `units` lies between 0 and the amount held, so the result cannot be negative. With 500 held,
    // 100 cashed out before and 200 asked, the row becomes 300 and 300.
    c.amount -= units;
    c.total = total;
    storeCash(session, account.id, c);
    return Done{};
}

// Sets the level outright rather than adding to it, so it can also lower it. Only tasks on the
// current wall are accepted, and they are looked up before a session is opened.
Result<Json> CoinWallService::setProgress(std::int64_t userId, const Settings& settings, std::string_view prdId,
                                          std::int64_t taskId, std::int64_t level) {
    if (level < 0) return fail(codes::kBadRequest, "a level is never negative");
    const CoinWallOffer* offer = wallOf(settings).findOffer(prdId);
    if (!offer) return fail(codes::kNotFound, "no offer \"" + std::string(prdId) + "\" on the wall");
    const CoinWallTask* task = findTask(*offer, taskId);
    if (!task) return fail(codes::kNotFound, "no task " + std::to_string(taskId) + " in \"" + offer->prdId + "\"");
    Store::Session session = m_store.session();
    Store::Transaction tx(session);
    // The host's user id is not the key of the rows; it is resolved to the account's own id, which
    // the statements below bind.
    auto account = AccountService::findByUserId(session, userId);
    if (!account) return fail(codes::kNoAccount, "no account with user id " + std::to_string(userId));
    // A new row starts as not taken, but the update touches the level alone. Reporting progress
    // again on a task already taken therefore does not make it payable a second time.
    auto q = session.query(
        "INSERT INTO coin_wall_tasks (account_id, prd_id, task_id, current_level, taked) VALUES (?1, ?2, ?3, ?4, 0) "
        "ON CONFLICT (account_id, prd_id, task_id) DO UPDATE SET current_level = ?4");
    q.bind(1, account->id).bind(2, offer->prdId).bind(3, task->id).bind(4, level);
    q.run();
    // Read back because the flag may come from an earlier take: setting a taken task to level 0
    // answers currentLevel 0 with taked 1.
    const TaskState state = taskState(session, account->id, offer->prdId, task->id);
    tx.commit();
    return Json{{"prdId", offer->prdId},
                {"taskId", task->id},
                {"currentLevel", state.currentLevel},
                {"levels", task->levels},
                {"taked", state.taked ? 1 : 0}};
}

// Lists what is stored rather than what is configured, so progress on an offer since removed from
// the settings still shows, and a task without a row does not. The sort makes the output
// repeatable, and amounts are given as formatted text.
Json CoinWallService::rows(Store::Session& session, const Account& account) {
    Json tasks = Json::array();
    auto q = session.query(
        "SELECT prd_id, task_id, current_level, taked FROM coin_wall_tasks WHERE account_id = ?1 "
        "ORDER BY prd_id, task_id");
    q.bind(1, account.id);
    while (q.step())
        tasks.push_back(
            {{"prdId", q.text(0)}, {"taskId", q.int64(1)}, {"currentLevel", q.int64(2)}, {"taked", q.int64(3)}});
    const Cash c = cashOf(session, account.id);
    return Json{
        {"tasks", std::move(tasks)}, {"amount", formatAmount(c.amount)}, {"totalAmount", formatAmount(c.total)}};
}

}  // namespace backend
