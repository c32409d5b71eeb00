// SPDX-License-Identifier: MIT
// Game service: the achievement boxes.
//
//   POST /api/game/achievement/start     (no body)  the score steps and the boxes claimed
//   POST /api/game/achievement/finished  (no body)  claims the next box
//
// The settings' "games.Achievement" holds the score steps (`scores`), the
// award of each box (`awards`, one per step) and the ad gate, whose `levelMax`
// is the most boxes an account may ever claim. The boxes go round: the next
// box is (claimed mod steps) + 1, and `ads.currentLevel` of both replies is
// the number claimed so far. A claim credits that box's award (kept in
// `game_awards`, so "/api/game/doubles" with the code "Achievement" doubles
// it like any other game's award); one beyond `levelMax` is refused with
// code 1. The server does not know the player's score: the client claims a box
// when it has reached its step.
//
// Both are the code's handlers in the game service's table, so "/api/game/start"
// and "/finished" with {"gameCode": "Achievement"} answer the same.
#pragma once

#include <nlohmann/json.hpp>

#include "backend/api.h"
#include "backend/games.h"

namespace backend {

class AchievementService {
public:
    static constexpr const char* kStartPath = "/api/game/achievement/start";
    static constexpr const char* kFinishedPath = "/api/game/achievement/finished";

    explicit AchievementService(GameService& games);

    void registerRoutes(Router& router);

    static Result<nlohmann::ordered_json> start(GameCall& call);
    static Result<nlohmann::ordered_json> finished(GameCall& call);

private:
    GameService& m_games;
};

}  // namespace backend
