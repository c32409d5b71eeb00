// SPDX-License-Identifier: MIT
#include "app/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/process_state.h"
#include "engine/log.h"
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
        // The one state the start itself sets: the rolls' generator, seeded with the app's seed.
        if (entry->name == "Utils") {
            EXPECT_FALSE(entry->hooks.isFresh()) << "the new app seeds the generator";
            continue;
        }
        EXPECT_TRUE(entry->hooks.isFresh()) << entry->name << " outlived the restart";
    }
}

}  // namespace
}  // namespace app
