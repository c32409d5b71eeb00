// SPDX-License-Identifier: MIT
#include "app/host.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <stdexcept>
#include <system_error>

#include <CLI/CLI.hpp>

#include "app/achievement_commands.h"
#include "app/activity_commands.h"
#include "app/ads_commands.h"
#include "app/audit_commands.h"
#include "app/board_commands.h"
#include "app/bonus_pool_commands.h"
#include "app/campaign_commands.h"
#include "app/data_commands.h"
#include "app/data_folder.h"
#include "app/dev_scene.h"
#include "app/devpanel_commands.h"
#include "app/dialog_commands.h"
#include "app/exchange_commands.h"
#include "app/foundation_commands.h"
#include "app/framework_commands.h"
#include "app/game_commands.h"
#include "app/guide_commands.h"
#include "app/guideview_commands.h"
#include "app/invitation_commands.h"
#include "app/lucky_draw_commands.h"
#include "app/main_commands.h"
#include "app/mall_commands.h"
#include "app/minigame_commands.h"
#include "app/net_commands.h"
#include "app/platform.h"
#include "app/platform_commands.h"
#include "app/play_screen.h"
#include "app/popup_commands.h"
#include "app/prize_commands.h"
#include "app/quit_signals.h"
#include "app/reward_commands.h"
#include "app/startup_commands.h"
#include "app/state_commands.h"
#include "app/ui_commands.h"
#include "app/view_commands.h"
#include "app/wall_commands.h"
#include "app/welfare_commands.h"
#include "app/withdraw_commands.h"
#include "engine/log.h"

namespace app {

namespace {

// Turns the command line into a running app: it parses the run, play and backend subcommands,
// checks their options, and carries a headless run from start to exit code. Parsed options become
// HostOptions and then an AppConfig, to which the data folder, the store callback and the platform
// are added before the session is made. Order matters at both ends: the data folder is locked
// before the platform and session start, and the session is released before the platform, and the
// platform before a temporary folder is removed. Problems found before the script starts give
// kExitUsage, while a failed save or an early stop gives kExitCommandFailed.
constexpr int kMaxScreenSide = 16384;
constexpr double kMaxStartTime = 253402300799.0;  // end of the year 9999

// A fresh folder under the system's temporary folder, removed with everything in
// it when the guard goes.
class TempFolder {
public:
    TempFolder() = default;
    // Not copyable, because two guards on one path would each remove the folder, the first while
    // the other is still in use.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        // An empty path means that create() never succeeded, so there is nothing to remove.
        if (m_path.empty()) return;
        std::error_code ec;
        // The error_code form reports a failure in `ec` instead of throwing out of a destructor.
        // The failure is ignored, and the folder may then stay behind.
        std::filesystem::remove_all(m_path, ec);
    }

