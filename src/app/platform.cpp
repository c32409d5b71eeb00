// SPDX-License-Identifier: MIT
#include "app/platform.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/data_folder.h"
#include "backend/backend.h"
#include "shell/shell.h"

namespace app {

namespace {

// The resources' shell/config.json (when present) merged with `extra` (which must exist).
shell::Json shellFiles(const std::filesystem::path& resourcesDir, const std::optional<std::filesystem::path>& extra) {
    // An empty object, so that the result is valid even when neither file is given.
    shell::Json base = shell::Json::object();
    const auto shipped = resourcesDir / "shell" / "config.json";
    // With an error code the check does not throw, and a path that cannot be examined counts as
    // absent.
    std::error_code ec;
    if (std::filesystem::exists(shipped, ec)) {
        auto file = shell::Settings::readFile(shipped);
        if (!file) throw std::runtime_error(file.error());
        // A merge patch works key by key through nested objects, and null removes a key:
        // {"a":{"x":1,"y":2}} patched with {"a":{"y":null}} leaves {"a":{"x":1}}. Arrays are
        // replaced whole.
        base.merge_patch(file.value());
    }
    if (extra) {
        auto file = shell::Settings::readFile(*extra);
        if (!file) throw std::runtime_error(file.error());
        // Applied last, so the extra file wins over the shipped one.
        base.merge_patch(file.value());
    }
    return base;
}

// Blocks SIGINT and SIGTERM in this thread (and the threads it starts) until it goes.
class StopSignals {
public:
    StopSignals() {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGINT);
        sigaddset(&m_set, SIGTERM);
        // The old mask is kept for the destructor. Blocking is also what lets wait() collect the
        // signals, which would otherwise take their default action.
        pthread_sigmask(SIG_BLOCK, &m_set, &m_previous);
    }
    ~StopSignals() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // A stop signal that came within `ms`, or 0.
    int wait(int ms) const {
        // Split because the nanoseconds must stay below one second: 1500 ms becomes 1 s and
        // 500000000 ns.
        timespec timeout{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
        int signal = sigtimedwait(&m_set, nullptr, &timeout);
        // A timeout and an interrupted wait both return -1 and become 0, so callers simply ask
        // again.
        return signal > 0 ? signal : 0;
    }

private:
    sigset_t m_set;
    sigset_t m_previous;
};

// True once standard input has ended (or cannot be read); reads and drops what comes.
bool inputEnded() {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    // A zero timeout makes this a check that never blocks the caller's loop.
    int ready = ::poll(&fd, 1, 0);
    if (ready < 0) return errno != EINTR;
    if (ready == 0) return false;
    // Standard input is not open at all, which counts as ended.
    if (fd.revents & POLLNVAL) return true;
    char buf[4096];
    // A hang-up also gets here, so data still in the pipe is drained first, one buffer per call,
    // before a read of 0 bytes reports the end.
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0) return errno != EINTR && errno != EAGAIN;
    return n == 0;
}

// An http(s) address without trailing slashes; throws naming the option.
std::string webAddress(const std::string& text, std::string_view option) {
    std::string url = text;
    while (!url.empty() && url.back() == '/') url.pop_back();
    if (!url.starts_with("http://") && !url.starts_with("https://"))
        throw std::runtime_error(std::string(option) + " must start with http:// or https://, got '" + text + "'");
    return url;
}

}  // namespace

Platform::Platform(const PlatformOptions& options) {
    m_shellBase = shellFiles(options.resourcesDir, options.shellConfig);
    if (options.partnerUrl && !options.backendUrl)
        throw std::runtime_error("--partner-url goes with --backend-url (the embedded back end has its own)");
    // Two modes: an outside back end is only an address, while the embedded one is locked, started
    // and then asked for its addresses.
    if (options.backendUrl) {
        m_url = webAddress(*options.backendUrl, "--backend-url");
        if (options.partnerUrl) m_partnerUrl = webAddress(*options.partnerUrl, "--partner-url");
    } else {
        const auto file = options.resourcesDir / "backend" / "config.json";
        auto config = backend::BackendConfig::fromFile(file.string());
        if (!config)
            throw std::runtime_error("the back end's settings: " + config.error().message +
                                     " (or use --backend-url for another back end)");
        // Its folder is taken as a `catmerge backend` would take it, so that a
        // separate back end on the same storage is refused while this one runs.
        const auto dir = options.dataDir / "backend";
        auto lock = DataFolderLock::acquire(dir, "catmerge, embedded back end");
        if (!lock) throw std::runtime_error(lock.error());
        // Kept as a member, so the folder stays taken after the constructor returns.
        m_backendLock = std::move(lock).value();
        config->dataDir = dir.string();
        // The clock and the log function below capture this object, so it must stay at its address
        // while the server exists.
        config->clock = [this] { return backendNowMs(); };
        // The server logs from its own threads, so not into the app's log: into
        // its own file, as a separate server would.
        m_logPath = dir / "backend.log";
        // Copied, because the log function outlives the options reference.
        const bool echo = options.echoLog;
        config->log = [this, echo](std::string_view line) {
            std::lock_guard lock(m_logMutex);
            // Opened and closed for each line, so a line is in the file as soon as it is logged.
            std::ofstream(m_logPath, std::ios::app) << line << "\n";
            if (echo) std::cerr << "backend: " << line << "\n";
        };
        try {
            m_backend = std::make_unique<backend::Backend>(std::move(config).value());
            // Port 0 lets the system pick a free one, which is why the addresses are read only
            // after the start.
            m_backend->start("127.0.0.1", 0);
        } catch (const backend::BackendError& e) {
            // The destructor does not run when a constructor throws, so the server is dropped
            // here, while the log members it uses still exist.
            m_backend.reset();
            throw std::runtime_error(std::string("the back end did not start: ") + e.what());
        }
        m_url = m_backend->baseUrl();
        m_partnerUrl = m_backend->partnerBaseUrl();
        // The shell has to sign with the key this server checks against, so it replaces any key
        // from the files.
        m_shellBase["auth"]["signingKey"] = m_backend->settings()->auth.signingKey;
    }
    m_shellBase["backend"]["url"] = m_url;
    // Tried once here so that bad settings stop the construction instead of surfacing at a later
    // shellSettings() call.
    if (auto check = shell::Settings::fromJson(m_shellBase); !check) throw std::runtime_error(check.error());
}

