// SPDX-License-Identifier: MIT
// Game service: the configurations served by game code ("/api/game/config").
//
// Each game code of the settings' "gameConfigs" maps to a JSON value; the reply's
// data.config is that value as JSON text, which is how the client reads it (it
// parses the text a second time). "client_json" is the client configuration with
// its banner source and partner placements.
#pragma once

#include "backend/api.h"

namespace backend {

class GameConfigService {
public:
    void registerRoutes(Router& router);
    static ApiReply config(const ApiRequest& request);
};

}  // namespace backend
