// SPDX-License-Identifier: MIT
// The design tables and the reward rolls on the shipped tables.
//
// LoadDesignTables reads and parses all seven tables from disk, as start-up
// does (the budget is well under 20 ms together with the state store).
// ConvertCardPresent is the main screen's card reward: the constant
// "gameDebris" item converted into card fragments (budget: under 5 us).
// Build in Release for numbers that mean anything.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "engine/log.h"
#include "engine/resources.h"
#include "framework/app/config_mgr.h"
#include "framework/node/utils.h"
#include "framework/state/reward_rolls.h"

namespace {

using namespace catmerge;

void LoadDesignTables(benchmark::State& state) {
    engine::Log::setEcho(false);
    engine::Resources res(engine::Resources::defaultRoot());
    for (auto _ : state) {
        DesignTables tables;
        engine::Status st = tables.loadAll(res);
        if (!st) {
            state.SkipWithError(st.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(tables.m_weightmeta.size());
    }
}
BENCHMARK(LoadDesignTables)->Unit(benchmark::kMillisecond);

void ConvertCardPresent(benchmark::State& state) {
    engine::Log::setEcho(false);
    engine::Resources res(engine::Resources::defaultRoot());
    DesignTables tables;
    if (engine::Status st = tables.loadAll(res); !st) {
        state.SkipWithError(st.error().c_str());
        return;
    }
    // A player some way into the game: a handful of fragments of a few types.
    std::map<int, float> balances{{ItemType::GOLD, 1500}, {ItemType::MONEY, 12}};
    for (int t = ItemType::PUZZLE_1; t <= ItemType::PUZZLE_74; t += 7) balances[t] = 6;
    RewardRolls rolls(tables, [&](int type) {
        auto it = balances.find(type);
        return it == balances.end() ? 0.0f : it->second;
    });
    Utils::SetSeed(1);
    const Item present{ItemType::PUZZLE_CARD, "", tables.getConstValueById("gameDebris")->value, 0};
    for (auto _ : state) benchmark::DoNotOptimize(rolls.convertRandomItemToConfirmItem(present));
}
BENCHMARK(ConvertCardPresent)->Unit(benchmark::kMicrosecond);

void RollRate(benchmark::State& state) {
    engine::Resources res(engine::Resources::defaultRoot());
    DesignTables tables;
    if (engine::Status st = tables.loadAll(res); !st) {
        state.SkipWithError(st.error().c_str());
        return;
    }
    RewardRolls rolls(tables, [](int) { return 50000.0f; });
    Utils::SetSeed(1);
    for (auto _ : state) benchmark::DoNotOptimize(rolls.calcRate(ItemType::GOLD, "s700001"));
}
BENCHMARK(RollRate)->Unit(benchmark::kMicrosecond);

}  // namespace
