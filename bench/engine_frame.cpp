// SPDX-License-Identifier: MIT
// Cost of one engine frame with N active updating components and N pending named
// calls (repeating once a second, phases spread so that about N/60 fall due in
// each 1/60 s frame) and N running tweens (endless yoyo moves of the components'
// transforms). The frame must stay linear in N.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/tween.h"

namespace {

class Ticker : public engine::Component {
public:
    Ticker() {
        exposeMethod("pulse", [this] { ++pulses; });
    }
    void Update() override { acc += engine().time().deltaTime; }
    float acc = 0;
    int pulses = 0;
};

void BM_EngineFrame(benchmark::State& state) {
    engine::Log::setEcho(false);
    const int n = static_cast<int>(state.range(0));
    engine::Engine eng;
    engine::GameObject* root = eng.createObject("root");
    for (int i = 0; i < n; ++i) {
        auto* t = eng.createObject("t", root)->AddComponent<Ticker>();
        t->InvokeRepeating("pulse", 1.0f + static_cast<float>(i) / static_cast<float>(n), 1.0f);
        engine::tween::move(t->transform(), {1, 2, 0}, 1.0f).setLoops(-1, engine::tween::LoopType::Yoyo);
    }
    eng.runFrames(2);  // everything started
    const float dt = 1.0f / 60.0f;
    for (auto _ : state) eng.tick(dt);
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_EngineFrame)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
