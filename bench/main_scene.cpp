// SPDX-License-Identifier: MIT
// One frame of the main screen in play: the whole app as `catmerge run` builds
// it (embedded back end, shell, start-up screen, login), then the scene "Main"
// for a player past the tutorial, with a full board of 16 cats of 16 different
// levels (so auto-merge looks for a pair every time and never finds one), both
// skills running and the generator turning (with no free seat it finishes its
// turn and waits). Each iteration is one frame of 1/60 s on the virtual clock.
// Budget: a median under 20 µs. Build in Release for numbers that mean anything.
//
// BM_MainSceneFrameWithView/N is the same frame with reward view N open (0
// Loading, 1 Toast, 2 AdLoad, 3 Empty, 4 RateView) and BM_MainSceneFrameWithAllViews
// with all five; the views are opened through the registry as the game opens
// them, and settle for a second before the frames are timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/host.h"
#include "app/session.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "framework/state/data_presenter.h"
#include "game/board/cat_generator.h"
#include "game/board/game_module.h"
#include "game/guide/guide.h"
#include "game/main/main_scene.h"
#include "reward/view/sdk_ui_manager.h"
#include "support/temp_dir.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kSeats = 16;
constexpr int kSkillSeconds = 36000;

// Runs frames until `done` holds; false after `limitSeconds` of virtual time.
template <class Done>
bool runUntil(engine::Engine& eng, Done done, float limitSeconds) {
    for (float t = 0; t < limitSeconds; t += kFrame) {
        if (done()) return true;
        eng.tick(kFrame);
    }
    return done();
}

// The main screen in play, or a message saying what is missing.
std::string setUpMainScene(app::Session& session) {
    engine::Engine& eng = session.app().engine();
    if (!runUntil(
            eng, [] { return catmerge::MainScene::current() != nullptr; }, 30))
        return "the scene \"Main\" did not start within 30 s";
    eng.runFrames(60);  // inited of every node, the board bound to its panel
    catmerge::MainScene* scene = catmerge::MainScene::current();
    catmerge::GameModule* board = scene ? scene->_gameModule.get() : nullptr;
    if (board == nullptr || board->cellCount() == 0) return "the main screen has no board";

    for (int guard = 0; board->cellCount() < kSeats && guard < kSeats; ++guard) {
        board->AddSeats();
        eng.runFrames(2);
    }
    if (board->cellCount() < kSeats) return "the board grew to " + std::to_string(board->cellCount()) + " seats only";
    // Distinct levels: nothing on the board can merge.
    int level = 1;
    for (catmerge::Seat* seat : board->AllSeats()) {
        catmerge::SeatData data = seat->Data();
        data.catId = level++;
        seat->SetData(data);
    }
    eng.runFrames(2);
    if (!board->isCatSeatFull()) return "the board is not full after placing 16 cats";

    catmerge::DataPresenter* store = catmerge::GNode::dataPresenter();
    if (store == nullptr) return "no state store";
    store->SetDoubleCoinTime(kSkillSeconds);
    store->SetAutoConbineTime(kSkillSeconds);
    scene->StartCounter(false, -1);
    eng.runFrames(120);
    if (!scene->IsInvoking("CounterForDoubleSkill") || !scene->IsInvoking("CounterForAutoConbineSkill"))
        return "the skills did not start";
    if (board->generator() == nullptr) return "the board has no cat generator";
    return {};
}

// The app of a `catmerge run` on a fresh data folder, with the main screen set
// up as above; `error` says what is missing when it could not be.
class MainSceneRun {
public:
    MainSceneRun() : m_dir("catmerge-bench-main") {
        engine::Log::setEcho(false);
        app::HostOptions options;
        m_config = app::makeAppConfig(options, m_dir.path(), false);
        std::ostringstream err;
        if (!app::startPlatform(m_config, options, m_dir.path(), err, "bench_main_scene")) {
            error = err.str();
            return;
        }
        m_session = std::make_unique<app::Session>(m_config);
        // A player past the tutorial: its overlay would hold the main screen.
        m_session->app().prefs().SetInt("guideStep", 3);
        m_session->app().engine().runFrames(1);
        m_session->restart();
        error = setUpMainScene(*m_session);
    }
    ~MainSceneRun() {
        m_session.reset();
        m_config.platform.reset();  // the back end goes before its data folder
    }

