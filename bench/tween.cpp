// SPDX-License-Identifier: MIT
// Cost of one engine frame with N running tweens: endless yoyo moves of N objects,
// a quarter of them inside sequences. The tween stage must stay linear in N and
// make no allocation per frame.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/tween.h"

namespace {

void BM_TweenFrame(benchmark::State& state) {
    engine::Log::setEcho(false);
    const int n = static_cast<int>(state.range(0));
    engine::Engine eng;
    engine::GameObject* root = eng.createObject("root");
    for (int i = 0; i < n; ++i) {
        engine::Transform& tr = eng.createObject("t", root)->transform();
        const float duration = 0.5f + static_cast<float>(i % 7) * 0.1f;
        if (i % 4 == 0) {
            engine::tween::Sequence s = engine::tween::sequence();
            s.append(engine::tween::localMove(tr, {1, 0, 0}, duration))
                .append(engine::tween::scale(tr, 2.0f, duration))
                .appendCallback([] {});
            s.setLoops(engine::tween::kEndless, engine::tween::LoopType::Yoyo);
        } else {
            engine::tween::localMove(tr, {1, 2, 3}, duration)
                .setEase(engine::tween::Ease::OutBack)
                .setLoops(engine::tween::kEndless, engine::tween::LoopType::Yoyo);
        }
    }
    eng.runFrames(2);
    const float dt = 1.0f / 60.0f;
    for (auto _ : state) eng.tick(dt);
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_TweenFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Repetitions(5);
