// SPDX-License-Identifier: MIT
// Runs frames of the installed engine and formats a balance with the game's rules.
#include <cstdio>
#include <string>

#include "engine/engine.h"
#include "framework/node/utils.h"

int main() {
    engine::Engine engine;
    engine.advance(1.0);
    const std::string coins = catmerge::Utils::FormatCatCoin(2500000);
    std::printf("frames %lld, coins %s\n", static_cast<long long>(engine.time().frameCount), coins.c_str());
    return engine.time().frameCount > 0 && !coins.empty() ? 0 : 1;
}
