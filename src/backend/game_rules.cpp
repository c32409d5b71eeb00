// SPDX-License-Identifier: MIT
#include "backend/game_rules.h"

#include <optional>
#include <string>
#include <vector>

#include "backend/accounts.h"
#include "backend/amount.h"
#include "backend/signing.h"

namespace backend {
namespace {

using Json = nlohmann::ordered_json;

// The CHECK on signed_days in createSchema() repeats this number, so a longer cycle needs both
// changed.
constexpr std::int64_t kCycleDays = 7;

// Keeps the order of the settings, which matters for the sign-in: there an award's position is its
// day. The weights are left out of the reply.
Json awardList(const GameSettings& game) {
    Json list = Json::array();
    for (const WeightedAward& w : game.awards) list.push_back(GameService::awardJson(w.award));
    return list;
}

// The common data of a round with no award (yet).
Json roundData(const GameSettings& game, std::int64_t currentLevel) {
    // The two keys are set to null so that they are present in start replies as well; the finish
    // handlers overwrite them.
    Json data;
    data["award"] = nullptr;
    data["userCoin"] = nullptr;
    data["ads"] = GameService::adsJson(game.ads, currentLevel);
    return data;
}

// ---- the lucky wheel ----

Result<Json> wheelStart(GameCall& call) {
    Json data = roundData(call.game, GameService::playsToday(call));
    data["config"] = Json{{"awards", awardList(call.game)}};
    return data;
}

// Walks the weights, taking each off the pick until the pick falls inside one. With weights 5, 3
// and 2 the total is 10; a pick of 6 passes the first, becomes 1 and lands in the second. An entry
// of weight 0 is never drawn. The returned pointer refers into the given list.
const WeightedAward* drawByWeight(const std::vector<WeightedAward>& awards) {
    std::uint64_t total = 0;
    for (const WeightedAward& w : awards) total += static_cast<std::uint64_t>(w.weight);
    std::uint64_t pick = randomBelow(total);
    for (const WeightedAward& w : awards) {
        if (pick < static_cast<std::uint64_t>(w.weight)) return &w;
        pick -= static_cast<std::uint64_t>(w.weight);
    }
    return nullptr;
}

// The play count is read before recordPlay(), so the reply uses plays + 1. With a levelMax of 5, a
// player at 4 may spin and sees 5, while one at 5 is refused before anything is written.
Result<Json> wheelFinished(GameCall& call) {
    const std::int64_t plays = GameService::playsToday(call);
    if (plays >= call.game.ads.levelMax) return fail(codes::kRefused, "no plays left today");
    // Drawing before the play is recorded means a wheel that yields no sector does not use up a
    // play.
    const WeightedAward* drawn = drawByWeight(call.game.awards);
    if (!drawn) return fail(codes::kRefused, "the wheel has no sectors");
    GameService::recordPlay(call);
    auto award = GameService::grantAward(call, drawn->award);
    if (!award) return award.error();
    Json data = roundData(call.game, plays + 1);
    data["award"] = std::move(award).value();
    // Read after the award is granted, so that the answer can reflect it.
    data["userCoin"] = GameService::userCoinJson(call, drawn->award.sysCode);
    return data;
}

// ---- the seven-day sign-in ----

struct Progress {
    // Days signed in the current cycle, 0 to 7. It stays at 7 after the last day, until the next
    // sign-in starts over at 1.
    std::int64_t signedDays = 0;
    // Empty when the account has never signed in.
    std::optional<std::int64_t> lastDay;
};

Progress readProgress(Store::Session& session, std::int64_t accountId) {
    Progress p;
    auto q = session.query("SELECT signed_days, last_day FROM checkin_progress WHERE account_id = ?1");
    q.bind(1, accountId);
    if (q.step()) {
        p.signedDays = q.int64(0);
        p.lastDay = q.int64(1);
    }
    return p;
}

// Today's slot and whether it is signed, on server day `day`.
struct Today {
    // Counts from 0, so it serves directly as an index into the awards.
    std::int64_t currentDay = 0;
    bool checked = false;
};

// With 3 days signed, the slot is 2 and checked if the last one was today, otherwise 3 and open.
// Only equality with today is tested, so missed days do not reset the cycle.
Today todayOf(const Progress& p, std::int64_t day) {
    if (p.lastDay && *p.lastDay == day) return {p.signedDays - 1, true};
    // A cycle completed on an earlier day gives way to a new one.
    return {p.signedDays >= kCycleDays ? 0 : p.signedDays, false};
}

Json signConfig(const GameSettings& game, const Today& today) {
    Json config;
    config["currentDay"] = today.currentDay;
    config["checkedToday"] = today.checked ? 1 : 0;
    config["awards"] = awardList(game);
    return config;
}

// The level given to the ads is 0 or 1, as there is at most one sign-in a day.
Result<Json> checkinStart(GameCall& call) {
    const Today today = todayOf(readProgress(call.session, call.account.id), call.day);
    Json data = roundData(call.game, today.checked ? 1 : 0);
    data["config"] = signConfig(call.game, today);
    return data;
}

// Both refusals come before any write. The award, the progress row and the play are then written
// through the call's session, and the reply is built last.
Result<Json> checkinFinished(GameCall& call) {
    Today today = todayOf(readProgress(call.session, call.account.id), call.day);
    if (today.checked) return fail(codes::kRefused, "already signed in today");
    // A signed day has already returned, so the slot is 0 to 6 here and the cast cannot wrap. A
    // list with fewer than seven awards is caught by the next check.
    const std::size_t slot = static_cast<std::size_t>(today.currentDay);
    if (slot >= call.game.awards.size()) return fail(codes::kInternal, "no award for day " + std::to_string(slot + 1));
    const GameAward& award = call.game.awards[slot].award;
    auto granted = GameService::grantAward(call, award);
    if (!granted) return granted.error();
    // One row per account is overwritten each time. Slot 6 stores 7; the next sign-in on a later
    // day has slot 0 and stores 1, which begins the new cycle within the table's 0 to 7 limit.
    auto q = call.session.query(
        "INSERT INTO checkin_progress (account_id, signed_days, last_day) VALUES (?1, ?2, ?3) "
        "ON CONFLICT (account_id) DO UPDATE SET signed_days = excluded.signed_days, last_day = excluded.last_day");
    q.bind(1, call.account.id).bind(2, today.currentDay + 1).bind(3, call.day);
    q.run();
    GameService::recordPlay(call);
    // currentDay stays as it is: it is the slot just signed, the same value todayOf() would give
    // if the stored row were read again.
    today.checked = true;
    Json data = roundData(call.game, 1);
    data["award"] = std::move(granted).value();
    data["userCoin"] = GameService::userCoinJson(call, award.sysCode);
    data["config"] = signConfig(call.game, today);
    return data;
}

}  // namespace

void GameRules::createSchema(Store::Session& session) {
    session.exec(R"sql(
        CREATE TABLE IF NOT EXISTS checkin_progress (
            account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
            signed_days INTEGER NOT NULL CHECK (signed_days BETWEEN 0 AND 7),
            last_day INTEGER NOT NULL
        );
    )sql");
}

// The handlers are free functions that get everything through the call, so no object has to be
// kept alive for them.
void GameRules::registerWith(GameService& games) {
    games.setHandlers(std::string(kLuckyWheelGameCode), GameHandlers{wheelStart, wheelFinished});
    games.setHandlers(std::string(kCheckinGameCode), GameHandlers{checkinStart, checkinFinished});
}

// Reads only. An unknown device gives null, and awardLimit keeps the newest awards; SQLite takes a
// negative limit as no limit.
Json GameRules::describe(Store::Session& session, std::string_view deviceId, std::int64_t nowMs, int awardLimit) {
    auto account = AccountService::find(session, deviceId);
    if (!account) return nullptr;
    const std::int64_t day = serverDay(nowMs);
    Json out;
    out["day"] = day;
    // Starting from an object makes a day without plays come out as {} instead of null.
    Json plays = Json::object();
    {
        auto q = session.query("SELECT game_code, plays FROM game_plays WHERE account_id = ?1 AND day = ?2");
        q.bind(1, account->id).bind(2, day);
        while (q.step()) plays[q.text(0)] = q.int64(1);
    }
    out["plays"] = std::move(plays);
    const Progress progress = readProgress(session, account->id);
    if (progress.lastDay) {
        const Today today = todayOf(progress, day);
        // signedDays is the stored count while currentDay is worked out for today, so the day
        // after a full cycle shows 7 and 0 side by side.
        out["checkin"] = Json{{"signedDays", progress.signedDays},
                              {"lastDay", *progress.lastDay},
                              {"currentDay", today.currentDay},
                              {"checkedToday", today.checked ? 1 : 0}};
    } else {
        out["checkin"] = nullptr;
    }
    Json awards = Json::array();
    auto q = session.query(
        "SELECT game_code, award, amount, doubles, created_ms FROM game_awards WHERE account_id = ?1 "
        "ORDER BY id DESC LIMIT ?2");
    q.bind(1, account->id).bind(2, static_cast<std::int64_t>(awardLimit));
    while (q.step()) {
        // Parsing without exceptions lets a malformed award text give an empty id instead of
        // ending the whole listing.
        Json record = Json::parse(q.text(1), nullptr, false);
        Json row;
        row["gameCode"] = q.text(0);
        row["id"] = record.is_object() ? record.value("id", "") : "";
        row["amount"] = amountJson(q.int64(2));
        row["doubles"] = q.int64(3);
        row["timeMs"] = q.int64(4);
        awards.push_back(std::move(row));
    }
    out["awards"] = std::move(awards);
    return out;
}

}  // namespace backend
