// SPDX-License-Identifier: MIT
// The shipped assets: every row names a template that loads and opens.
#include <gtest/gtest.h>

#include "reward/view/audio_manager.h"
#include "reward/view/sdk_res_config.h"
#include "view_fixture.h"

namespace rewardtest {
namespace {

// Opens each row of the shipped view tables and asks for the clip of each sound, so that a missing
// or broken asset fails under its own name.
class ShippedViewsTest : public RewardViewTest {};

TEST_F(ShippedViewsTest, EveryRowOpensItsTemplate) {
    auto& res = catmerge::SDKResConfig::Instance();
    EXPECT_FALSE(res.logViewEnabled) << "the shipped asset keeps the developer log view off";
    // Switched on only after its shipped value is checked, so that this gate cannot keep a row
    // from opening in the loop.
    res.logViewEnabled = true;
    ASSERT_FALSE(res.uiConfig.empty());
    for (const auto& row : res.uiConfig) {
        auto listener = std::make_shared<RecordingListener>();
        views().ShowView(row.type, listener);
        EXPECT_EQ(listener->events, (std::vector<std::string>{"OnShow", "OnOpen"})) << row.view;
        EXPECT_TRUE(views().IsShow(row.type)) << row.view;
    }
    for (const auto& row : catmerge::SDKCommonResConfig::Instance().uiConfig)
        EXPECT_NE(views().ShowView(row.type, nullptr), nullptr) << row.view;
    frame();
    // Covers both loops and the frame after them, so an error logged by a view that did open is
    // caught as well.
    for (const auto& m : logs) EXPECT_NE(m.kind, engine::LogKind::Error) << m.message;
}

TEST_F(ShippedViewsTest, EverySoundHasAClip) {
    auto* player = catmerge::AudioManager::Instance();
    ASSERT_NE(player, nullptr);
    // The cast walks SoundName by value from 0 to 7; a sound added after those needs a higher
    // bound.
    for (int i = 0; i < 8; ++i) {
        auto name = std::string(toString(static_cast<catmerge::SoundName>(i)));
        EXPECT_NE(player->GetAudioClip(name), nullptr) << name;
    }
}

}  // namespace
}  // namespace rewardtest
