// SPDX-License-Identifier: MIT
// The game framework's hot paths: one bus push heard by N active listeners (the
// budget is 5 us for 100), and one pass of N pending named timers.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/log.h"
#include "framework/node/delay_timers.h"
#include "framework/node/event_mgr.h"
#include "framework/node/gnode.h"

namespace {

using catmerge::EventType;

void BM_BusPush(benchmark::State& state) {
    engine::Log::setEcho(false);
    const int n = static_cast<int>(state.range(0));
    engine::Engine eng;
    auto* bus = eng.createObject("bus")->AddComponent<catmerge::EventMgr>();
    int heard = 0;
    for (int i = 0; i < n; ++i) {
        auto* node = eng.createObject("node")->AddComponent<catmerge::GNode>();
        bus->registEvent(EventType::EV_GOLD_CHANGE, node, catmerge::CallBack2([&heard](const std::any&) { ++heard; }));
    }
    const std::any payload = 42;
    for (auto _ : state) bus->pushEvent(EventType::EV_GOLD_CHANGE, payload);
    benchmark::DoNotOptimize(heard);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BusPush)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);

void BM_TimerPass(benchmark::State& state) {
    engine::Log::setEcho(false);
    const int n = static_cast<int>(state.range(0));
    engine::Engine eng;
    int fired = 0;
    // Endless timers of one second, spread so that about n/60 fall due per frame.
    for (int i = 0; i < n; ++i)
        catmerge::GNode::doDelayCallBackRepeat(
            1.0f + static_cast<float>(i) / static_cast<float>(n), 1.0f, [&fired](const std::any&) { ++fired; },
            "default");
    const float dt = 1.0f / 60.0f;
    for (auto _ : state) eng.tick(dt);
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TimerPass)->Arg(100)->Arg(1000);

}  // namespace
