// SPDX-License-Identifier: MIT
// The host program's entry points: `catmerge run` (headless, virtual clock,
// script of line commands) and `catmerge play` (real time, commands typed at a
// prompt). Both build the same App through a Session and the same command
// registry; they differ only in who paces the frames and where lines come from.
// Both start the platform around the app first (the back end, see platform.h);
// `catmerge backend` runs the back end alone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/driver.h"
#include "app/session.h"
#include "engine/resources.h"

namespace app {

// Exit codes of the host program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitCommandFailed = 1;
inline constexpr int kExitUsage = 2;  // bad options, unreadable script, app failed to start

struct HostOptions {
    // run: a fresh temporary folder (removed at exit) when not given; play: ./data.
    std::optional<std::filesystem::path> dataDir;
    // run: 1 when not given, so runs repeat; play: drawn from the system.
    std::optional<std::uint64_t> seed;
    std::string screen = "1080x1920";
    std::optional<double> startTime;
    std::filesystem::path resources = engine::Resources::defaultRoot();
    // run only: standard input when not given.
    std::optional<std::filesystem::path> script;
    // Copy every log line to standard error (they are always kept for `log`).
    bool echoLog = false;
    // Another back end to use instead of starting one in this process, and
    // where its partner stand-ins serve.
    std::optional<std::string> backendUrl;
    std::optional<std::string> partnerUrl;
    // Shell settings over resources/shell/config.json.
    std::optional<std::filesystem::path> shellConfig;
    // The scene loaded at start; "none" starts the bare engine with no scene.
    std::string firstScene = "Loading";
    // play only: each command's whole JSON answer, and the full UI tree, under the screen.
    bool playJson = false;
    bool playTree = false;
    // Start in the developer scene ("Dev") instead of the game's start-up.
    bool dev = false;
    // Run the library as on a desktop without a Java layer (AppConfig::offDevice).
    bool offDevice = false;
};

// How long a store that cannot be written is retried (engine seconds, a
// retry every frame) before the run ends rather than losing more progress.
inline constexpr double kStoreRetrySeconds = 5.0;

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// "WxH" with both between 1 and 16384; nullopt otherwise.
std::optional<ScreenSize> parseScreenSize(std::string_view text);

// The App configuration the options describe; throws std::invalid_argument with
// a message for the user when they are unusable.
AppConfig makeAppConfig(const HostOptions& options, const std::filesystem::path& dataDir, bool realTime);

// Starts the platform for a run on `dataDir` into config.platform. False (with
// the reason on `err`, prefixed by `who`) when it cannot start.
bool startPlatform(AppConfig& config, const HostOptions& options, const std::filesystem::path& dataDir,
                   std::ostream& err, std::string_view who);

// A one-line reason when `resources` is no usable resources folder.
std::optional<std::string> checkResources(const std::filesystem::path& resources);

// A store that starts failing or works again, as one line on `err`.
void reportStoreHealth(std::ostream& err, std::string_view who, const StoreHealth& health);
// The store has failed for kStoreRetrySeconds; the run should end.
bool storeGaveUp(App& app);
std::string storeGaveUpMessage(const StoreHealth& health);

// Every command of the app, registered on `driver`.
void addCommands(Driver& driver, Session& session);

// `catmerge run` with the script read from `in` (when options.script is not
// set), results on `out`, diagnostics on `err`. Returns an exit code.
int runHeadless(const HostOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

// `catmerge play` on the terminal.
int playInteractive(const HostOptions& options);

// The command line: `catmerge run|play|backend [options]`.
int hostMain(int argc, char** argv);

}  // namespace app
