// SPDX-License-Identifier: MIT
// A reward world for the prize pages (envelope, christmas trees, new lucky
// wheel): views, the campaign templates and a loopback server whose answers
// the test sets by path, with the login's switches on.
#pragma once

#include <string>

#include "reward/view/registration.h"
#include "reward/withdraw/withdraw_fixture.h"

namespace rewardtest {

class PrizeTest : public WithdrawFixture {
protected:
    PrizeTest() {
        catmerge::ensureRewardViewComponents(engine::ComponentRegistry::global());
        accountIs("THB");
        setSwitches(1);
    }

    void setSwitches(int value) {
        auto& map = catmerge::FrameConst::loginInfo->configDto.gameScenesMap;
        for (auto name : catmerge::GameScenesMap::names()) map.set(name, value);
    }
    void answerGame(const std::string& path, int code, const std::string& data, const char* msg = "success") {
        answer(std::string(kGame) + path, code, data, msg);
    }
    int gameRequests(const std::string& path) const { return requests(std::string(kGame) + path); }
    // The values of the campaign pages' analytics events of that name, oldest first.
    std::vector<catmerge::BridgeValues> events(const std::string& name) { return reported(name); }
};

}  // namespace rewardtest
