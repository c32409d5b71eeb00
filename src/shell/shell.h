// SPDX-License-Identifier: MIT
// The stand-in app shell: the phone's Java side of the game.
//
// A Shell registers, in the engine's Java bridge runtime, the classes the game
// reaches on a phone: the helper class with its 33 static methods (login, ads,
// coins, analytics, device services), the engine player's activity holder with
// its static field "currentActivity", the activity with the locale behind it,
// and the notch helper. Class names are settings (see settings.h and
// docs/shell.md).
//
// Asynchronous methods take a callback id as their last argument and answer
// later with the message SDKCallBack to the object "SDKGaming", text
// "<id>|<payload>". Every answer is due at a time on the engine's unscaled clock
// (the call's time plus the configured delay) and leaves at the first frame at
// or after it, from a timer system at FrameStage::Tweens, so a headless run
// repeats frame for frame. Answers that need the back end (login, coins) are
// sent by the shell's own HTTP client on a worker thread as soon as the call
// comes; with ShellOptions::waitForReplies a due answer waits for its reply
// (bounded by the request time-out), otherwise it leaves at the first frame the
// reply is in.
//
// The shell keeps a call log of every method called (arguments with secrets
// masked), in memory and as JSON lines in its data folder, beside the journals
// of analytics, attribution and profile events. Main thread only; destroying a
// shell unregisters its classes and drops the answers not yet sent, as a killed
// app would.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/java.h"
#include "engine/result.h"
#include "shell/settings.h"

namespace shell {

class ServiceClient;
class PendingReply;
struct ServiceReply;

inline constexpr std::string_view kHostObject = "SDKGaming";
inline constexpr std::string_view kCallbackMessage = "SDKCallBack";
inline constexpr std::string_view kOkSpinReadyMessage = "OnOkSpinReady";

struct ShellOptions {
    // The shell's own folder: its device id and the JSON-lines journals. Empty:
    // nothing is written and the device id lasts as long as the shell.
    std::filesystem::path dataDir;
    // Headless runs: a due answer waits for its back-end reply instead of
    // leaving at a later frame.
    bool waitForReplies = false;
};

struct ShellCall {
    double time = 0;  // unscaled engine time
    std::string method;
    std::vector<std::string> args;  // rendered, secrets masked
};

// A partner app the offer wall had the shell open.
struct LaunchedApp {
    std::string pkgName;
    std::string clsName;
    std::string link;
    bool installed = false;  // false: the store page of the link
};

class Shell {
public:
    Shell(engine::Engine& engine, Settings settings, ShellOptions options = {});
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    const Settings& settings() const { return m_settings; }
    // Changes one setting (null restores its default); new class names are
    // registered at once, in place of the old ones.
    engine::Status set(std::string_view key, Json value);

    const std::string& deviceId() const { return m_deviceId; }
    std::size_t pendingAnswers() const { return m_pending.size(); }
    // Oldest first; at most callCapacity() records.
    const std::deque<ShellCall>& calls() const { return m_calls; }
    static constexpr std::size_t callCapacity() { return 1000; }
    bool bannerShown() const { return m_bannerShown; }
    const std::string& clipboard() const { return m_clipboard; }
    // Oldest first.
    const std::vector<LaunchedApp>& launchedApps() const { return m_launched; }

    // "analytics", "attribution", "profile" or "calls": <dataDir>/<name>.jsonl.
    std::filesystem::path journalPath(std::string_view name) const;
    // The files of a journal that exist, oldest first: the rolled ones, then the current one.
    static std::vector<std::filesystem::path> journalFiles(const std::filesystem::path& dataDir, std::string_view name);

private:
    class Timer;
    struct Pending {
        double due = 0;
        std::uint64_t seq = 0;
        std::shared_ptr<const PendingReply> reply;  // null: nothing to wait for
        std::function<void(const ServiceReply*)> run;
    };

    void registerClasses();
    void unregisterClasses();
    engine::JavaClassHandler helperClass();
    void loadDeviceId();

    void runDue();
    void schedule(double delay, std::function<void(const ServiceReply*)> run,
                  std::shared_ptr<const PendingReply> reply = nullptr);
    void answerLater(double delay, std::string id, std::string payload);
    void answer(const std::string& id, const std::string& payload);

    void record(std::string_view method, const engine::JavaArgs& args);
    bool writeJournal(std::string_view name, const Json& line);
    void rollJournal(std::string_view name);

    engine::Result<std::shared_ptr<const PendingReply>> post(std::string_view path, const Json& body);
    void login(const std::string& id);
    void coinCall(const std::string& id, std::string_view method, std::string_view path, Json data, std::string member);
    void playAd(const std::string& placement, const std::string& adType, const std::string& id);
    void initOkSpin(const std::vector<std::string>& placements);
    void openGame(const std::string& pkgName, const std::string& clsName, const std::string& link,
                  const std::string& id);
    void report(std::string_view method, std::string_view journal, const std::string& name,
                const std::string& valuesJson, const std::string* id);

    engine::Engine& m_engine;
    Settings m_settings;
    ShellOptions m_options;
    std::unique_ptr<ServiceClient> m_client;
    std::unique_ptr<Timer> m_timer;
    std::vector<Pending> m_pending;
    std::uint64_t m_nextSeq = 0;
    Settings::Classes m_registered;

    std::string m_deviceId;
    std::string m_prdId;    // from the game's login configuration, once it names one
    std::string m_channel;  // likewise
    engine::JavaInstancePtr m_activity;
    std::uint64_t m_adsPlayed = 0;
    std::set<std::string> m_okSpinReady;
    std::vector<LaunchedApp> m_launched;
    bool m_bannerShown = false;
    std::string m_clipboard;
    std::deque<ShellCall> m_calls;
    bool m_journalWarned = false;
};

}  // namespace shell