    engine::Engine& engine() { return m_session->app().engine(); }
    void report(benchmark::State& state) {
        catmerge::MainScene* scene = catmerge::MainScene::current();
        catmerge::GameModule* board = scene ? scene->_gameModule.get() : nullptr;
        state.counters["seats"] = board ? board->cellCount() : 0;
        state.counters["autoMerge"] = board && board->isAutoCombineSkill ? 1 : 0;
        state.counters["doubleCoins"] = board && board->RewardScale == 2 ? 1 : 0;
        // With every seat taken the generator finishes its turn and waits for one.
        state.counters["generatorWaiting"] = board && board->generator() && board->generator()->isFull() ? 1 : 0;
        state.counters["tutorial"] = catmerge::Guide::IsOpenGuide() ? 1 : 0;
    }

    std::string error;

private:
    testsupport::TempDir m_dir;
    app::AppConfig m_config;
    std::unique_ptr<app::Session> m_session;
};

// The timed frames, apart so that an instruction count can be limited to them:
//   valgrind --tool=callgrind --toggle-collect='*timedFrames*' bench_main_scene ...
// gives the instructions of `iterations` frames.
[[gnu::noinline]] void timedFrames(benchmark::State& state, engine::Engine& eng) {
    for (auto _ : state) eng.tick(kFrame);
}

void BM_MainSceneFrame(benchmark::State& state) {
    MainSceneRun run;
    if (!run.error.empty()) {
        state.SkipWithError(run.error.c_str());
        return;
    }
    timedFrames(state, run.engine());
    run.report(state);
}

// The reward views that open in the default game (the developer log view is
// refused while the developer switch is off).
bool openView(int which) {
    auto& views = catmerge::SDKUIManager::Instance();
    switch (which) {
    case 0: views.ShowView(catmerge::SceneType::Loading, nullptr); return true;
    case 1: views.ShowView(catmerge::SceneType::Toast, nullptr); return true;
    case 2: views.ShowView(catmerge::SceneType::AdLoad, nullptr); return true;
    case 3: views.ShowView(catmerge::SceneType::Empty, nullptr); return true;
    case 4: return views.ShowView(catmerge::SceneCommonType::RateView, nullptr) != nullptr;
    }
    return false;
}
constexpr int kViewCount = 5;

void frameWithViews(benchmark::State& state, int first, int last) {
    MainSceneRun run;
    if (!run.error.empty()) {
        state.SkipWithError(run.error.c_str());
        return;
    }
    engine::Engine& eng = run.engine();
    for (int v = first; v <= last; ++v)
        if (!openView(v)) {
            state.SkipWithError(("view " + std::to_string(v) + " did not open").c_str());
            return;
        }
    eng.runFrames(60);
    std::size_t open = 0;
    for (const auto& info : catmerge::SDKUIManager::Instance().RegisteredViews()) open += info.active ? 1 : 0;
    if (open < static_cast<std::size_t>(last - first + 1)) {
        state.SkipWithError("a view closed by itself");
        return;
    }
    timedFrames(state, eng);
    state.counters["views"] = static_cast<double>(open);
    run.report(state);
}

void BM_MainSceneFrameWithView(benchmark::State& state) {
    const int v = static_cast<int>(state.range(0));
    frameWithViews(state, v, v);
}

void BM_MainSceneFrameWithAllViews(benchmark::State& state) { frameWithViews(state, 0, kViewCount - 1); }

// One minute of play, frame by frame: the periodic work (the board's saves
// every second, the last-seen stamp, the skills' counters, the generator's
// turns) shows in the slowest frames, which the mean above hides.
void BM_MainSceneMinute(benchmark::State& state) {
    MainSceneRun run;
    if (!run.error.empty()) {
        state.SkipWithError(run.error.c_str());
        return;
    }
    engine::Engine& eng = run.engine();
    std::vector<double> frames;
    frames.reserve(3600);
    for (auto _ : state) {
        frames.clear();
        for (int i = 0; i < 3600; ++i) {
            auto start = std::chrono::steady_clock::now();
            eng.tick(kFrame);
            frames.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::sort(frames.begin(), frames.end());
    state.counters["p50_us"] = frames[frames.size() / 2];
    state.counters["p99_us"] = frames[frames.size() * 99 / 100];
    state.counters["max_us"] = frames.back();
    run.report(state);
}

}  // namespace

BENCHMARK(BM_MainSceneFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MainSceneFrameWithView)
    ->DenseRange(0, kViewCount - 1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_MainSceneFrameWithAllViews)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MainSceneMinute)->Unit(benchmark::kMillisecond)->Iterations(1);
