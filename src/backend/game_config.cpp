// SPDX-License-Identifier: MIT
#include "backend/game_config.h"

#include <string_view>
#include <utility>

#include "backend/lucky_draw.h"

namespace backend {
namespace {

// Codes whose configuration a campaign's service builds from its own settings.
using CampaignConfig = Result<nlohmann::ordered_json> (*)(const ApiRequest&);
// config() searches this table before the settings' texts, so a text stored under one of these
// codes is not served. A new campaign needs only another code and builder pair here.
constexpr std::pair<std::string_view, CampaignConfig> kCampaignConfigs[] = {
    {kLuckyDrawGameCode, &LuckyDrawService::campaignConfig},
};

}  // namespace

void GameConfigService::registerRoutes(Router& router) {
    // The handler is a static method, so the route holds no pointer to this object.
    router.add(Service::Game, "POST", "/api/game/config", &GameConfigService::config);
}

// A failing builder's error is returned as it is, without falling back to the settings' texts.
ApiReply GameConfigService::config(const ApiRequest& request) {
    auto gameCode = requireText(request.data(), "gameCode");
    if (!gameCode) return ApiReply::failure(gameCode.error());
    for (const auto& [code, build] : kCampaignConfigs) {
        if (*gameCode != code) continue;
        auto data = build(request);
        if (!data) return ApiReply::failure(data.error());
        return ApiReply::success(std::move(data).value());
    }
    const auto& texts = request.settings->gameConfigTexts;
    auto it = texts.find(*gameCode);
    if (it == texts.end()) {
        // Cutting the code to 64 characters bounds how much of the caller's input the message
        // echoes; shorter codes appear whole.
        return ApiReply::failure(
            fail(codes::kNotFound, "no configuration for game code \"" + gameCode->substr(0, 64) + "\""));
    }
    return ApiReply::success({{"gameCode", *gameCode}, {"config", it->second}});
}

}  // namespace backend
