// SPDX-License-Identifier: MIT
// A fresh engine, an in-memory preferences store and a small stand-in of the
// app shell's helper class that records every call the bridge makes.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core_fixture.h"
#include "engine/java.h"
#include "engine/prefs.h"
#include "platform/bridge/platform_util.h"
#include "platform/bridge/platform_util_android.h"
#include "platform/bridge/sdk_gaming.h"
#include "reward/core/config_manager.h"
#include "reward/core/frame_const.h"
#include "reward/core/sdk_config.h"
#include "reward/core/timer_manager.h"
#include "reward/view/sdk_ui_manager.h"

namespace bridgetest {

// Sets up a bridge test in which Java is played by C++ handlers. FakeHelper::install registers a
// handler for each name in helperMethods and a player class with an activity; BridgeTest then
// tells PlatformUtilAndroid to use these class names. Calls travel from the bridge into
// FakeHelper::calls, and answers travel back as messages to the SDKGaming object, handled on the
// next frame. A test that expects answers calls makeHost first, since the constructor creates no
// host.
inline constexpr const char* kHelper = "com.test.BridgeHelper";
inline constexpr const char* kPlayer = "com.test.Player";
inline constexpr const char* kActivity = "com.test.Activity";

// Every method name the helper class carries.
inline const std::vector<std::string>& helperMethods() {
    // Built once and shared. A name not listed here gets no handler, so a new bridge method has to
    // be added before its calls can be recorded.
    static const std::vector<std::string> names = {"copyToClipBoard",
                                                   "loginAgain",
                                                   "sdkInit",
                                                   "playAd",
                                                   "getCoinConfigList",
                                                   "getUserCoinInfo",
                                                   "getUserCoinInfoSysCode",
                                                   "generateCoinSysCode",
                                                   "addUserScore",
                                                   "subUserScore",
                                                   "reportEvent",
                                                   "reportAFEvent",
                                                   "reportUserProfile",
                                                   "openWithdraw",
                                                   "getLanguagesAndCountry",
                                                   "showMediationDebugger",
                                                   "initApplovinMax",
                                                   "getVersionCode",
                                                   "composeEmail",
                                                   "startVibrate",
                                                   "isVpnConnected",
                                                   "isWifiProxyConnect",
                                                   "share",
                                                   "getAdId",
                                                   "getLazadaMacro",
                                                   "openLazada",
                                                   "openGame",
                                                   "initOKSpin",
                                                   "isOKSpinReady",
                                                   "openOKSpin",
                                                   "showBanner",
                                                   "hideBanner",
                                                   "isInstalled"};
    return names;
}

// The handlers keep a pointer to this object, so it must not move or die while its class is
// registered.
class FakeHelper {
public:
    struct Call {
        std::string method;
        std::vector<std::string> args;  // engine::describe of each argument
        engine::JavaArgs raw;
    };

    std::vector<Call> calls;
    // What a method returns (null when absent); methods in `throwing` fail.
    std::map<std::string, engine::JavaValue> results;
    std::set<std::string> throwing;

    void install() {
        engine::JavaClassHandler helper;
        for (const auto& name : helperMethods()) {
            helper.staticMethod(name, [this, name](const engine::JavaArgs& args) {
                Call call{name, {}, args};
                for (const auto& a : args) call.args.push_back(engine::describe(a));
                // Recorded before the throwing check, so a call that fails is still visible to the
                // test.
                calls.push_back(std::move(call));
                if (throwing.count(name)) throw engine::JavaException("java.lang.IllegalStateException: no " + name);
                auto it = results.find(name);
                // A default JavaValue stands for null, so a test sets up just the results it cares
                // about.
                return it == results.end() ? engine::JavaValue() : it->second;
            });
        }
        engine::JavaRuntime::registerClass(kHelper, std::move(helper));
        // One activity object is shared by all reads of the field, so the bridge meets the same
        // instance each time.
        auto activity = std::make_shared<engine::JavaInstance>(kActivity);
        engine::JavaClassHandler player;
        player.staticField("currentActivity", [activity] { return engine::JavaValue(activity); });
        engine::JavaRuntime::registerClass(kPlayer, std::move(player));
    }

    // Searches from the end, so repeated calls give the newest. The pointer refers into `calls`
    // and becomes invalid when a further call makes the vector grow; null means the method was not
    // called.
    const Call* last(const std::string& method) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->method == method) return &*it;
        return nullptr;
    }
};

class BridgeTest : public enginetest::EngineTest {
protected:
    BridgeTest() {
        prefs = engine::Prefs::inMemory();
        engine::Prefs::setCurrent(prefs.get());
        // Clears classes left by an earlier test in the same process before registering this
        // test's double.
        engine::JavaRuntime::reset();
        helper.install();
        catmerge::PlatformUtilAndroid::SetClassNames({kHelper, kPlayer});
    }
    // Drops the handlers while `helper` still exists, because they point into it.
    ~BridgeTest() override { engine::JavaRuntime::reset(); }

    catmerge::SDKGaming* makeHost() {
        // Until this runs, `host` is null and a message to SDKGaming has no receiver.
        host = catmerge::SDKGaming::Create(eng);
        return host;
    }
    // The Java layer answers `id` the way the shell does; delivered in the next frame.
    void answer(const std::string& id, const std::string& payload) {
        engine::JavaRuntime::sendMessage("SDKGaming", "SDKCallBack", id + "|" + payload);
        // The message is handled on a tick; without this frame the test would look at its result
        // too early.
        frame();
    }
    void frame() { eng.tick(1.0f / 60); }
    int logsContaining(const std::string& text) const {
        int n = 0;
        // Adds 1 per message that contains the text, even when the text occurs in it twice.
        for (const auto& m : logs) n += m.message.find(text) != std::string::npos;
        return n;
    }

    std::unique_ptr<engine::Prefs> prefs;
    FakeHelper helper;
    catmerge::SDKGaming* host = nullptr;
};

}  // namespace bridgetest
