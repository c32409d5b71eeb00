// SPDX-License-Identifier: MIT
// A reward-layer world with views: the reward-core fixture (engine, memory
// preferences, own resources folder, bridge double), the shipped view assets
// and templates copied into the test's resources, and the host object SDKGaming.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/browser.h"
#include "engine/ugui/canvas.h"
#include "platform/bridge/sdk_gaming.h"
#include "reward/core/ad_model.h"
#include "reward/core/core_fixture.h"
#include "reward/core/login_info.h"
#include "reward/guides/qz_rate_view.h"
#include "reward/view/sdk_res_config.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/view/sdk_view_life_listener.h"
#include "reward_ext/frame/sdk_extends_res_config.h"

namespace rewardtest {

// Records every event it is told, in order.
class RecordingListener : public catmerge::SDKViewLifeListener {
public:
    std::vector<std::string> events;
    void OnShow() override { events.push_back("OnShow"); }
    void OnOpen() override { events.push_back("OnOpen"); }
    // The error text becomes part of the entry, so comparing the list also checks the reason.
    void OnFail(const std::string& error) override { events.push_back("OnFail:" + error); }
    void OnHide() override { events.push_back("OnHide"); }
    void OnDestroy() override { events.push_back("OnDestroy"); }
};

// The base for tests that open real views. Assets and host are in place before a derived fixture's
// constructor runs, but nobody is logged in: a test that needs an account calls login() first.
class RewardViewTest : public RewardCoreTest {
protected:
    RewardViewTest() {
        // Browser keeps static state, which would carry over from one test to the next, so it is
        // cleared here and again in the destructor.
        engine::Browser::clear();
        for (const char* asset :
             {"SDKResConfig.json", "SDKCommonResConfig.json", "SDKExtendsResConfig.json", "SDKConfig_Android.json",
              "SDKServiceConfig.json", "KDLanguages.json", "KDCountry.json"})
            if (std::filesystem::exists(engine::Resources::defaultRoot() / asset)) copyShipped(asset);
        // Unlike the single assets above, these folders have to exist: directory_iterator throws
        // on a missing one, and the fixture then fails to construct.
        for (const char* folder : {"ui/reward", "ui/campaign"})
            for (const auto& entry : std::filesystem::directory_iterator(engine::Resources::defaultRoot() / folder))
                copyShipped(std::string(folder) + "/" + entry.path().filename().string());
        for (const auto& entry : std::filesystem::directory_iterator(engine::Resources::defaultRoot() / "sound/reward"))
            copyShipped("sound/reward/" + entry.path().filename().string());
        // Comes after the copying, so the configs and templates are already there when the host
        // object is created.
        host = catmerge::SDKGaming::Create(*eng);
    }
    ~RewardViewTest() override { engine::Browser::clear(); }

    // Reads from the default root and writes through writeResource, so tests work on copies. A
    // file that cannot be opened arrives as empty text.
    void copyShipped(const std::string& relPath) {
        std::ifstream in(engine::Resources::defaultRoot() / relPath);
        std::stringstream text;
        text << in.rdbuf();
        writeResource(relPath, text.str());
    }

    // A login reply held, with the daily_task switch (which gates the banner).
    void login(int dailyTask = 1) {
        auto info = std::make_shared<catmerge::LoginInfo>();
        info->configDto.gameScenesMap.daily_task = dailyTask;
        info->accountDto.inviteCode = "INV12345";
        info->accountDto.accessToken = "0123456789abcdef0123456789abcdef";
        info->accountDto.deviceId = "device-secret";
        info->accountDto.email = "player@example.com";
        info->accountDto.userId = 10000042;
        // The static pointer shares ownership, so the login outlives this call. A second login()
        // replaces the whole object instead of changing fields in the held one.
        catmerge::FrameConst::loginInfo = info;
    }

    void frame(float dt = 1.0f / 60) { eng->tick(dt); }
    // `seconds` in frames of `dt`.
    void run(double seconds, float dt = 0.1f) {
        // run(0.3) ticks at t = 0, 0.1 and 0.2, which makes three. A length between steps rounds
        // up, so run(0.25) makes three as well. The 1e-9 keeps a sum that rounding leaves a hair
        // short of the end from adding a tick.
        for (double t = 0; t < seconds - 1e-9; t += dt) eng->tick(dt);
    }

    // Names only, in call order and with repeats; arguments have to be read from bridge->calls.
    std::vector<std::string> bridgeMethods() const {
        std::vector<std::string> out;
        for (const auto& c : bridge->calls) out.push_back(c.method);
        return out;
    }

    catmerge::SDKUIManager& views() { return catmerge::SDKUIManager::Instance(); }

    // Set at the end of the constructor and not deleted by this fixture.
    catmerge::SDKGaming* host = nullptr;
};

}  // namespace rewardtest
