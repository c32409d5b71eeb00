// SPDX-License-Identifier: MIT
// The platform around the app: the back end and the shell's settings.
//
// A phone runs the game next to the app shell's Java side, and both talk to the
// makers' servers. Here the shell (src/shell) is a part of the App: it is made
// with it and gone with it, as the Java side goes with a killed app. The back end
// (src/backend) is a separate server: by default the host starts one in this
// process on a free loopback port, with its storage in <data>/backend, and it
// keeps serving across restarts of the app; --backend-url points the shell at
// another one instead. The back end's partner stand-ins serve on a second port,
// a separate origin, as the partners' servers are not the makers'.
//
// A Platform is shared by the copies of an AppConfig, so each App a session
// starts finds the same back end, and the shell's settings changed at run time
// (`shell KEY VALUE`) carry over to the shell of the next App.
#pragma once

#include <atomic>

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/data_folder.h"
#include "engine/result.h"
#include "shell/settings.h"

namespace backend {
class Backend;
}
namespace shell {
class Shell;
}

namespace app {

struct AppConfig;

struct PlatformOptions {
    // Holds backend/config.json and shell/config.json.
    std::filesystem::path resourcesDir;
    // The app's data folder; the embedded back end keeps its storage in <data>/backend.
    std::filesystem::path dataDir;
    // Another back end to use; none is started then.
    std::optional<std::string> backendUrl;
    // With another back end: where its partner stand-ins serve (`catmerge backend`
    // prints it as partnerUrl); none leaves the reward layer's shipped partner hosts.
    std::optional<std::string> partnerUrl;
    // Shell settings over the resources' shell/config.json.
    std::optional<std::filesystem::path> shellConfig;
    // Copy the embedded back end's log lines to standard error.
    bool echoLog = false;
};

class Platform {
public:
    // Starts the embedded back end unless a URL is given. Throws std::runtime_error
    // with a message for the user (bad settings, storage or address).
    explicit Platform(const PlatformOptions& options);
    // Stops the embedded back end.
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Null when another back end serves.
    backend::Backend* backend() const { return m_backend.get(); }
    const std::string& backendUrl() const { return m_url; }
    // The partners' own origin (the real-time ad request, the placement
    // materials), apart from the makers' services; empty when not known.
    const std::string& partnerUrl() const { return m_partnerUrl; }

    // The settings a new shell starts with: the files, the back end's address and
    // (embedded) its signing key, then the run-time changes in the order made.
    engine::Result<shell::Settings> shellSettings() const;
    // Changes a setting of the running shell and keeps it for the next shells.
    engine::Status changeShell(shell::Shell& shell, std::string_view key, shell::Json value);

    // The embedded back end's clock, which a run may move (to "the next server
    // day", the end of a campaign) or hold still (so that times it answers are
    // exact). It follows the system clock until held; a shift moves it either
    // way. Carries over restarts of the app.
    std::int64_t backendNowMs() const;
    bool backendClockHeld() const { return m_clockHeld.load(); }
    void holdBackendClock(std::int64_t unixSeconds);
    void shiftBackendClock(std::int64_t seconds);

private:
    // Declared before the back end, whose clock reads them.
    std::atomic<bool> m_clockHeld{false};
    // Held: the time; else the shift from the system clock (ms).
    std::atomic<std::int64_t> m_clockMs{0};
    DataFolderLock m_backendLock;
    std::unique_ptr<backend::Backend> m_backend;
    std::string m_url;
    std::string m_partnerUrl;
    shell::Json m_shellBase = shell::Json::object();
    std::vector<std::pair<std::string, shell::Json>> m_shellChanges;
    std::filesystem::path m_logPath;
    std::mutex m_logMutex;
};

// The shell's settings of an App that has no Platform (tests): the resources'
// shell/config.json when there is one, otherwise the defaults; no back end.
// Throws std::runtime_error for a malformed file.
shell::Settings standaloneShellSettings(const AppConfig& config);

struct BackendServiceOptions {
    std::uint16_t port = 0;
    std::optional<std::filesystem::path> dataDir;  // none: in-memory storage
    std::filesystem::path configFile;
    bool ignoreStdin = false;
};

// `catmerge backend`: the back end alone. Prints {"backend":"listening",...} on
// one line, serves until SIGINT, SIGTERM or the end of standard input (unless
// ignoreStdin), then prints {"backend":"stopped","reason":...}. Its log goes to
// `err`. Returns 0 after a clean stop, 2 for a bad configuration, 1 when the
// address cannot be bound.
int runBackendService(const BackendServiceOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
