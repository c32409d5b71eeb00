// SPDX-License-Identifier: MIT
#include "backend/games.h"

#include "backend/amount.h"
#include "backend/coins.h"

namespace backend {
namespace {

using Json = nlohmann::ordered_json;

// Answers the start, finished and doubles requests of the activities. The first two come through
// round into runRound, which checks the code against the settings, finds the account, picks the
// code's handler and runs it in a transaction that is committed on success alone. The shared steps
// count plays in game_plays and store grants in game_awards, and the handlers are built from them.
// A doubling skips the handlers: it reads the newest game_awards row of the account and code,
// credits it again and marks it used.
constexpr std::int64_t kDayMs = 86400000;
// The coin code of a doubling's credit, as the coin ledger records its source.
constexpr const char* kDoubleCoinCode = "double";

}  // namespace

// Rounds down for times before 1970 as well, where plain division would round towards zero and put
// -1 in day 0. So 86399999 gives 0 and 86400000 gives 1, while -1 gives -(86400000 / 86400000) =
// -1 and -86400000 still gives -1.
std::int64_t serverDay(std::int64_t unixMs) {
    return unixMs >= 0 ? unixMs / kDayMs : -((-unixMs + kDayMs - 1) / kDayMs);
}

GameService::GameService(Store& store) : m_store(store) {}

// The primary key of game_plays is the conflict target recordPlay depends on, so the two must
// change together. Tables that exist already are left as they are: a column added here does not
// reach an existing database.
void GameService::createSchema(Store::Session& session) {
    session.exec(R"sql(
        CREATE TABLE IF NOT EXISTS game_plays (
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            game_code TEXT NOT NULL,
            day INTEGER NOT NULL,
            plays INTEGER NOT NULL,
            PRIMARY KEY (account_id, game_code, day)
        );
        CREATE TABLE IF NOT EXISTS game_awards (
            id INTEGER PRIMARY KEY,
            account_id INTEGER NOT NULL REFERENCES accounts(id),
            game_code TEXT NOT NULL,
            award TEXT NOT NULL,
            sys_code TEXT NOT NULL,
            amount INTEGER NOT NULL,
            doubles INTEGER NOT NULL,
            created_ms INTEGER NOT NULL
        );
        CREATE INDEX IF NOT EXISTS game_awards_account ON game_awards(account_id, game_code);
    )sql");
}

// The routes capture this, so the service must outlive the router.
void GameService::registerRoutes(Router& router) {
    router.add(Service::Game, "POST", "/api/game/start",
               [this](const ApiRequest& r) { return round(r, Round::Start); });
    router.add(Service::Game, "POST", "/api/game/finished",
               [this](const ApiRequest& r) { return round(r, Round::Finished); });
    router.add(Service::Game, "POST", "/api/game/doubles", [this](const ApiRequest& r) { return doubles(r); });
}

// A second call for the same code replaces both of its handlers. runRound reads this map without a
// lock, so registration belongs before the first request is served.
void GameService::setHandlers(std::string gameCode, GameHandlers handlers) {
    m_handlers[std::move(gameCode)] = std::move(handlers);
}

// No row yet for this day means no plays. As the day is part of the key, the count starts again at
// 0 on a new server day without any reset.
std::int64_t GameService::playsToday(const GameCall& call) {
    auto q = call.session.query("SELECT plays FROM game_plays WHERE account_id = ?1 AND game_code = ?2 AND day = ?3");
    q.bind(1, call.account.id).bind(2, call.gameCode).bind(3, call.day);
    return q.step() ? q.int64(0) : 0;
}

// The first play of a day inserts a row with 1, and later ones add to it in the same statement. It
// checks no limit: a handler must compare playsToday with levelMax first.
void GameService::recordPlay(const GameCall& call) {
    auto q = call.session.query(
        "INSERT INTO game_plays (account_id, game_code, day, plays) VALUES (?1, ?2, ?3, 1) "
        "ON CONFLICT (account_id, game_code, day) DO UPDATE SET plays = plays + 1");
    q.bind(1, call.account.id).bind(2, call.gameCode).bind(3, call.day);
    q.run();
}

Json GameService::adsJson(const GameAds& ads, std::int64_t currentLevel) {
    Json j;
    j["levelMax"] = ads.levelMax;
    j["levelMaxPerRound"] = ads.levelMaxPerRound;
    j["currentLevel"] = currentLevel;
    j["video"] = ads.video;
    j["interstitial"] = ads.interstitial;
    j["countdown"] = ads.countdown;
    j["lockInterval"] = ads.lockInterval;
    return j;
}

// Reads the balance at the moment of the call, so a handler must call it after grantAward for the
// reply to include the new credit.
Json GameService::userCoinJson(const GameCall& call, std::string_view sysCode) {
    const Balance b = CoinService::balance(call.session, call.account.id, sysCode);
    Json j;
    j["sysCode"] = std::string(sysCode);
    j["prdId"] = call.request.caller.prdId;
    j["deviceId"] = call.request.caller.deviceId;
    j["coin"] = amountJson(b.coin);
    j["totalAdd"] = amountJson(b.totalAdd);
    return j;
}

Json GameService::awardJson(const GameAward& award) {
    Json j;
    j["id"] = award.id;
    j["sysCode"] = award.sysCode;
    j["sysName"] = award.sysName;
    j["sysIcon"] = award.sysIcon;
    j["coinCode"] = award.coinCode;
    j["coinRuleName"] = award.coinRuleName;
    j["amount"] = amountJson(award.amount);
    j["doubles"] = award.doubles;
    return j;
}

// Credits first and stores the grant second. A failed credit returns before the row is written,
// and the caller must pass that error on so that the transaction, with the play already counted in
// it, is undone.
Result<Json> GameService::grantAward(const GameCall& call, const GameAward& award) {
    // An award of 0 changes no balance but is still stored below, and so becomes the last award
    // that a doubling looks at.
    if (award.amount > 0) {
        auto credited = CoinService::change(call.session, call.account.id, award.sysCode, award.coinCode, call.gameCode,
                                            award.amount, call.request.nowMs);
        if (!credited) return credited.error();
    }
    // The stored text is the same record the client gets, which lets doubles answer with the
    // award's names and icon even if the settings have changed since.
    Json record = awardJson(award);
    auto q = call.session.query(
        "INSERT INTO game_awards (account_id, game_code, award, sys_code, amount, doubles, created_ms) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    q.bind(1, call.account.id)
        .bind(2, call.gameCode)
        .bind(3, record.dump())
        .bind(4, award.sysCode)
        .bind(5, award.amount)
        .bind(6, static_cast<std::int64_t>(award.doubles))
        .bind(7, call.request.nowMs);
    q.run();
    return record;
}

Result<Json> GameService::defaultStart(GameCall& call) {
    Json data;
    data["award"] = nullptr;
    data["userCoin"] = nullptr;
    data["ads"] = adsJson(call.game.ads, playsToday(call));
    return data;
}

// The count is read before the play is recorded, hence the plays + 1 in the reply. With levelMax 3
// and 2 plays used, the round is accepted and answers currentLevel 3; the next one finds 3 and is
// refused. A levelMax of 0 refuses each round.
Result<Json> GameService::defaultFinished(GameCall& call) {
    const std::int64_t plays = playsToday(call);
    if (plays >= call.game.ads.levelMax) return fail(codes::kRefused, "no plays left today");
    recordPlay(call);
    Json data;
    data["award"] = nullptr;
    data["userCoin"] = nullptr;
    if (call.game.award) {
        auto award = grantAward(call, *call.game.award);
        if (!award) return award.error();
        data["award"] = std::move(award).value();
        data["userCoin"] = userCoinJson(call, call.game.award->sysCode);
    }
    data["ads"] = adsJson(call.game.ads, plays + 1);
    return data;
}

ApiReply GameService::round(const ApiRequest& request, Round which) {
    auto gameCode = requireText(request.data(), "gameCode");
    if (!gameCode) return ApiReply::failure(gameCode.error());
    return runRound(request, *gameCode, which);
}

ApiReply GameService::runRound(const ApiRequest& request, std::string_view gameCode, Round which) {
    // An owned string, because GameCall keeps a reference to a std::string and the lookups take
    // one.
    const std::string code(gameCode);
    const GameSettings* game = request.settings->game(code);
    // Only the first 64 bytes of the code are echoed, so a huge one does not come back in the
    // reply.
    if (!game) return ApiReply::failure(fail(codes::kNotFound, "unknown game code \"" + code.substr(0, 64) + "\""));
    Store::Session session = m_store.session();
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());

    GameHandler handler = which == Round::Start ? &GameService::defaultStart : &GameService::defaultFinished;
    if (auto own = m_handlers.find(code); own != m_handlers.end()) {
        // Either handler of a code may be left empty; the default then serves that half of the
        // round.
        const GameHandler& h = which == Round::Start ? own->second.start : own->second.finished;
        if (h) handler = h;
    }
    Store::Transaction tx(session);
    // The call holds references to locals of this function, so a handler must not keep it after
    // returning.
    GameCall call{session, request, *account, code, *game, serverDay(request.nowMs)};
    auto data = handler(call);
    // Returning without the commit drops whatever the handler wrote before it refused.
    if (!data) return ApiReply::failure(data.error());
    tx.commit();
    return ApiReply::success(std::move(data).value());
}

ApiReply GameService::doubles(const ApiRequest& request) {
    auto gameCode = requireText(request.data(), "gameCode");
    if (!gameCode) return ApiReply::failure(gameCode.error());
    if (!request.settings->game(*gameCode))
        return ApiReply::failure(fail(codes::kNotFound, "unknown game code \"" + gameCode->substr(0, 64) + "\""));
    Store::Session session = m_store.session();
    auto account = AccountService::require(session, request.caller.deviceId);
    if (!account) return ApiReply::failure(account.error());

    Store::Transaction tx(session);
    std::int64_t id = 0, amount = 0;
    std::string sysCode;
    Json award;
    {
        // The query lives in its own block, so it is finished before the credit and the update
        // run; what they need is copied out first.
        auto last = session.query(
            "SELECT id, award, sys_code, amount, doubles FROM game_awards WHERE account_id = ?1 AND game_code = ?2 "
            "ORDER BY id DESC LIMIT 1");
        last.bind(1, account->id).bind(2, *gameCode);
        // Only the newest row counts: if it is used up or was not doublable, the request is
        // refused even when an older award still has doubles 1.
        if (!last.step() || last.int64(4) != 1) return ApiReply::failure(fail(codes::kRefused, kAlreadyDoubled));
        id = last.int64(0);
        award = Json::parse(last.text(1), nullptr, false);
        sysCode = last.text(2);
        amount = last.int64(3);
    }
    // A stored record that cannot be parsed costs the reply its names and icon but not the credit,
    // which uses the sys_code and amount columns.
    if (award.is_discarded() || !award.is_object()) award = Json::object();

    if (amount > 0) {
        auto credited =
            CoinService::change(session, account->id, sysCode, kDoubleCoinCode, *gameCode, amount, request.nowMs);
        if (!credited) return ApiReply::failure(credited.error());
    }
    // Marked in the same transaction as the credit, so an award can be neither paid twice nor used
    // up without payment.
    auto done = session.query("UPDATE game_awards SET doubles = 0 WHERE id = ?1");
    done.bind(1, id);
    done.run();
    GameCall call{session, request, *account, *gameCode, *request.settings->game(*gameCode), serverDay(request.nowMs)};
    // The amount is what this call added, not the sum: doubling an award of 500 units answers
    // those 500 again, while userCoin shows the balance after both credits.
    award["amount"] = amountJson(amount);
    award["doubles"] = 0;
    Json data;
    data["award"] = std::move(award);
    data["userCoin"] = userCoinJson(call, sysCode);
    tx.commit();
    return ApiReply::success(std::move(data));
}

}  // namespace backend
