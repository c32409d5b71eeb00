// SPDX-License-Identifier: MIT
// The host's side of a run: the current App and what outlives it.
//
// A session keeps the configuration to start the App again after a restart, and
// the log lines (which belong to the process, not to one App) until the `log`
// command takes them. A restart is a kill followed by a fresh start on the same
// data folder; the wall clock goes on from where it was, as real time would.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "app/app.h"
#include "engine/log.h"

namespace app {

class Session {
public:
    // Starts the App; throws what App's constructor throws.
    explicit Session(AppConfig config);
    // Kills the App if it still runs.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool running() const { return m_app != nullptr; }
    // Throws std::runtime_error once the App has quit, or when a restart failed.
    App& app();

    // Kill, then start again. When the new App fails to start, the session
    // stays without one and the error propagates.
    void restart();
    // Clean quit; the App is gone afterwards. Fails when the preferences'
    // last write could not be made (what quitStatus() keeps for the host).
    engine::Status quit();
    const engine::Status& quitStatus() const { return m_quitStatus; }
    int restarts() const { return m_restarts; }

    struct LogLines {
        std::vector<engine::LogMessage> lines;
        std::size_t dropped = 0;  // lines lost because too many piled up
    };
    // Lines logged since the last call.
    LogLines takeLog();

    // The oldest lines go once this many are waiting.
    static constexpr std::size_t kMaxLogLines = 10000;

private:
    AppConfig m_config;
    std::unique_ptr<App> m_app;
    int m_restarts = 0;
    engine::Status m_quitStatus;

    std::mutex m_logMutex;
    std::deque<engine::LogMessage> m_log;
    std::size_t m_dropped = 0;
    engine::Log::ListenerId m_listener = 0;
};

}  // namespace app