    // Throws std::system_error when no folder can be made.
    const std::filesystem::path& create() {
        std::error_code ec;
        auto base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string templ = (base / "catmerge-run-XXXXXX").string();
        // mkdtemp replaces the six X in place, so it needs the string's own writable buffer, and
        // `templ` holds the real folder name afterwards.
        if (!::mkdtemp(templ.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + templ);
        // Set only once the folder exists, so the destructor cannot remove one that this guard did
        // not make.
        m_path = templ;
        return m_path;
    }

private:
    std::filesystem::path m_path;
};

}  // namespace

// Splits at the first `x` and reads both sides as whole numbers: "1080x1920" gives 1080 and 1920.
// "1080x" fails on its empty side, and "10x20x30" fails because "20x30" is not read to its end.
std::optional<ScreenSize> parseScreenSize(std::string_view text) {
    auto x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    auto readSide = [](std::string_view s) -> std::optional<int> {
        int v = 0;
        auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // from_chars stops quietly at the first character that is not a digit, so the end pointer
        // must be compared to reject "1080px". A number too large for int shows up in `ec`.
        if (s.empty() || ec != std::errc() || ptr != s.data() + s.size() || v < 1 || v > kMaxScreenSide)
            return std::nullopt;
        return v;
    };
    auto w = readSide(text.substr(0, x));
    auto h = readSide(text.substr(x + 1));
    if (!w || !h) return std::nullopt;
    return ScreenSize{*w, *h};
}

// Checks and converts the options without touching the disk. Throws std::invalid_argument for a
// bad screen size or start time, so callers must catch it. The platform and the store callback are
// left for the caller to set before it makes a session.
AppConfig makeAppConfig(const HostOptions& options, const std::filesystem::path& dataDir, bool realTime) {
    AppConfig config;
    config.dataDir = dataDir;
    config.resourcesDir = options.resources;
    config.realTime = realTime;
    // With "none" the field keeps the default that AppConfig gives it.
    if (options.firstScene != "none") config.firstScene = options.firstScene;
    // Comes after the --scene choice so that --dev wins over it, even over "none".
    if (options.dev) {
        config.devScene = true;
        config.firstScene = kDevSceneName;
    }
    config.offDevice = options.offDevice;
    // The driver's `bus` shows the pushes of start-up too.
    config.logBusPushes = true;
    auto screen = parseScreenSize(options.screen);
    if (!screen)
        throw std::invalid_argument("--screen must be WIDTHxHEIGHT with sides from 1 to " +
                                    std::to_string(kMaxScreenSide) + ", got '" + options.screen + "'");
    config.screenWidth = screen->width;
    config.screenHeight = screen->height;
    if (options.startTime) {
        double t = *options.startTime;
        // The isfinite test is needed for NaN, which would pass both range comparisons because
        // each of them is false for it.
        if (!std::isfinite(t) || t < 0 || t > kMaxStartTime)
            throw std::invalid_argument("--start-time must be a Unix time from 0 to " +
                                        std::to_string(static_cast<long long>(kMaxStartTime)));
        config.startTime = t;
    }
    // A given seed wins. Otherwise real-time play gets a random one, and a headless run gets the
    // fixed 1 so that the same script can be repeated with the same seed.
    if (options.seed) {
        config.seed = *options.seed;
    } else if (realTime) {
        std::random_device device;
        // Joins two 32-bit draws into 64 bits, the first in the upper half and the second in the
        // lower. The cast must come before the shift, since shifting a 32-bit value by 32 is
        // undefined.
        config.seed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } else {
        config.seed = 1;
    }
    return config;
}

// Handlers such as those of the guide commands keep a reference to `session`, so it must outlive
// any command that the driver still runs.
void addCommands(Driver& driver, Session& session) {
    addFoundationCommands(driver, session);
    addFrameworkCommands(driver, session);
    addUiCommands(driver, session);
    addStateCommands(driver, session);
    addDataCommands(driver, session);
    addPlatformCommands(driver, session);
    addAdsCommands(driver, session);
    addRewardCommands(driver, session);
    addStartupCommands(driver, session);
    addNetCommands(driver, session);
    addViewCommands(driver, session);
    addActivityCommands(driver, session);
    addMinigameCommands(driver, session);
    addBoardCommands(driver, session);
    addGameCommands(driver, session);
    addMainCommands(driver, session);
    addGuideCommands(driver, session);
    addDialogCommands(driver, session);
    addExchangeCommands(driver, session);
    addPopupCommands(driver, session);
    addAuditCommands(driver, session);
    addWithdrawCommands(driver, session);
    addAchievementCommands(driver, session);
    addGuideViewCommands(driver, session);
    addCampaignCommands(driver, session);
    addLuckyDrawCommands(driver, session);
    addBonusPoolCommands(driver, session);
    addInvitationCommands(driver, session);
    addMallCommands(driver, session);
    addWallCommands(driver, session);
    addPlayScreenCommands(driver, session);
    addPrizeCommands(driver, session);
    addWelfareCommands(driver, session);
    addDevPanelCommands(driver, session);
}

// Fills only config.platform. On failure it prints the reason, returns false and leaves that field
// as it was, because the exception comes before the assignment.
bool startPlatform(AppConfig& config, const HostOptions& options, const std::filesystem::path& dataDir,
                   std::ostream& err, std::string_view who) {
    PlatformOptions platform;
    platform.resourcesDir = options.resources;
    platform.dataDir = dataDir;
    platform.backendUrl = options.backendUrl;
    platform.partnerUrl = options.partnerUrl;
    platform.shellConfig = options.shellConfig;
    platform.echoLog = options.echoLog;
    try {
        config.platform = std::make_shared<Platform>(platform);
    } catch (const std::exception& e) {
        err << who << ": the platform did not start: " << e.what() << "\n";
        return false;
    }
    return true;
}

// Returns the text of the problem, or nullopt when the folder can be used; the caller adds its own
// prefix and picks the exit code.
std::optional<std::string> checkResources(const std::filesystem::path& resources) {
    std::error_code ec;
    // The error_code form keeps a bad path from throwing. `ec` itself is not read, because a
    // failed lookup yields a status that one of the two tests below turns down. Links are
    // followed, so a link to a folder passes.
    const auto status = std::filesystem::status(resources, ec);
    if (!std::filesystem::exists(status))
        return "the resources folder " + resources.string() + " does not exist (give it with --resources)";
    if (!std::filesystem::is_directory(status))
        return "the resources folder " + resources.string() + " is not a folder (give it with --resources)";
    return std::nullopt;
}

// Handles both directions of a change: the store starting to fail and the store working again.
void reportStoreHealth(std::ostream& err, std::string_view who, const StoreHealth& health) {
    if (health.failing)
        err << who << ": progress is NOT being saved: the preferences store " << health.store
            << " cannot be written: " << health.error << "\n";
    else
        err << who << ": the preferences store " << health.store << " is written again\n";
    err.flush();
}

// Only answers the question; the caller prints and stops. The span is counted on the engine's
// unscaled time, so a headless run reaches it in virtual seconds, not real ones. A store that
// recovers before the limit clears `failing` and ends the wait.
bool storeGaveUp(App& app) {
    const StoreHealth& h = app.storeHealth();
    return h.failing && app.engine().time().unscaledTime - h.failingSince >= kStoreRetrySeconds;
}

std::string storeGaveUpMessage(const StoreHealth& h) {
    return "the preferences store " + h.store + " still cannot be written after " +
           std::to_string(static_cast<int>(kStoreRetrySeconds)) + " s of retries (" + h.error +
           "); ending rather than losing more progress";
}

int runHeadless(const HostOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
    engine::Log::setEcho(options.echoLog);
    constexpr std::string_view who = "catmerge run";

    std::ifstream scriptFile;
    // Points at the caller's stream unless a script file is given. `scriptFile` is declared
    // outside the `if` so that the pointer stays good for the whole run.
    std::istream* script = &in;
    if (options.script) {
        scriptFile.open(*options.script);
        if (!scriptFile) {
            err << who << ": cannot read the script " << options.script->string() << ": " << std::strerror(errno)
                << "\n";
            return kExitUsage;
        }
        script = &scriptFile;
    }

    AppConfig config;
    try {
        // The data folder is not chosen yet, so an empty path goes in and is replaced further
        // down. Checking the options first means that a typing mistake neither makes a folder nor
        // takes a lock.
        config = makeAppConfig(options, {}, false);
    } catch (const std::invalid_argument& e) {
        err << who << ": " << e.what() << "\n";
        return kExitUsage;
    }
    if (auto problem = checkResources(config.resourcesDir)) {
        err << who << ": " << *problem << "\n";
        return kExitUsage;
    }

    // Declared before the lock, the session and the driver, so it is destroyed after them. Moved
    // below them, it would remove the folder while they still exist.
    TempFolder temp;
    std::filesystem::path dataDir;
    if (options.dataDir) {
        dataDir = *options.dataDir;
    } else {
        try {
            dataDir = temp.create();
        } catch (const std::exception& e) {
            err << who << ": cannot make a data folder: " << e.what() << "\n";
            return kExitUsage;
        }
        err << who << ": no --data-dir given; using the fresh folder " << dataDir.string() << " (removed at exit)\n";
    }
    // The result is kept in a local so that the lock lasts until the function returns, past the
    // final save.
    auto lock = DataFolderLock::acquire(dataDir, who);
    if (!lock) {
        err << who << ": " << lock.error() << "\n";
        return kExitUsage;
    }

    config.dataDir = dataDir;
    // Has to be set before the session is made, because the session is built from this config.
    // `err` is captured by reference and must outlive the session.
    config.onStoreHealth = [&err, who](const StoreHealth& h) { reportStoreHealth(err, who, h); };
    // The session takes the platform from the config, so the platform has to be started first.
    if (!startPlatform(config, options, dataDir, err, who)) return kExitUsage;
    std::unique_ptr<Session> session;
    try {
        session = std::make_unique<Session>(config);
    } catch (const std::exception& e) {
        err << who << ": the app did not start: " << e.what() << "\n";
        return kExitUsage;
    }
    Driver driver;
    // The commands refer to the object behind `session`, so the driver must not run again once
    // session.reset() has been called below.
    addCommands(driver, *session);
    QuitSignals signals;
    bool gaveUp = false;
    // Runs after each command and stops the script on a quit signal or when the store has failed
    // for too long. `gaveUp` makes sure that the message is printed once, and running() is asked
    // before app() because a script may have quit the app itself.
    driver.addAfterCommand([&](Json&) {
        if (signals.requested()) driver.stop();
        if (!gaveUp && session->running() && storeGaveUp(session->app())) {
            gaveUp = true;
            err << who << ": " << storeGaveUpMessage(session->app().storeHealth()) << "\n";
            driver.stop();
        }
    });
    int code = driver.run(*script, out, [&signals] { return signals.requested(); });
    // A signal makes the run count as failed, even if each command up to then succeeded.
    if (signals.requested()) {
        err << who << ": " << signals.name() << ": quitting cleanly before the script's end\n";
        code = kExitCommandFailed;
    }
    // The end of the script is a clean quit, as closing the app would be.
    try {
        // quit() can fail in two ways: a Status when the last changes were not saved, or an
        // exception. Both set the exit code and then go on, so that the teardown below still
        // happens.
        if (engine::Status st = session->quit(); !st) {
            err << who << ": the last changes were not saved: " << st.error() << "\n";
            code = kExitCommandFailed;
        }
    } catch (const std::exception& e) {
        err << who << ": quitting failed: " << e.what() << "\n";
        code = kExitCommandFailed;
    }
    // Comes after the quit so that a run stopped by the store counts as failed even when the last
    // save went through.
    if (gaveUp) code = kExitCommandFailed;
    // The releases are done by hand because `config` is declared before `temp`: left to the end of
    // the function, the platform that `config` holds would outlive the temporary folder.
    session.reset();
    // The back end goes before the data folder it keeps its storage in.
    config.platform.reset();
    return code;
}

// Parses the arguments, hands the chosen subcommand its options and returns the process's exit
// code.
int hostMain(int argc, char** argv) {
    CLI::App cli{"catmerge: the cat-merge game on its stand-in engine"};
    cli.require_subcommand(1);

    // Holds what the parser writes for one subcommand. The Option pointers belong to `cli` and
    // serve to ask whether an option was given at all, which the plain values cannot tell.
    struct Parsed {
        HostOptions options;
        std::string dataDir, resources, script;
        CLI::Option* dataDirOpt = nullptr;
        CLI::Option* resourcesOpt = nullptr;
        // Stays null for `play`, which has no --script option.
        CLI::Option* scriptOpt = nullptr;
        CLI::Option* seedOpt = nullptr;
        CLI::Option* startOpt = nullptr;
        CLI::Option* backendUrlOpt = nullptr;
        CLI::Option* partnerUrlOpt = nullptr;
        CLI::Option* shellConfigOpt = nullptr;
        std::string backendUrl, partnerUrl, shellConfig;
        std::uint64_t seed = 0;
        double start = 0;
    };
    // One per subcommand, so their options do not mix. The parser keeps references to these
    // fields, so both must stay in place until parsing is done.
    Parsed run, play;

    // Adds the options common to run and play. Those with a usable default are written straight
    // into p.options; the others go to plain fields first and are copied by finish() only when
    // given.
    auto shared = [](CLI::App* sub, Parsed& p, const std::string& dataDefault) {
        p.dataDirOpt = sub->add_option("--data-dir", p.dataDir, "data folder (preferences, files); " + dataDefault);
        p.seedOpt = sub->add_option("--seed", p.seed, "random seed kept by the app");
        sub->add_option("--screen", p.options.screen, "screen size WIDTHxHEIGHT")->capture_default_str();
        p.startOpt = sub->add_option("--start-time", p.start, "Unix time the wall clock starts at");
        p.resourcesOpt = sub->add_option("--resources", p.resources,
                                         "resources folder (default: " + p.options.resources.string() + ")");
        sub->add_flag("--echo-log", p.options.echoLog, "copy log lines to standard error");
        sub->add_flag("--off-device", p.options.offDevice,
                      "run the library as on a desktop: no Java layer (no shell), the bridge's off-device form");
        sub->add_flag("--dev", p.options.dev, "start in the developer scene (the test panels) instead of the game");
        sub->add_option("--scene", p.options.firstScene, "scene loaded at start (\"none\": no scene)")
            ->capture_default_str();
        p.backendUrlOpt =
            sub->add_option("--backend-url", p.backendUrl, "use the back end at this address instead of starting one");
        p.partnerUrlOpt = sub->add_option("--partner-url", p.partnerUrl,
                                          "with --backend-url: where that back end's partner stand-ins serve");
        p.shellConfigOpt =
            sub->add_option("--shell-config", p.shellConfig, "shell settings over resources/shell/config.json");
    };
    auto* runCmd = cli.add_subcommand("run", "headless on the virtual clock, driven by a script of line commands");
    shared(runCmd, run, "default: a fresh temporary folder, removed at exit");
    run.scriptOpt = runCmd->add_option("--script", run.script, "script file (default: standard input)");
    auto* playCmd = cli.add_subcommand("play", "real time, with commands typed at a prompt");
    shared(playCmd, play, "default: ./data");
    playCmd->add_flag("--json", play.options.playJson, "show each command's whole JSON answer");
    playCmd->add_flag("--tree", play.options.playTree, "show the full UI tree under the screen");
    BackendServiceOptions service;
    // Set before the options are added, because the help text of --config quotes this path as the
    // default.
    service.configFile = engine::Resources::defaultRoot() / "backend" / "config.json";
    std::string serviceData, serviceConfig;
    auto* backendCmd = cli.add_subcommand(
        "backend", "the stand-in back end alone, until SIGINT, SIGTERM or the end of standard input");
    backendCmd->add_option("--port", service.port, "port on 127.0.0.1 (default 0: a free one)");
    auto* serviceDataOpt =
        backendCmd->add_option("--data-dir", serviceData, "folder of its storage (default: in memory)");
    auto* serviceConfigOpt = backendCmd->add_option("--config", serviceConfig,
                                                    "settings file (default: " + service.configFile.string() + ")");
    backendCmd->add_flag("--ignore-stdin", service.ignoreStdin, "keep serving after standard input ends");

    // Without arguments, the help text is printed in place of the parser's complaint about a
    // missing subcommand, but the exit code still says that the usage was wrong.
    if (argc <= 1) {
        std::cout << cli.help();
        return kExitUsage;
    }
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit() prints the help or the error message and returns 0 for a request such as --help.
        // The parser's various other codes are folded into kExitUsage.
        int rc = cli.exit(e);
        return rc == 0 ? kExitOk : kExitUsage;
    }

