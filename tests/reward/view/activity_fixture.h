// SPDX-License-Identifier: MIT
// A reward-layer world for the activities: the view fixture (engine, memory
// preferences, shipped views, host object, bridge double), web requests to a
// loopback stub whose answers the test sets by path, a login with the box
// switches on and a signed header (the test main resets every process-wide
// state before and after each test).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/process_state.h"
#include "engine/web.h"
#include "platform/net/net_fixture.h"
#include "reward/view/sdk_res_config.h"
#include "reward/view/view_fixture.h"

namespace rewardtest {

inline constexpr const char* kGame = "/overseas_game_service";

class ActivityTest : public RewardViewTest {
protected:
    ActivityTest() : web(*eng) {
        catmerge::ServiceSettings settings;
        settings.productionHost = settings.testHost = server.base();
        settings.signingKey = "TestKey";
        catmerge::FrameConst::SetServiceSettings(settings);
        loginWithBoxes();
    }

    void loginWithBoxes(int on = 1) {
        login();
        auto& map = catmerge::FrameConst::loginInfo->configDto.gameScenesMap;
        map.Openbox__float = map.Openbox__bubble = map.Openbox__popup = map.Openbox__offline = on;
        catmerge::FrameConst::loginInfo->accountDto.symbol = "Rp";
        catmerge::FrameConst::AdHeader = nettest::kHeader;
    }

    // Runs frames of 1/60 s until `done` holds; bounded, so a lost answer fails instead of hanging.
    bool pumpUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            web.waitForActivity(2);
            eng->tick(1.0f / 60);
        }
        return done();
    }
    // `seconds` of frames of 1/60 s, letting web answers in.
    void advance(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) {
            web.waitForActivity(0);
            eng->tick(1.0f / 60);
        }
    }

    void answer(const std::string& path, const std::string& body, int status = 200) {
        server.answer(std::string(kGame) + path, nettest::Reply{status, body});
    }
    int requests(const std::string& path) const { return server.count(std::string(kGame) + path); }

    // Answers the latest ad with events, in order.
    void adEvents(std::initializer_list<const char*> events) {
        for (const char* e : events) bridge->answer("PlayAd", e);
    }
    // Placements of the ads played so far, oldest first.
    std::vector<std::string> adPlacements() {
        std::vector<std::string> out;
        for (auto* c : bridge->callsOf("PlayAd")) out.push_back(c->args[0]);
        return out;
    }

    bool shown(catmerge::SceneType type) { return views().IsShow(type); }
    bool rewardPopupShown() { return views().GetCommonView(catmerge::SceneCommonType::RewardView) != nullptr; }

    nettest::TestServer server;
    engine::WebSystem web;
};

}  // namespace rewardtest
