// SPDX-License-Identifier: MIT
#include "backend/points_mall.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "backend/amount.h"
#include "backend/coins.h"
#include "backend/games.h"
#include "backend/invitation.h"
#include "backend/withdraw_rules.h"

namespace backend {
namespace {

using Json = nlohmann::ordered_json;

// The coin code of a points debit, as the coin ledger records its source.
constexpr const char* kDebitCoinCode = "ad_rebate";

// Puts the full path of the setting in the message, for example "setting
// campaigns.pointsMall.rate: must be an integer".
Error invalid(const std::string& where, const std::string& why) {
    return fail(codes::kBadRequest, "setting " + where + ": " + why);
}

// Refuses a misspelled member that would otherwise be ignored and leave its default in force
// unnoticed. Callers check first that the value is an object.
Status onlyMembers(const Json& object, const std::string& where, std::initializer_list<std::string_view> allowed) {
    for (const auto& [name, value] : object.items()) {
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
            return invalid(where + "." + name, "is not a setting");
    }
    return Done{};
}

// Reads an optional integer. The fallback is returned without the range check, which readOffer()
// relies on for "id". A member that is present but null is not treated as absent: it is refused as
// not an integer.
Result<std::int64_t> integerIn(const Json& object, const char* name, const std::string& where, std::int64_t fallback,
                               std::int64_t min, std::int64_t max) {
    auto it = object.find(name);
    if (it == object.end()) return fallback;
    if (!it->is_number_integer()) return invalid(where + "." + name, "must be an integer");
    const std::int64_t value = it->get<std::int64_t>();
    if (value < min || value > max)
        return invalid(where + "." + name, "must be " + std::to_string(min) + " to " + std::to_string(max));
    return value;
}

// An absent text reads as empty, so a caller that needs one must test for that itself, as
// readTask() does for gameCode.
Result<std::string> textIn(const Json& object, const char* name, const std::string& where) {
    auto it = object.find(name);
    if (it == object.end()) return std::string();
    if (!it->is_string()) return invalid(where + "." + name, "must be a text");
    return it->get<std::string>();
}

// Only gameCode is required. With levels left out the task needs 1, so a bare {"gameCode": "sign"}
// is complete after one clock-in.
Result<PointsMallTask> readTask(const Json& json, const std::string& where) {
    if (!json.is_object()) return invalid(where, "must be an object");
    if (auto st = onlyMembers(json, where, {"gameCode", "title", "levels"}); !st) return st.error();
    PointsMallTask task;
    auto code = textIn(json, "gameCode", where);
    if (!code) return code.error();
    if (code->empty()) return invalid(where + ".gameCode", "is missing");
    task.gameCode = std::move(*code);
    auto title = textIn(json, "title", where);
    if (!title) return title.error();
    task.title = std::move(*title);
    auto levels = integerIn(json, "levels", where, 1, 1, 1000000);
    if (!levels) return levels.error();
    task.levels = *levels;
    return task;
}

// Reads one offer and stops at its first fault, whose path leads to the exact member, such as
// campaigns.pointsMall.offers.2.tasks.0.levels. The id and the amount are required; the other
// members have defaults.
Result<PointsMallOffer> readOffer(const Json& json, const std::string& where) {
    if (!json.is_object()) return invalid(where, "must be an object");
    if (auto st = onlyMembers(
            json, where,
            {"id", "type", "amount", "maxWithdrawTimes", "image", "title", "goodsId", "resetType", "unCheck", "tasks"});
        !st)
        return st.error();
    PointsMallOffer offer;
    // The fallback 0 lies outside the allowed range and only stands for "absent"; the contains()
    // check below turns it into an error, so no offer gets id 0.
    auto id = integerIn(json, "id", where, 0, 1, std::numeric_limits<std::int32_t>::max());
    if (!id) return id.error();
    if (!json.contains("id")) return invalid(where + ".id", "is missing");
    offer.id = *id;
    auto type = integerIn(json, "type", where, 1, 1, 3);
    if (!type) return type.error();
    offer.type = static_cast<int>(*type);
    auto amountIt = json.find("amount");
    if (amountIt == json.end()) return invalid(where + ".amount", "is missing");
    // The amount is converted to amount units here, the same units apply() compares with the
    // application's amount and multiplies by the rate.
    auto amount = amountFromJson(*amountIt);
    if (!amount) return invalid(where + ".amount", amount.error().message);
    if (*amount <= 0) return invalid(where + ".amount", "must be above 0");
    offer.amount = *amount;
    // 0 is allowed: the page still shows such an offer, but apply() refuses it at once because 0
    // takes already reach the limit.
    auto times = integerIn(json, "maxWithdrawTimes", where, 1, 0, 1000000);
    if (!times) return times.error();
    offer.maxWithdrawTimes = *times;
    auto image = textIn(json, "image", where);
    if (!image) return image.error();
    offer.image = std::move(*image);
    auto title = textIn(json, "title", where);
    if (!title) return title.error();
    offer.title = std::move(*title);
    auto goodsId = integerIn(json, "goodsId", where, 0, 0, std::numeric_limits<std::int32_t>::max());
    if (!goodsId) return goodsId.error();
    offer.goodsId = *goodsId;
    auto resetType = integerIn(json, "resetType", where, 0, 0, 100);
    if (!resetType) return resetType.error();
    offer.resetType = static_cast<int>(*resetType);
    auto unCheck = integerIn(json, "unCheck", where, 0, 0, 1);
    if (!unCheck) return unCheck.error();
    offer.unCheck = static_cast<int>(*unCheck);
    // Without tasks the offer depends on its take limit and the points alone.
    if (auto tasks = json.find("tasks"); tasks != json.end()) {
        if (!tasks->is_array()) return invalid(where + ".tasks", "must be a list");
        for (std::size_t i = 0; i < tasks->size(); ++i) {
            auto task = readTask((*tasks)[i], where + ".tasks." + std::to_string(i));
            if (!task) return task.error();
            offer.tasks.push_back(std::move(*task));
        }
    }
    return offer;
}

// The primary key allows one row per account and day, so this counts distinct days over the
// account's whole life. The days need not be consecutive.
std::int64_t signDays(Store::Session& session, std::int64_t accountId) {
    auto q = session.query("SELECT COUNT(*) FROM points_mall_signs WHERE account_id = ?1");
    q.bind(1, accountId);
    return q.step() ? q.int64(0) : 0;
}

// The day must be a serverDay() number, the value sign() stores.
bool signedOn(Store::Session& session, std::int64_t accountId, std::int64_t day) {
    auto q = session.query("SELECT 1 FROM points_mall_signs WHERE account_id = ?1 AND day = ?2");
    q.bind(1, accountId).bind(2, day);
    return q.step();
}

// The row is created by the first take, so no row means 0.
std::int64_t takesOf(Store::Session& session, std::int64_t accountId, std::int64_t offerId) {
    auto q = session.query("SELECT takes FROM points_mall_takes WHERE account_id = ?1 AND offer_id = ?2");
    q.bind(1, accountId).bind(2, offerId);
    return q.step() ? q.int64(0) : 0;
}

// A task's progress as the server knows it; nothing for "level" (the game's).
std::optional<std::int64_t> progressOf(Store::Session& session, const Account& account, const PointsMallTask& task) {
    // Nothing and 0 mean different things to apply(): nothing skips the check of the task, while 0
    // fails it, since levels is at least 1. A task with any other code therefore keeps its offer
    // from being paid.
    if (task.gameCode == "sign") return signDays(session, account.id);
    if (task.gameCode == "invite") return pointsMallInvitesBound(session, account);
    if (task.gameCode == "level") return std::nullopt;
    return 0;
}

// The wallet of a cash payout by the account's currency ("" the e-mail payout).
std::string walletOf(const std::string& currency) {
    if (currency == "IDR") return "DANA";
    if (currency == "BRL") return "PagBank";
    if (currency == "THB") return "TrueMoney";
    if (currency == "RUB") return "YooMoney";
    if (currency == "NGN") return "CarrierBilling";
    if (currency == "USD") return std::string(kCardWallet);
    return "";
}

// The settings are read again from each request, so the page and an application both go by the
// settings their own request carries. A fault in them is answered as an error.
Result<PointsMallSettings> settingsOf(const ApiRequest& request) {
    return PointsMallSettings::read(request.settings->campaigns);
}

}  // namespace

// Without a pointsMall member the result is the default: rate 100 and no offers. The page then
// shows an empty list and every application is refused as an unknown offer.
Result<PointsMallSettings> PointsMallSettings::read(const Json& campaigns) {
    PointsMallSettings out;
    auto it = campaigns.find("pointsMall");
    if (it == campaigns.end()) return out;
    const std::string where = "campaigns.pointsMall";
    if (!it->is_object()) return invalid(where, "must be an object");
    if (auto st = onlyMembers(*it, where, {"rate", "offers"}); !st) return st.error();
    auto rate = integerIn(*it, "rate", where, 100, 1, 1000000000);
    if (!rate) return rate.error();
    out.rate = *rate;
    if (auto offers = it->find("offers"); offers != it->end()) {
        if (!offers->is_array()) return invalid(where + ".offers", "must be a list");
        for (std::size_t i = 0; i < offers->size(); ++i) {
            const std::string at = where + ".offers." + std::to_string(i);
            auto offer = readOffer((*offers)[i], at);
            if (!offer) return offer.error();
            // Ids must be unique because find() returns the first match and the takes are counted
            // by id: a second offer with the same id could not be bought and would show the first
            // one's count.
            if (out.find(offer->id))
                return invalid(at + ".id", "offer " + std::to_string(offer->id) + " is listed twice");
            out.offers.push_back(std::move(*offer));
        }
    }
    return out;
}

// The pointer leads into the offers list, so it is valid only while this settings object lives and
// the list is unchanged. apply() keeps its settings in a local for that reason.
const PointsMallOffer* PointsMallSettings::find(std::int64_t id) const {
    for (const auto& offer : offers)
        if (offer.id == id) return &offer;
    return nullptr;
}

std::int64_t pointsMallInvitesBound(Store::Session& session, const Account& account) {
    return InvitationService::friendsBound(session, account.id);
}

// Takes are keyed by account and offer id with no day, so the count runs for good; resetType has
// no effect on it here. Giving an offer a new id in the settings starts its count again from 0,
// and reusing an old id inherits the old count.
void PointsMallService::createSchema(Store::Session& session) {
    session.exec(R"sql(
        CREATE TABLE IF NOT EXISTS points_mall_signs (
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            day INTEGER NOT NULL,
            created_ms INTEGER NOT NULL,
            PRIMARY KEY (account_id, day)
        );
        CREATE TABLE IF NOT EXISTS points_mall_takes (
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            offer_id INTEGER NOT NULL,
            takes INTEGER NOT NULL,
            PRIMARY KEY (account_id, offer_id)
        );
    )sql");
}

// The handlers hold this object's address, so the service has to live as long as the router may
// call them. apply() has no route here, since it runs inside the withdraw service.
void PointsMallService::registerRoutes(Router& router) {
    router.add(Service::Game, "GET", "/api/ad_rebate/V1", [this](const ApiRequest& r) { return page(r); });
    router.add(Service::Game, "GET", "/api/ad_rebate/sign", [this](const ApiRequest& r) { return sign(r); });
}

// Builds the page from the settings and the account's rows without writing anything. The settings
// are read before a session is opened, so a fault in them costs no database work.
ApiReply PointsMallService::page(const ApiRequest& request) {
    auto mall = settingsOf(request);
    if (!mall) return ApiReply::failure(mall.error());
    Store::Session session = m_store.session();
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());

