// SPDX-License-Identifier: MIT
// A fresh reward-layer world per test: an engine on the virtual clock, an
// in-memory preferences store, a resources folder of the test's own, log
// lines captured, and a bridge double that records each call and lets the test
// answer it. The tests' main resets every process state before each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "platform/bridge/platform_util.h"
#include "reward/core/config_manager.h"
#include "reward/core/frame_const.h"
#include "reward/core/languages_tool.h"
#include "reward/core/player_info.h"
#include "reward/core/score_sys.h"
#include "reward/core/sdk_config.h"
#include "reward/core/time_mgr.h"
#include "reward/core/timer_manager.h"

namespace rewardtest {

// One bridge call: the operation, its text arguments and its answer callback.
struct BridgeCall {
    std::string method;
    std::vector<std::string> args;
    // Filled by the reporting calls, whose data is a set of values and not plain text; empty for
    // the others.
    catmerge::BridgeValues values;
    // Empty for operations that have no answer, so it must be tested before it is called.
    catmerge::BridgeCallback callback;
};

// Stands in for the platform. Operations with a callback only store it, so nothing is answered
// until the test does so, and the test decides the order and the moment of each reply.
class FakeBridge : public catmerge::PlatformUtil {
public:
    std::vector<BridgeCall> calls;
    // Package names for which IsInstalled answers true; empty unless a test fills it.
    std::vector<std::string> installed;
    // What GetAdId answers, and how often it was asked.
    std::string adId = "ad-id";
    int adIdAsks = 0;

    // Calls of `method`, oldest first.
    std::vector<BridgeCall*> callsOf(const std::string& method) {
        // The pointers lead into `calls` and become invalid when another call is recorded or the
        // list is cleared, so use them at once.
        std::vector<BridgeCall*> out;
        for (auto& c : calls)
            if (c.method == method) out.push_back(&c);
        return out;
    }
    // Answers the latest call of `method`; false when there is none.
    bool answer(const std::string& method, const std::string& text) {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->method == method) {
                // The callback is copied first because running it may record a new call, which can
                // move the entries of `calls` and leave `it` dangling.
                auto cb = it->callback;
                if (cb) cb(text);
                // True means that the call was found, even if it had no callback to run.
                return true;
            }
        return false;
    }

    void CopyToClipBoard(const std::string& content) override { record("CopyToClipBoard", {content}); }
    void RequestIDFA(catmerge::BridgeCallback cb) override { record("RequestIDFA", {}, std::move(cb)); }
    void LoginAgain(catmerge::BridgeCallback cb) override { record("LoginAgain", {}, std::move(cb)); }
    void SDKInit(catmerge::BridgeCallback cb) override { record("SDKInit", {}, std::move(cb)); }
    void PlayAd(const std::string& p, const std::string& t, const std::string& b,
                catmerge::BridgeCallback cb) override {
        // The arguments are kept in the order placement, ad type, banner type, which tests compare
        // as a list.
        record("PlayAd", {p, t, b}, std::move(cb));
    }
    void GetCoinConfigList(catmerge::BridgeCallback cb) override { record("GetCoinConfigList", {}, std::move(cb)); }
    void GetUserCoinInfo(const std::string& s, catmerge::BridgeCallback cb) override {
        record("GetUserCoinInfo", {s}, std::move(cb));
    }
    void GetUserCoinInfoSysCode(const std::string& s, const std::string& c, catmerge::BridgeCallback cb) override {
        record("GetUserCoinInfoSysCode", {s, c}, std::move(cb));
    }
    void GenerateCoinSysCode(const std::string& s, catmerge::BridgeCallback cb) override {
        record("GenerateCoinSysCode", {s}, std::move(cb));
    }
    void AddUserScore(const std::string& s, const std::string& c, const std::string& b, const std::string& n,
                      catmerge::BridgeCallback cb) override {
        record("AddUserScore", {s, c, b, n}, std::move(cb));
    }
    void SubUserScore(const std::string& s, const std::string& c, const std::string& b, const std::string& n,
                      catmerge::BridgeCallback cb) override {
        record("SubUserScore", {s, c, b, n}, std::move(cb));
    }
    void ReportEvent(const std::string& name, const catmerge::BridgeValues& v, catmerge::BridgeCallback cb) override {
        // The values come last because record() takes the callback before them.
        record("ReportEvent", {name}, std::move(cb), v);
    }
    void ReportAFEvent(const std::string& name, const catmerge::BridgeValues& v) override {
        // This operation has no callback, so an empty one fills the place before the values.
        record("ReportAFEvent", {name}, {}, v);
    }
    void ReportUserProfile(const catmerge::BridgeValues& v, catmerge::BridgeCallback cb) override {
        record("ReportUserProfile", {}, std::move(cb), v);
    }
    void OpenWithdraw(const std::string& s, catmerge::BridgeCallback cb) override {
        record("OpenWithdraw", {s}, std::move(cb));
    }
    void GetLanguagesAndCountry(catmerge::BridgeCallback cb) override {
        record("GetLanguagesAndCountry", {}, std::move(cb));
    }
    void OpenRateGuide() override { record("OpenRateGuide", {}); }
    void ShowMediationDebugger() override { record("ShowMediationDebugger", {}); }
    void InitApplovinMax() override { record("InitApplovinMax", {}); }
    int GetVersionCode() override { return 1; }
    void SendEmail(const std::string& a, const std::string& t, const std::string& b) override {
        record("SendEmail", {a, t, b});
    }
    void Invite(const std::string& s, catmerge::BridgeCallback cb) override { record("Invite", {s}, std::move(cb)); }
    std::string GetAdId() override {
        // Counted and not recorded, so asking for the id adds no entry to `calls`.
        ++adIdAsks;
        return adId;
    }
    // Always gives empty text and leaves no record, so a test cannot see from `calls` that it was
    // asked.
    std::string GetLazadaMacro(const std::string&, const std::string&) override { return {}; }
    void OpenLazada(const std::string& d, const std::string& c) override { record("OpenLazada", {d, c}); }
    void OpenGame(const std::string& p, const std::string& c, const std::string& l,
                  catmerge::BridgeCallback cb) override {
        record("OpenGame", {p, c, l}, std::move(cb));
    }
    void InitOKSpin(const std::string& key, const std::vector<std::string>& ids) override {
        // Key and placement ids become one list with the key in front: a key "k" with ids "a" and
        // "b" is recorded as k, a, b.
        std::vector<std::string> args{key};
        args.insert(args.end(), ids.begin(), ids.end());
        record("InitOKSpin", args);
    }
    bool IsOKSpinReady(const std::string&) override { return false; }
    void OpenOKSpin(const std::string& id) override { record("OpenOKSpin", {id}); }
    void ShowBanner() override { record("ShowBanner", {}); }
    void HideBanner() override { record("HideBanner", {}); }
    bool IsInstalled(const std::string& pkg) override {
        // The question is recorded before the lookup, so it shows up in `calls` whatever the
        // answer.
        record("IsInstalled", {pkg});
        for (const auto& p : installed)
            if (p == pkg) return true;
        return false;
    }

private:
    void record(std::string method, std::vector<std::string> args, catmerge::BridgeCallback cb = {},
                catmerge::BridgeValues values = {}) {
        // The braces fill BridgeCall in its field order, values before callback, which is the
        // reverse of this function's parameters.
        calls.push_back({std::move(method), std::move(args), std::move(values), std::move(cb)});
    }
};

