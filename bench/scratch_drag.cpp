// SPDX-License-Identifier: MIT
// The scratch card's cover under a finger: the shipped template opened through
// the view registry (400 x 300 texels, brush 50), then drag steps of 130 px
// across the cover, each a curve of 10 segments: 12 brush checks of about
// 7,850 texels each. Each iteration is one drag step (the cover's OnDrag, as
// the event system calls it). Every 40 steps the cover is laid out afresh
// outside the timing, so the steps clear opaque texels rather than pass over
// cleared ones. A step must stay under 0.3 ms (median); the progress check,
// which repeats every 0.2 s, must be a division that scans nothing. Build in
// Release.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/engine.h"
#include "engine/ugui/rect_transform.h"
#include "reward/games/erase_mask.h"
#include "reward/games/scratch_card.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward_stage.h"

namespace {

using bench::kFrame;
constexpr float kStep = 130;
constexpr int kStepsPerCard = 40;

// Runs `body(mask, centre)` on the current card's cover of a freshly opened view.
template <class Body>
void withCover(benchmark::State& state, Body body) {
    bench::RewardStage stage;
    engine::Engine& eng = stage.engine();
    auto& views = stage.views();
    views.ShowView(catmerge::SceneType::ScratchCard, nullptr);
    eng.tick(kFrame);
    eng.tick(1);  // the panel's pop-in is over
    engine::GameObject* object = views.GetView(catmerge::SceneType::ScratchCard);
    auto* view = object ? object->GetComponent<catmerge::QZScratcherView>() : nullptr;
    catmerge::EraseMask* mask = view && view->currentCard ? view->currentCard->scratchers.get() : nullptr;
    auto* rect = mask ? mask->GetComponent<engine::ugui::RectTransform>() : nullptr;
    if (!rect || mask->mWidth != 400 || mask->mHeight != 300) {
        state.SkipWithError("the scratch card did not open with its 400 x 300 cover");
    } else {
        const engine::Rect r = rect->screenRect();
        body(*mask, engine::Vec2{r.x + r.width / 2, r.y + r.height / 2});
    }
}

void BM_ScratchDragStep(benchmark::State& state) {
    withCover(state, [&state](catmerge::EraseMask& mask, engine::Vec2 centre) {
        const auto picture = mask.tex;
        engine::ugui::PointerEventData data;
        auto press = [&] {
            mask.EraseInit(picture);
            mask.SetLock(false);
            data.position = {centre.x - kStep, centre.y};
            mask.OnPointerDown(data);
            mask.OnDrag(data);  // the first drag of a press only takes its point
        };
        press();
        int steps = 0;
        float direction = 1;
        double points = 0;
        for (auto _ : state) {
            data.position.x += direction * kStep;
            mask.OnDrag(data);
            points += mask.lastCurvePoints;
            direction = -direction;
            if (++steps % kStepsPerCard == 0) {
                state.PauseTiming();
                press();
                state.ResumeTiming();
            }
        }
        state.counters["curvePoints"] = points / static_cast<double>(steps);
        state.counters["cleared"] = mask.colorA;
    });
}
BENCHMARK(BM_ScratchDragStep)->Unit(benchmark::kMicrosecond);

void BM_ScratchProgressCheck(benchmark::State& state) {
    withCover(state, [&state](catmerge::EraseMask& mask, engine::Vec2 centre) {
        mask.SetLock(false);
        engine::ugui::PointerEventData data;
        data.position = centre;
        mask.OnPointerDown(data);
        for (auto _ : state) {
            mask.getTransparentPercent();
            benchmark::DoNotOptimize(mask.curFate);
        }
        state.counters["percent"] = mask.curFate;
    });
}
BENCHMARK(BM_ScratchProgressCheck)->Unit(benchmark::kNanosecond);

}  // namespace
