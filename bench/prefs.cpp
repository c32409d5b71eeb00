// SPDX-License-Identifier: MIT
// Preferences writes: the store (sets in memory, one transaction per frame, WAL
// with synchronous=NORMAL) against the naive way (one autocommit INSERT OR REPLACE
// per set, rollback journal, synchronous=FULL). Both are durable against a killed
// process. Items are sets; compare items_per_second (wall time: the naive store
// spends most of it waiting for the disk). Files go to the temporary
// folder ($TMPDIR), which should be on a real disk for the numbers to mean anything.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/prefs.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using testsupport::TempDir;

std::vector<std::string> makeKeys(int count) {
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) keys.push_back("Seat_" + std::to_string(i));
    return keys;
}

// `perFrame` sets per frame, then the end-of-frame flush; each set stores a new
// value, or (`changing` false) the value the key already holds.
void setsPerFrame(benchmark::State& state, int perFrame, bool changing) {
    engine::Log::setEcho(false);
    TempDir dir;
    auto opened = engine::Prefs::open(dir.path() / "prefs.db");
    if (!opened) {
        state.SkipWithError(opened.error().c_str());
        return;
    }
    auto& prefs = *opened.value();
    const auto keys = makeKeys(perFrame);
    int value = 0;
    for (const auto& key : keys) prefs.SetInt(key, value);
    (void)prefs.flush();
    for (auto _ : state) {
        for (const auto& key : keys) prefs.SetInt(key, changing ? ++value : value);
        if (auto status = prefs.flush(); !status) {
            state.SkipWithError(status.error().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * perFrame);
}

void BM_StoreSetsFlushedPerFrame(benchmark::State& state) {
    setsPerFrame(state, static_cast<int>(state.range(0)), true);
}
BENCHMARK(BM_StoreSetsFlushedPerFrame)
    ->Arg(1000)
    ->Arg(10)
    ->Arg(3)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A frame of 3 sets that all store what the keys hold: it commits nothing.
void BM_StoreFrameOfUnchangedSets(benchmark::State& state) { setsPerFrame(state, 3, false); }
BENCHMARK(BM_StoreFrameOfUnchangedSets)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_NaiveAutocommitPerSet(benchmark::State& state) {
    TempDir dir;
    sqlite3* db = nullptr;
    sqlite3_open((dir.path() / "naive.db").c_str(), &db);
    const char* setup =
        "PRAGMA journal_mode=DELETE;"
        "PRAGMA synchronous=FULL;"
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL) WITHOUT ROWID;";
    if (sqlite3_exec(db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, 'int', ?2)", -1, &upsert,
                       nullptr);
    const auto keys = makeKeys(1000);
    std::size_t next = 0;
    int value = 0;
    for (auto _ : state) {
        const auto& key = keys[next++ % keys.size()];
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, value++);
        if (sqlite3_step(upsert) != SQLITE_DONE) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        sqlite3_reset(upsert);
    }
    state.SetItemsProcessed(state.iterations());
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}
BENCHMARK(BM_NaiveAutocommitPerSet)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