    const std::int64_t points = CoinService::balance(session, account->id, request.settings->adRebate.sysCode).coin;
    Json items = Json::array();
    for (const PointsMallOffer& offer : mall->offers) {
        Json tasks = Json::array();
        for (const PointsMallTask& task : offer.tasks) {
            Json t;
            t["amount"] = 0;
            t["gameCode"] = task.gameCode;
            t["title"] = task.title;
            t["levels"] = task.levels;
            // A task whose progress only the game knows is sent as 0 here, the same as one with no
            // progress; only apply() tells the two apart.
            t["currentLevel"] = progressOf(session, *account, task).value_or(0);
            t["taked"] = 0;
            tasks.push_back(std::move(t));
        }
        Json item;
        item["id"] = offer.id;
        item["goodsId"] = offer.goodsId;
        item["amount"] = amountJson(offer.amount);
        item["maxWithdrawTimes"] = offer.maxWithdrawTimes;
        item["withdrawTimes"] = takesOf(session, account->id, offer.id);
        item["image"] = offer.image;
        item["type"] = offer.type;
        item["resetType"] = offer.resetType;
        item["unCheck"] = offer.unCheck;
        item["tasks"] = std::move(tasks);
        item["title"] = offer.title;
        items.push_back(std::move(item));
    }
    const auto currency = AccountService::currencyOf(*request.settings, *account);
    Json data;
    // Whole-number division, so the cash shown is rounded down: 1050 points at rate 100 give 10
    // amount units. The rate is at least 1 by the settings check, so this cannot divide by zero.
    data["amount"] = amountJson(points / mall->rate);
    data["coin"] = amountJson(points);
    data["sign"] = signedOn(session, account->id, serverDay(request.nowMs));
    data["withdrawItems"] = std::move(items);
    data["withdrawType"] = walletOf(currency.first);
    data["withdrawTypeIcon"] = "";
    data["rate"] = mall->rate;
    return ApiReply::success(std::move(data));
}

