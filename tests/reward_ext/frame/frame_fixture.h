// SPDX-License-Identifier: MIT
// A reward-layer world for the campaign page framework: the view fixture
// (engine, memory preferences, the shipped views and campaign templates, the
// host object, the bridge double) with a login whose switches the test sets,
// and the reward views' component types registered.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "reward/view/registration.h"
#include "reward/view/view_fixture.h"

namespace rewardtest {

class CampaignFrameTest : public RewardViewTest {
protected:
    CampaignFrameTest() { catmerge::ensureRewardViewComponents(engine::ComponentRegistry::global()); }

    // A login reply whose switches are all `rest`, except those listed.
    void loginWith(int rest, std::initializer_list<std::pair<const char*, int>> switches = {}) {
        login();
        auto& map = catmerge::FrameConst::loginInfo->configDto.gameScenesMap;
        for (auto name : catmerge::GameScenesMap::names()) map.set(name, rest);
        for (const auto& [name, value] : switches) map.set(name, value);
    }

    // Index of the first log line holding `part` at or after `from`; -1 for none.
    int logIndex(const std::string& part, int from = 0) const {
        for (int i = from; i < static_cast<int>(logs.size()); ++i)
            if (logs[static_cast<std::size_t>(i)].message.find(part) != std::string::npos) return i;
        return -1;
    }
};

}  // namespace rewardtest
