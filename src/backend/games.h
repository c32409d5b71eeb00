// SPDX-License-Identifier: MIT
// Game service: the rounds of the reward layer's activities.
//
//   POST /api/game/start     {"data": {"gameCode"}}  the activity's opening data
//   POST /api/game/finished  {"data": {"gameCode"}}  one round: counts a play and
//                                                    grants the award, if any
//   POST /api/game/doubles   {"data": {"gameCode"}}  credits the caller's last
//                                                    award of that code once more
//
// Every activity code is a member of the settings' "games" (an unknown code is
// refused with 404). What start and finished do is a per-code handler table:
// a code without handlers of its own gets the default, which answers the
// code's ad gate with the day's play count and, on finished, counts a play
// (refused beyond `levelMax` plays a day) and grants the code's configured
// award. A code with rules of its own (a wheel drawing by weight, a sign-in
// cycle) registers its handlers with setHandlers and builds on the shared
// steps below, all inside the request's one transaction.
//
// Plays are counted per account, code and server day (the UTC day of the
// server clock) in `game_plays`; every grant is kept in `game_awards`, which is
// what a doubling reads: only the last award of the code, only while its
// `doubles` is 1, and only once (its `doubles` becomes 0). Anything else is
// refused with code 1 and the message "202104", which the client knows as
// "already doubled".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "backend/accounts.h"
#include "backend/api.h"
#include "backend/store.h"

namespace backend {

// The server day of a time: whole UTC days since 1970-01-01.
std::int64_t serverDay(std::int64_t unixMs);

// One request of one activity code, inside the service's transaction.
struct GameCall {
    Store::Session& session;
    const ApiRequest& request;
    const Account& account;
    const std::string& gameCode;
    const GameSettings& game;
    std::int64_t day = 0;
};

// A handler answers the reply's data, or a refusal (which rolls everything back).
using GameHandler = std::function<Result<nlohmann::ordered_json>(GameCall&)>;

struct GameHandlers {
    GameHandler start;
    GameHandler finished;
};

class GameService {
public:
    static constexpr const char* kAlreadyDoubled = "202104";

    explicit GameService(Store& store);

    static void createSchema(Store::Session& session);
    void registerRoutes(Router& router);

    // The handlers of a code with rules of its own; the default serves the others.
    void setHandlers(std::string gameCode, GameHandlers handlers);

    enum class Round { Start, Finished };
    // One round of `gameCode` (a member of the settings' "games", else 404) by
    // its handler, for routes that name their code in the path, not the body.
    ApiReply runRound(const ApiRequest& request, std::string_view gameCode, Round which);

    // ---- shared steps of the handlers ----
    static std::int64_t playsToday(const GameCall& call);
    static void recordPlay(const GameCall& call);
    // The ad gate record with `currentLevel` plays used.
    static nlohmann::ordered_json adsJson(const GameAds& ads, std::int64_t currentLevel);
    // The balance record of one coin kind ({"sysCode", "prdId", "deviceId", "coin", "totalAdd"}).
    static nlohmann::ordered_json userCoinJson(const GameCall& call, std::string_view sysCode);
    // Credits `award`, keeps it for a later doubling and answers its award
    // record; the caller adds "userCoin" (userCoinJson of its sysCode).
    static Result<nlohmann::ordered_json> grantAward(const GameCall& call, const GameAward& award);
    static nlohmann::ordered_json awardJson(const GameAward& award);

    // The default handlers.
    static Result<nlohmann::ordered_json> defaultStart(GameCall& call);
    static Result<nlohmann::ordered_json> defaultFinished(GameCall& call);

private:
    ApiReply round(const ApiRequest& request, Round which);
    ApiReply doubles(const ApiRequest& request);

    Store& m_store;
    std::unordered_map<std::string, GameHandlers> m_handlers;
};

}  // namespace backend
