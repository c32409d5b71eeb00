// SPDX-License-Identifier: MIT
#include "framework/state/support_game.h"

#include "common/json_fields.h"

namespace catmerge {

// Converts lists of game records to JSON text and back. The list functions use the single-record
// converters without naming them: nlohmann/json finds to_json and from_json by argument-dependent
// lookup in push_back and get, so both must stay in the struct's namespace with these signatures.
void to_json(nlohmann::ordered_json& j, const SupportGame& g) {
    j = nlohmann::ordered_json{
        {"gameName", g.gameName}, {"gameId", g.gameId},       {"gameIcon", g.gameIcon}, {"moneyIcon", g.moneyIcon},
        {"tabIcon", g.tabIcon},   {"gameCover", g.gameCover}, {"type", g.type}};
}

void from_json(const nlohmann::ordered_json& j, SupportGame& g) {
    // An entry such as 5 ends here, before a member is read.
    if (!j.is_object())
        throw nlohmann::ordered_json::type_error::create(
            302, "a supported game must be an object, not " + std::string(j.type_name()), &j);
    json_fields::read(j, "gameName", g.gameName);
    json_fields::read(j, "gameId", g.gameId);
    json_fields::read(j, "gameIcon", g.gameIcon);
    json_fields::read(j, "moneyIcon", g.moneyIcon);
    json_fields::read(j, "tabIcon", g.tabIcon);
    json_fields::read(j, "gameCover", g.gameCover);
    json_fields::read(j, "type", g.type);
}

std::string supportGamesToJson(const std::vector<SupportGame>& games) {
    // Made an array explicitly, so an empty list is written as "[]" and not as "null".
    nlohmann::ordered_json j = nlohmann::ordered_json::array();
    for (const auto& g : games) j.push_back(g);
    return j.dump();
}

std::vector<SupportGame> supportGamesFromJson(const std::string& text) {
    // Malformed text throws here, and so does the empty string.
    auto j = nlohmann::ordered_json::parse(text);
    if (!j.is_array())
        throw nlohmann::ordered_json::type_error::create(
            302, "expected a JSON array, not " + std::string(j.type_name()), &j);
    std::vector<SupportGame> out;
    out.reserve(j.size());
    // One bad entry throws out of the loop, so the caller never gets a partial list.
    for (const auto& e : j) out.push_back(e.get<SupportGame>());
    return out;
}

}  // namespace catmerge