Platform::~Platform() {
    // Before the log's members go: the server may log while it stops.
    if (m_backend) m_backend->stop();
    m_backend.reset();
}

engine::Result<shell::Settings> Platform::shellSettings() const {
    auto settings = shell::Settings::fromJson(m_shellBase);
    // Replays the accepted changes in the order they were made, so the latest value of a key wins.
    // The first failure ends the replay and is returned.
    for (const auto& [key, value] : m_shellChanges) {
        if (!settings) break;
        settings = settings.value().with(key, value);
    }
    return settings;
}

engine::Status Platform::changeShell(shell::Shell& shell, std::string_view key, shell::Json value) {
    // The shell judges the change first and gets its own copy of the value; only an accepted one
    // is recorded for later settings.
    auto status = shell.set(key, value);
    if (status) m_shellChanges.emplace_back(std::string(key), std::move(value));
    return status;
}

shell::Settings standaloneShellSettings(const AppConfig& config) {
    auto settings = shell::Settings::fromJson(shellFiles(config.resourcesDir, std::nullopt));
    if (!settings) throw std::runtime_error(settings.error());
    return std::move(settings).value();
}

std::int64_t Platform::backendNowMs() const {
    using namespace std::chrono;
    // The same number has two meanings: the time itself while the clock is held, otherwise an
    // offset added to the system time. An offset of 3600000 runs one hour ahead.
    if (m_clockHeld.load()) return m_clockMs.load();
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + m_clockMs.load();
}

void Platform::holdBackendClock(std::int64_t unixSeconds) {
    m_clockMs = unixSeconds * 1000;
    m_clockHeld = true;
}

// Works in both modes: held at 1000 s, a shift of 60 moves 1000000 to 1060000 ms; running, it
// changes the offset. Negative values go back.
void Platform::shiftBackendClock(std::int64_t seconds) { m_clockMs += seconds * 1000; }

// Returns 2 when the settings, the folder lock or the server's construction fail, 1 when the
// server cannot start listening, and 0 after a normal stop.
int runBackendService(const BackendServiceOptions& options, std::ostream& out, std::ostream& err) {
    auto config = backend::BackendConfig::fromFile(options.configFile.string());
    if (!config) {
        err << "catmerge backend: " << config.error().message << "\n";
        return 2;
    }
    // Declared before the server, so the folder is released only after the server is gone. Without
    // a data folder option it stays empty and the settings' own folder applies.
    DataFolderLock lock;
    if (options.dataDir) {
        auto taken = DataFolderLock::acquire(*options.dataDir, "catmerge backend");
        if (!taken) {
            err << "catmerge backend: " << taken.error() << "\n";
            return 2;
        }
        lock = std::move(taken).value();
        config->dataDir = options.dataDir->string();
    }
    std::mutex logMutex;
    // Captures the mutex and the stream by reference; both outlive the server, which is declared
    // later and so destroyed earlier.
    config->log = [&](std::string_view line) {
        std::lock_guard lock(logMutex);
        err << line << "\n";
        err.flush();
    };

    // Blocked before the server's threads exist, so that they inherit the mask and
    // only this thread takes the signal.
    StopSignals signals;
    std::unique_ptr<backend::Backend> server;
    try {
        server = std::make_unique<backend::Backend>(std::move(config).value());
    } catch (const backend::BackendError& e) {
        err << "catmerge backend: " << e.what() << "\n";
        return 2;
    }
    try {
        server->start("127.0.0.1", options.port);
    } catch (const backend::BackendError& e) {
        err << "catmerge backend: " << e.what() << "\n";
        return 1;
    }
    // One line of JSON, flushed at once, so a program that started this one can read the actual
    // port from a pipe.
    out << nlohmann::ordered_json{{"backend", "listening"},
                                  {"baseUrl", server->baseUrl()},
                                  {"port", server->port()},
                                  {"partnerUrl", server->partnerBaseUrl()}}
               .dump()
        << std::endl;

    std::string reason;
    while (reason.empty()) {
        // A signal ends the wait immediately, while the end of input is noticed within about 100
        // ms.
        if (int signal = signals.wait(100)) {
            reason = signal == SIGINT ? "SIGINT" : "SIGTERM";
        } else if (!options.ignoreStdin && inputEnded()) {
            reason = "end of input";
        }
    }
    // Stopped before the closing line is written, so a reader of that line knows the server has
    // finished.
    server->stop();
    out << nlohmann::ordered_json{{"backend", "stopped"}, {"reason", reason}}.dump() << std::endl;
    return 0;
}

}  // namespace app