// Owns the world of one test. The constructor installs resources, preferences, engine and bridge
// as the current ones, and the destructor takes the engine down first and then the services it may
// still use. Derived fixtures can therefore rely on `eng`, `prefs` and `bridge` in their own
// constructors.
class RewardCoreTest : public ::testing::Test {
protected:
    RewardCoreTest() : m_dir(freshDir()), m_resources(m_dir) {
        engine::Log::setEcho(false);
        // The listener writes to `logs` through `this`, so the destructor has to unsubscribe it
        // before the members go.
        m_logId = engine::Log::subscribe([this](const engine::LogMessage& m) { logs.push_back(m); });
        engine::Resources::setCurrent(&m_resources);
        prefs = engine::Prefs::inMemory();
        // The store is current before the engine is built, so anything that reads preferences
        // during its construction finds this test's store.
        engine::Prefs::setCurrent(prefs.get());
        eng = std::make_unique<engine::Engine>();
        auto owned = std::make_unique<FakeBridge>();
        // The raw pointer is taken before ownership passes to PlatformUtil. It stays valid only
        // while that instance is installed.
        bridge = owned.get();
        catmerge::PlatformUtil::SetInstance(std::move(owned));
    }

    ~RewardCoreTest() override {
        // The engine goes first, while preferences, resources and the log listener are still in
        // place for whatever its shutdown uses.
        eng.reset();
        // Cleared before the store is released, so the current pointer never refers to a destroyed
        // object.
        engine::Prefs::setCurrent(nullptr);
        prefs.reset();
        engine::Resources::setCurrent(nullptr);
        engine::Log::unsubscribe(m_logId);
        // With an error code remove_all does not throw on a file it cannot delete, which would end
        // the program from within a destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    // Writes resources/<relPath> of this test.
    void writeResource(const std::string& relPath, const std::string& text) {
        auto file = m_dir / relPath;
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary that closes at the end of this statement, so the text is in
        // the file before the cache is cleared.
        std::ofstream(file) << text;
        // Without this a resource that was already read would keep its old content after being
        // overwritten.
        m_resources.clearCache();
    }

    bool logged(const std::string& part) const {
        // Matches any part of a message, so a test can look for a fragment without knowing the
        // full line.
        for (const auto& m : logs)
            if (m.message.find(part) != std::string::npos) return true;
        return false;
    }

    // Events reported through the bridge, by name, oldest first.
    std::vector<catmerge::BridgeValues> reported(const std::string& event) {
        std::vector<catmerge::BridgeValues> out;
        // The event name is the first argument and must match exactly. The values are copied, so
        // the result remains usable after `calls` changes.
        for (auto* c : bridge->callsOf("ReportEvent"))
            if (c->args[0] == event) out.push_back(c->values);
        return out;
    }

    std::unique_ptr<engine::Prefs> prefs;
    std::unique_ptr<engine::Engine> eng;
    FakeBridge* bridge = nullptr;
    std::vector<engine::LogMessage> logs;

private:
    static std::filesystem::path freshDir() {
        // Two random numbers in the name keep test processes that run at the same time out of each
        // other's folders.
        std::random_device rd;
        auto dir =
            std::filesystem::temp_directory_path() / ("catmerge-reward-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        return dir;
    }

    // Must stay above m_resources, which is constructed from this path; members are built in the
    // order they are declared.
    std::filesystem::path m_dir;
    engine::Resources m_resources;
    engine::Log::ListenerId m_logId = 0;
};

}  // namespace rewardtest
