// SPDX-License-Identifier: MIT
// The activity codes of the game rounds that have rules of their own, built on
// the game service's shared steps (games.h) inside its one transaction.
//
//   LuckyWheel  the prize wheel. start lists the sectors (the settings'
//               `awards`, sector 0 first) with the ad gate; finished refuses
//               once the day's plays reach `levelMax`, draws one sector by
//               weight from the system's random source, credits its award
//               (kept for a doubling) and counts the play. A wheel without
//               sectors answers an empty list and refuses every spin.
//   Checkin     the seven-day sign-in. `checkin_progress` keeps, per account,
//               the days signed in the current cycle and the server day of the
//               last claim. start answers `currentDay` (the days signed before
//               today: today's slot) and `checkedToday`; finished refuses a
//               second claim on one server day, grants the award of today's
//               slot and moves the progress on. Days left out in between do not
//               break the cycle; once day 7 is signed, the next server day
//               starts a new cycle at day 1.
//
// Both answer `config` beside the common data: {"awards": [AWARD...]} for the
// wheel, {"currentDay", "checkedToday", "awards"} for the sign-in. The weights
// stay on the server.
#pragma once

#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "backend/games.h"
#include "backend/store.h"

namespace backend {

class GameRules {
public:
    static void createSchema(Store::Session& session);
    static void registerWith(GameService& games);

    // For the host: the device's plays of the server day by code, its sign-in
    // progress and its latest awards (newest first); null without an account.
    static nlohmann::ordered_json describe(Store::Session& session, std::string_view deviceId, std::int64_t nowMs,
                                           int awardLimit = 10);
};

}  // namespace backend
