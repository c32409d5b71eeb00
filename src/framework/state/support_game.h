// SPDX-License-Identifier: MIT
// One supported outside game: a row of the supported-game list and an element of
// the player's saved choice ("userChooseGame", a JSON array of these records).
//
// Reading is tolerant of missing members (they keep their defaults); a member of
// the wrong type throws json_fields::JsonFieldError, which the caller handles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace catmerge {

struct SupportGame {
    std::string gameName;
    std::int32_t gameId = 0;
    std::string gameIcon;
    std::string moneyIcon;
    std::string tabIcon;
    std::string gameCover;
    // Decimal item type of the game's currency.
    std::string type;

    bool operator==(const SupportGame&) const = default;
};

void to_json(nlohmann::ordered_json& j, const SupportGame& g);
void from_json(const nlohmann::ordered_json& j, SupportGame& g);

// The saved choice as JSON text, members in declaration order.
std::string supportGamesToJson(const std::vector<SupportGame>& games);
// Throws nlohmann::json::exception when `text` is not a JSON array,
// json_fields::JsonFieldError when an entry is no record.
std::vector<SupportGame> supportGamesFromJson(const std::string& text);

}  // namespace catmerge