    // Copies only the options that were given, so the optional fields stay empty otherwise. With
    // `--seed 0` the seed is set to 0; without the option it stays unset, and a headless run then
    // uses 1.
    auto finish = [](Parsed& p) {
        if (p.dataDirOpt->count()) p.options.dataDir = p.dataDir;
        if (p.resourcesOpt->count()) p.options.resources = p.resources;
        if (p.seedOpt->count()) p.options.seed = p.seed;
        if (p.startOpt->count()) p.options.startTime = p.start;
        if (p.scriptOpt && p.scriptOpt->count()) p.options.script = p.script;
        if (p.backendUrlOpt->count()) p.options.backendUrl = p.backendUrl;
        if (p.partnerUrlOpt->count()) p.options.partnerUrl = p.partnerUrl;
        if (p.shellConfigOpt->count()) p.options.shellConfig = p.shellConfig;
        return p.options;
    };
    // Handled apart from the rest, since the back end alone needs neither HostOptions nor a
    // session.
    if (backendCmd->parsed()) {
        if (serviceDataOpt->count()) service.dataDir = serviceData;
        if (serviceConfigOpt->count()) service.configFile = serviceConfig;
        return runBackendService(service, std::cout, std::cerr);
    }
    if (runCmd->parsed()) return runHeadless(finish(run), std::cin, std::cout, std::cerr);
    HostOptions options = finish(play);
    // The default folder is filled in only for play. A headless run leaves it empty on purpose,
    // which makes runHeadless create a temporary one.
    if (!options.dataDir) options.dataDir = "data";
    return playInteractive(options);
}

}  // namespace app
