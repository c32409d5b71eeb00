// SPDX-License-Identifier: MIT
#include "backend/game_config.h"

namespace backend {

void GameConfigService::registerRoutes(Router& router) {
    router.add(Service::Game, "POST", "/api/game/config", &GameConfigService::config);
}

ApiReply GameConfigService::config(const ApiRequest& request) {
    auto gameCode = requireText(request.data(), "gameCode");
    if (!gameCode) return ApiReply::failure(gameCode.error());
    const auto& texts = request.settings->gameConfigTexts;
    auto it = texts.find(*gameCode);
    if (it == texts.end()) {
        return ApiReply::failure(
            fail(codes::kNotFound, "no configuration for game code \"" + gameCode->substr(0, 64) + "\""));
    }
    return ApiReply::success({{"gameCode", *gameCode}, {"config", it->second}});
}

}  // namespace backend
