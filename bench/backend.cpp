// SPDX-License-Identifier: MIT
// Throughput of the stand-in back end on loopback: signed requests from several
// client threads over kept-alive connections, each a balance query that reads
// SQLite. Reports requests per second (items_per_second) and the latency of a
// request (p50, p99, slowest); with 64 clients, more than the back end keeps workers.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "backend/backend.h"
#include "backend/signing.h"

namespace {

// The same key signs the headers in header() and goes to the back end as its signingKey, so both
// uses must stay equal.
constexpr char kKey[] = "BenchSigningKey0123456789";
constexpr char kPrdId[] = "40726";

// The signature covers the product id, the device id and the timestamp, so the literals passed to
// headerSignature must match the fields sent beside it.
std::string header(const std::string& deviceId) {
    nlohmann::ordered_json h;
    h["prdId"] = kPrdId;
    h["deviceId"] = deviceId;
    h["timestamp"] = "1700000000";
    h["signature"] = backend::headerSignature(kPrdId, deviceId, "1700000000", kKey);
    return h.dump();
}

void BM_BackendBalanceQueries(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    constexpr int kPerThread = 250;

    backend::BackendConfig config;
    config.settings = {{"auth", {{"signingKey", kKey}}}, {"partner", {{"appSecret", "BenchPartnerSecret0123"}}}};
    config.log = [](std::string_view) {};
    backend::Backend server(std::move(config));
    const std::uint16_t port = server.start();

    // One header per client thread, signed before the timed loop so that signing is not measured.
    std::vector<std::string> headers;
    for (int t = 0; t < threads; ++t) {
        const std::string device = "bench-device-" + std::to_string(t);
        headers.push_back(header(device));
        httplib::Client c("127.0.0.1", port);
        c.Post("/overseas_account_service/api/account/login", {{"Authorization", headers.back()}}, R"({"data":{}})",
               "application/json");
    }

    std::atomic<int> failures{0};
    // Each thread appends only to its own inner vector, so no lock is needed; the outer one is
    // never resized, which keeps the threads' references valid.
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(threads));
    for (auto _ : state) {
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) {
            // t is captured by value because the loop changes it while threads run; the rest can
            // be references since the join below ends every thread first.
            pool.emplace_back([&, t] {
                httplib::Client c("127.0.0.1", port);
                c.set_keep_alive(true);
                c.set_tcp_nodelay(true);
                const httplib::Headers h{{"Authorization", headers[static_cast<std::size_t>(t)]}};
                auto& mine = latencies[static_cast<std::size_t>(t)];
                for (int i = 0; i < kPerThread; ++i) {
                    const auto start = std::chrono::steady_clock::now();
                    auto r = c.Post("/overseas_coin_service/api/user/coin/getUserCoinInfo", h,
                                    R"({"data":{"sysCode":"gold"}})", "application/json");
                    mine.push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                    // A missing response has no status to read, so it is tested first. Failed
                    // requests still leave a latency sample.
                    if (!r || r->status != 200) failures.fetch_add(1);
                }
            });
        }
        for (auto& th : pool) th.join();
    }
    server.stop();
    std::vector<double> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    state.SetItemsProcessed(state.iterations() * threads * kPerThread);
    state.counters["failures"] = failures.load();
    state.counters["p50_ms"] = all.empty() ? 0 : all[all.size() / 2];
    // Multiplying before dividing keeps the integer index exact: one client gives 4 * 250 = 1000
    // samples, so index 990, always below the size.
    state.counters["p99_ms"] = all.empty() ? 0 : all[all.size() * 99 / 100];
    state.counters["max_ms"] = all.empty() ? 0 : all.back();
}

}  // namespace

// The requests run on other threads, so the rate is taken over wall time, not the main thread's
// CPU time.
BENCHMARK(BM_BackendBalanceQueries)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(4);
