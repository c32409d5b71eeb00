// SPDX-License-Identifier: MIT
#include "app/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/process_state.h"
#include "engine/log.h"
#include "framework/app/player.h"
#include "support/temp_dir.h"

namespace app {
namespace {

// A restart is a new process for the library: every state the old app touched
// reads as fresh in the new one, before the new app has done anything but start.
TEST(SessionRestart, EveryProcessStateTouchedBeforeARestartReadsFreshAfterIt) {
    engine::Log::setEcho(false);
    testsupport::TempDir dir;
    AppConfig config;
    config.dataDir = dir.path() / "data";
    config.resourcesDir = std::filesystem::path(CATMERGE_SOURCE_DIR) / "resources";
    Session session(config);

    std::vector<const catmerge::ProcessState::Entry*> touched;
    for (const auto* entry : catmerge::ProcessState::Entries()) {
        if (!entry->probed()) continue;
        entry->hooks.touch();
        touched.push_back(entry);
    }
    ASSERT_FALSE(touched.empty());
    for (const auto* entry : touched) EXPECT_FALSE(entry->hooks.isFresh()) << entry->name << " was not touched";

    session.restart();
    for (const auto* entry : touched) {
        // The states the start itself sets: the rolls' generator (seeded with the app's
        // seed), and the device form (the bridge and the app root's device settings).
        if (entry->name == "Utils" || entry->name == "PlatformUtil" || entry->name == "Player") {
            EXPECT_FALSE(entry->hooks.isFresh()) << entry->name << " is set by the new app's start";
            continue;
        }
        EXPECT_TRUE(entry->hooks.isFresh()) << entry->name << " outlived the restart";
    }
    // What the old app counted on the app root is gone all the same.
    EXPECT_EQ(catmerge::Player::sdkDialogNum, 0);
}

}  // namespace
}  // namespace app
