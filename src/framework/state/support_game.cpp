// SPDX-License-Identifier: MIT
#include "framework/state/support_game.h"

namespace catmerge {

namespace {
template <class T>
void readMember(const nlohmann::ordered_json& j, const char* name, T& out) {
    auto it = j.find(name);
    if (it != j.end() && !it->is_null()) out = it->template get<T>();
}
}  // namespace

void to_json(nlohmann::ordered_json& j, const SupportGame& g) {
    j = nlohmann::ordered_json{
        {"gameName", g.gameName}, {"gameId", g.gameId},       {"gameIcon", g.gameIcon}, {"moneyIcon", g.moneyIcon},
        {"tabIcon", g.tabIcon},   {"gameCover", g.gameCover}, {"type", g.type}};
}

void from_json(const nlohmann::ordered_json& j, SupportGame& g) {
    if (!j.is_object())
        throw nlohmann::ordered_json::type_error::create(
            302, "a supported game must be an object, not " + std::string(j.type_name()), &j);
    readMember(j, "gameName", g.gameName);
    readMember(j, "gameId", g.gameId);
    readMember(j, "gameIcon", g.gameIcon);
    readMember(j, "moneyIcon", g.moneyIcon);
    readMember(j, "tabIcon", g.tabIcon);
    readMember(j, "gameCover", g.gameCover);
    readMember(j, "type", g.type);
}

std::string supportGamesToJson(const std::vector<SupportGame>& games) {
    nlohmann::ordered_json j = nlohmann::ordered_json::array();
    for (const auto& g : games) j.push_back(g);
    return j.dump();
}

std::vector<SupportGame> supportGamesFromJson(const std::string& text) {
    auto j = nlohmann::ordered_json::parse(text);
    if (!j.is_array())
        throw nlohmann::ordered_json::type_error::create(
            302, "expected a JSON array, not " + std::string(j.type_name()), &j);
    std::vector<SupportGame> out;
    out.reserve(j.size());
    for (const auto& e : j) out.push_back(e.get<SupportGame>());
    return out;
}

}  // namespace catmerge
