// SPDX-License-Identifier: MIT
// The host's side of a run: the current App and what outlives it.
//
// A session keeps the configuration to start the App again after a restart, and
// the log lines (which belong to the process, not to one App) until the `log`
// command takes them. A restart is a kill followed by a fresh start on the same
// data folder; the wall clock goes on from where it was, as real time would.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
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

    // The oldest lines go once this many are waiting, or this much text.
    static constexpr std::size_t kMaxLogLines = 10000;
    static constexpr std::size_t kMaxLogBytes = 1 << 20;

private:
    // The waiting lines. Their texts (message, then stack trace) sit end to end in
    // one buffer made once and reused as a ring, so that lines that come and go
    // for days of play do not scatter the heap: a deque of strings did, and the
    // process grew by some 16 KB an hour long after the deque was full. Both
    // buffers are left uninitialised: their pages cost memory once lines reach them.
    class LogRing {
    public:
        LogRing()
            : m_text(std::make_unique_for_overwrite<char[]>(kMaxLogBytes)),
              m_lines(std::make_unique_for_overwrite<Line[]>(kMaxLogLines)) {}
        // Returns how many older lines went to make room.
        std::size_t push(const engine::LogMessage& msg);
        std::vector<engine::LogMessage> take();

    private:
        struct Line {
            engine::LogKind kind;
            std::size_t start;  // in m_text, wrapping
            std::size_t messageBytes;
            std::size_t stackBytes;
        };
        void write(std::string_view bytes);
        std::string read(std::size_t start, std::size_t bytes) const;

        const Line& line(std::size_t i) const { return m_lines[(m_first + i) % kMaxLogLines]; }

        std::unique_ptr<char[]> m_text;
        std::size_t m_head = 0;  // where the next line's text goes
        std::size_t m_used = 0;  // bytes of text held
        // A ring too: a deque's blocks, freed and taken as lines come and go, scattered the heap as well.
        std::unique_ptr<Line[]> m_lines;
        std::size_t m_first = 0;
        std::size_t m_count = 0;
    };

    AppConfig m_config;
    std::unique_ptr<App> m_app;
    int m_restarts = 0;
    engine::Status m_quitStatus;

    std::mutex m_logMutex;
    LogRing m_log;
    std::size_t m_dropped = 0;
    engine::Log::ListenerId m_listener = 0;
};

}  // namespace app
