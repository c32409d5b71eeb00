// SPDX-License-Identifier: MIT
// 100 concurrent requests of the reward layer's web client to the stand-in back
// end while the engine runs frames. The transfers are polled once per frame and
// never block it, so the frames stay short while they run: the counter
// max_frame_ms is the longest frame over all iterations (the goal is under
// 2 ms), p99_frame_ms the 99th percentile and mean_frame_ms the average.
// max_frame_cpu_ms is the most CPU time the main thread spent in one frame: on a
// loaded machine a frame's wall time also holds the time the thread waited for
// a core, which the CPU time leaves out. The time between frames (waiting for
// sockets) is not a frame and is not counted.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/web.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/net/sdk_tool.h"
#include "reward/core/frame_const.h"
#include "reward/core/header_utils.h"

namespace {

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

constexpr const char* kKey = "bench-signing-key";
constexpr int kRequests = 100;

void BM_ConcurrentRequestsDuringFrames(benchmark::State& state) {
    engine::Log::setEcho(false);
    auto prefs = engine::Prefs::inMemory();
    engine::Prefs::setCurrent(prefs.get());
    backend::BackendConfig config;
    // The back end's own worker settings: it must serve the client's kept connections by itself.
    config.settings = {{"auth", {{"signingKey", kKey}}}, {"partner", {{"appSecret", "bench-partner-secret"}}}};
    config.log = [](std::string_view) {};
    backend::Backend server(config);
    server.start();

    engine::Engine eng;
    auto web = std::make_unique<engine::WebSystem>(eng);
    catmerge::FrameConst::ResetForTests();
    catmerge::ServiceSettings settings;
    settings.productionHost = settings.testHost = server.baseUrl();
    settings.signingKey = kKey;
    catmerge::FrameConst::SetServiceSettings(settings);
    catmerge::FrameConst::loginInfo = std::make_shared<catmerge::LoginInfo>();
    catmerge::FrameConst::AdHeader =
        *catmerge::HeaderUtils::SignHeader(R"({"prdId":"40726","deviceId":"bench-device"})", 1700000000, kKey);
    auto* host = catmerge::SDKGaming::Create(eng);
    eng.runFrames(2);

    const std::string url = catmerge::FrameConst::ServerHost() + std::string(catmerge::SDKTool::kConfigPath);
    const std::string body = R"({"data": {"gameCode": "client_json"}})";
    double maxFrame = 0, maxFrameCpu = 0, totalFrames = 0, frameTime = 0;
    std::vector<double> frames;
    int failures = 0;
    for (auto _ : state) {
        int answered = 0;
        for (int i = 0; i < kRequests; ++i)
            host->StartCoroutine(catmerge::SDKTool::SendPostRequest(
                url, body, [&](const std::string&) { ++answered; },
                [&](const std::string&) { ++answered, ++failures; }));
        for (int frame = 0; answered < kRequests && frame < 100000; ++frame) {
            web->waitForActivity(1);
            const double cpuStart = threadCpuMs();
            auto start = std::chrono::steady_clock::now();
            eng.tick(1.0f / 60);
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            maxFrameCpu = std::max(maxFrameCpu, threadCpuMs() - cpuStart);
            maxFrame = std::max(maxFrame, ms);
            frames.push_back(ms);
            frameTime += ms;
            ++totalFrames;
        }
        if (answered < kRequests) {
            state.SkipWithError("requests did not finish");
            break;
        }
    }
    std::sort(frames.begin(), frames.end());
    state.counters["max_frame_ms"] = maxFrame;
    state.counters["max_frame_cpu_ms"] = maxFrameCpu;
    state.counters["p99_frame_ms"] = frames.empty() ? 0 : frames[frames.size() * 99 / 100];
    state.counters["mean_frame_ms"] = totalFrames > 0 ? frameTime / totalFrames : 0;
    state.counters["failed_requests"] = failures;
    state.SetItemsProcessed(state.iterations() * kRequests);

    web.reset();
    server.stop();
    catmerge::FrameConst::ResetForTests();
    engine::Prefs::setCurrent(nullptr);
}

}  // namespace

BENCHMARK(BM_ConcurrentRequestsDuringFrames)->Unit(benchmark::kMillisecond)->Iterations(5);