// Clocks the account in for the server's day and answers the total of days. On a third day the
// first request answers {3, true} and a repeat {3, false}. The insert and the count share one
// transaction, so the total already includes today.
ApiReply PointsMallService::sign(const ApiRequest& request) {
    Store::Session session = m_store.session();
    Store::Transaction tx(session);
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());
    // The key on account and day decides whether this is a repeat, with no lookup beforehand that
    // two simultaneous requests could both pass.
    auto q = session.query(
        "INSERT INTO points_mall_signs (account_id, day, created_ms) VALUES (?1, ?2, ?3) "
        "ON CONFLICT (account_id, day) DO NOTHING");
    q.bind(1, account->id).bind(2, serverDay(request.nowMs)).bind(3, request.nowMs);
    q.run();
    // Must be read right after the insert, before another write changes the count: 1 means a new
    // row, 0 that the day was already there.
    const bool signedNow = session.changes() == 1;
    const std::int64_t days = signDays(session, account->id);
    tx.commit();
    return ApiReply::success({{"day", days}, {"signResult", signedNow}});
}

// Checks and pays one application in the caller's session and commits nothing itself. All refusals
// of its own come before the first write, so they leave no trace; a new check belongs above the
// debit. The order of the checks also decides which code is answered when several fail.
Status PointsMallService::apply(WithdrawCall& call) {
    auto mall = settingsOf(call.request);
    if (!mall) return mall.error();
    const PointsMallOffer* offer = mall->find(call.stepId);
    if (!offer) return fail(kRefused, "no such offer in the points mall");
    if (call.amount != offer->amount) return fail(kWrongAmount, "the amount is not the offer's amount");
    const std::int64_t takes = takesOf(call.session, call.account.id, offer->id);
    if (takes >= offer->maxWithdrawTimes) return fail(kRefused, "the offer is used up");
    for (const PointsMallTask& task : offer->tasks) {
        // Empty progress passes, because the server has no figure to compare. Progress above the
        // required levels passes too.
        auto progress = progressOf(call.session, call.account, task);
        if (progress && *progress < task.levels) return fail(kRefused, "a task of the offer is not complete");
    }
    const std::string& sysCode = call.request.settings->adRebate.sysCode;
    const std::int64_t points = CoinService::balance(call.session, call.account.id, sysCode).coin;
    std::int64_t cost = 0;
    // Both factors come from the settings and may be large: at the highest rate, 1000000000, an
    // amount of 9223372037 units no longer fits in 64 bits. Without this check a wrapped cost
    // could look affordable.
    if (__builtin_mul_overflow(offer->amount, mall->rate, &cost)) return fail(kRefused, "the offer costs too much");
    if (offer->unCheck != 1 && points < cost) return fail(kRefused, "not enough points for the offer");
    // For an ordinary offer the points cover the cost, so the debit is the full cost. With unCheck
    // 1 it may be less: a cost of 5000 against 1200 points takes 1200 and leaves 0.
    const std::int64_t debit = std::min(cost, points);
    // With no points to take, the coin ledger is left alone, but the take is still counted below.
    if (debit > 0) {
        auto debited =
            CoinService::change(call.session, call.account.id, sysCode, kDebitCoinCode,
                                "points mall offer " + std::to_string(offer->id), -debit, call.request.nowMs);
        if (!debited) return debited.error();
    }
    // The first take inserts the row with 1 and later ones add to it. This is the count the limit
    // check above reads on the next application, so it has to be written in the same transaction
    // as the debit.
    auto count = call.session.query(
        "INSERT INTO points_mall_takes (account_id, offer_id, takes) VALUES (?1, ?2, 1) "
        "ON CONFLICT (account_id, offer_id) DO UPDATE SET takes = takes + 1");
    count.bind(1, call.account.id).bind(2, offer->id);
    count.run();
    return Done{};
}

// Lists the clock-in days as serverDay() numbers in ascending order, and the takes as an object
// keyed by offer id. An account without rows gets an empty list and an empty object.
Json PointsMallService::rows(Store::Session& session, const Account& account) {
    Json days = Json::array();
    auto q = session.query("SELECT day FROM points_mall_signs WHERE account_id = ?1 ORDER BY day");
    q.bind(1, account.id);
    while (q.step()) days.push_back(q.int64(0));
    Json takes = Json::object();
    auto t = session.query("SELECT offer_id, takes FROM points_mall_takes WHERE account_id = ?1 ORDER BY offer_id");
    t.bind(1, account.id);
    while (t.step()) takes[std::to_string(t.int64(0))] = t.int64(1);
    Json out;
    // The size has to be read before the list is moved into the next member; in the other order it
    // would no longer be the number of days.
    out["daysSignedIn"] = days.size();
    out["signDays"] = std::move(days);
    out["takes"] = std::move(takes);
    return out;
}

}  // namespace backend
