// SPDX-License-Identifier: MIT
// `catmerge play`: the frame loop paced by the wall clock, and a prompt.
//
// A reader thread reads the terminal and posts each line to the main thread
// with Engine::post; the main thread runs it between frames, prints the result,
// and only then lets the reader show the next prompt. With one line in flight
// at a time, a line never reaches an engine that a restart has just replaced,
// and results come out in the order the lines were typed.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>

#include "app/board_commands.h"
#include "app/host.h"
#include "app/ui_commands.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace app {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The longest delta one frame gets, so that a stall (a slow command, a suspended
// terminal) does not turn into one huge step.
constexpr double kMaxFrameDelta = 1.0 / 3.0;
// Behind schedule by more than this, the loop stops trying to catch up.
constexpr std::chrono::milliseconds kMaxLag{250};

class PromptReader {
public:
    explicit PromptReader(engine::Engine& engine) : m_engine(&engine) {
        m_thread = std::thread([this] { loop(); });
    }
    ~PromptReader() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    PromptReader(const PromptReader&) = delete;
    PromptReader& operator=(const PromptReader&) = delete;

    // Main thread, between frames.
    bool hasLine() const { return !m_inbox.empty(); }
    std::string takeLine() {
        std::string line = std::move(m_inbox.front());
        m_inbox.pop_front();
        return line;
    }
    // Main thread: the line taken last is done; `engine` takes the next one.
    void done(engine::Engine* engine) {
        {
            std::lock_guard lock(m_mutex);
            m_engine = engine;
            m_ready = true;
        }
        m_cv.notify_all();
    }

private:
    void loop() {
        std::string pending;
        bool eof = false;
        while (true) {
            std::fputs("> ", stdout);
            std::fflush(stdout);
            std::string line;
            if (!readLine(pending, eof, line)) return;
            bool last = false;
            if (line.empty() && eof && pending.empty()) {
                std::fputs("\n", stdout);
                line = "quit";
                last = true;
            }
            {
                std::unique_lock lock(m_mutex);
                if (m_stop || !m_engine) return;
                m_ready = false;
                m_engine->post([this, line] { m_inbox.push_back(line); });
                m_cv.wait(lock, [this] { return m_ready || m_stop; });
                if (m_stop || !m_engine) return;
            }
            if (last) return;
        }
    }

    // One line from standard input, polling so that a stop request is seen. False
    // when asked to stop. At the end of input, `line` is what is left (maybe empty).
    bool readLine(std::string& pending, bool& eof, std::string& line) {
        while (true) {
            auto nl = pending.find('\n');
            if (nl != std::string::npos) {
                line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                return true;
            }
            if (eof) {
                line = std::move(pending);
                pending.clear();
                return true;
            }
            {
                std::lock_guard lock(m_mutex);
                if (m_stop) return false;
            }
            pollfd fd{STDIN_FILENO, POLLIN, 0};
            int ready = ::poll(&fd, 1, 100);
            if (ready < 0 && errno != EINTR) {
                eof = true;
                continue;
            }
            if (ready <= 0) continue;
            char buf[4096];
            ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) {
                eof = true;
                continue;
            }
            pending.append(buf, static_cast<std::size_t>(n));
        }
    }

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    engine::Engine* m_engine;  // guarded by m_mutex
    bool m_ready = false;
    bool m_stop = false;
    std::deque<std::string> m_inbox;  // main thread only (filled by posted work)
};

void printResult(const Json& out) {
    if (out.value("ok", false)) {
        std::cout << out.value("cmd", std::string()) << ": "
                  << out["result"].dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
    } else {
        std::cout << "error: " << out.value("error", std::string()) << "\n";
    }
    std::cout.flush();
}

}  // namespace

int playInteractive(const HostOptions& options) {
    engine::Log::setEcho(options.echoLog);
    AppConfig config;
    try {
        std::filesystem::create_directories(*options.dataDir);
        config = makeAppConfig(options, *options.dataDir, true);
    } catch (const std::exception& e) {
        std::cerr << "catmerge play: " << e.what() << "\n";
        return kExitUsage;
    }
    if (!startPlatform(config, options, *options.dataDir, std::cerr, "catmerge play")) return kExitUsage;
    std::unique_ptr<Session> session;
    try {
        session = std::make_unique<Session>(config);
    } catch (const std::exception& e) {
        std::cerr << "catmerge play: the app did not start: " << e.what() << "\n";
        return kExitUsage;
    }
    Driver driver;
    addCommands(driver, *session);
    std::cout << "catmerge play: data in " << options.dataDir->string()
              << "; type help for the commands (after each one the screen and the board are drawn;\n"
              << "board shows them without doing anything), quit to end\n";

    int code = kExitOk;
    {
        PromptReader reader(session->app().engine());
        auto last = SteadyClock::now();
        auto next = last;
        while (!driver.stopped()) {
            if (!session->running()) {
                std::cerr << "catmerge play: the app is not running; ending\n";
                code = kExitCommandFailed;
                break;
            }
            auto& engine = session->app().engine();
            int fps = engine.time().targetFrameRate > 0 ? engine.time().targetFrameRate : 60;
            next += std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(1.0 / fps));
            auto now = SteadyClock::now();
            if (next < now - kMaxLag) next = now;
            std::this_thread::sleep_until(next);
            now = SteadyClock::now();
            double dt = std::min(std::chrono::duration<double>(now - last).count(), kMaxFrameDelta);
            last = now;
            engine.tick(static_cast<float>(dt));

            bool ran = false;
            while (reader.hasLine() && !driver.stopped()) {
                if (auto out = driver.execute(reader.takeLine())) {
                    printResult(*out);
                    if (session->running() && !driver.stopped()) {
                        std::cout << screenText(session->app());
                        if (const catmerge::GameModule* board = sceneBoard()) std::cout << boardText(*board);
                        std::cout << std::flush;
                    }
                }
                ran = true;
                reader.done(session->running() ? &session->app().engine() : nullptr);
            }
            if (ran) next = last = SteadyClock::now();
        }
    }
    if (session->running()) session->quit();
    return code;
}

}  // namespace app
