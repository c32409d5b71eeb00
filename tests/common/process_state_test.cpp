// SPDX-License-Identifier: MIT
#include "common/process_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/java.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "support/temp_dir.h"

namespace catmerge {
namespace {

TEST(StateRegistry, ResetsByLayerHighestFirstThenByNameAndKeepsDuplicates) {
    StateRegistry registry;
    std::vector<std::string> order;
    auto state = [&order](std::string name) { return StateHooks{[&order, name] { order.push_back(name); }, {}, {}}; };
    EXPECT_TRUE(registry.add("b", StateLayer::Framework, state("framework b")));
    EXPECT_TRUE(registry.add("page", StateLayer::RewardExt, state("page")));
    EXPECT_TRUE(registry.add("a", StateLayer::Framework, state("framework a")));
    EXPECT_TRUE(registry.add("core", StateLayer::Reward, state("core")));
    EXPECT_FALSE(registry.add("a", StateLayer::Game, state("second a")));

    registry.resetAll();
    EXPECT_EQ(order, (std::vector<std::string>{"page", "core", "second a", "framework a", "framework b"}));
    EXPECT_EQ(registry.duplicates(), (std::vector<std::string>{"a"}));
    ASSERT_NE(registry.find("a"), nullptr);
    EXPECT_EQ(registry.find("a")->layer, StateLayer::Framework);
    EXPECT_EQ(registry.find("none"), nullptr);
}

TEST(ProcessState, EveryNameIsRegisteredOnce) {
    EXPECT_EQ(ProcessState::Duplicates(), std::vector<std::string>{});
    // The library's states are linked into every program, this test's among them.
    for (const char* name :
         {"Player", "DataPresenter_ConbineCat", "PlatformUtil", "SDKUIManager", "SDKExtendsResConfig"})
        EXPECT_NE(ProcessState::Find(name), nullptr) << name;
}

// What a state may need to be touched: an engine with its active scene, and
// the current preferences, resources and files, as an app has them.
class ProcessStateProbeTest : public ::testing::Test {
protected:
    ProcessStateProbeTest() {
        engine::Log::setEcho(false);
        engine::Resources::setCurrent(&resources);
        engine::Prefs::setCurrent(prefs.get());
        engine::Files::setCurrent(&files);
    }
    ~ProcessStateProbeTest() override {
        ProcessState::ResetAll();
        eng.reset();
        engine::JavaRuntime::reset();
        engine::Files::setCurrent(nullptr);
        engine::Prefs::setCurrent(nullptr);
        engine::Resources::setCurrent(nullptr);
    }

    testsupport::TempDir dir{"catmerge-process-state"};
    engine::Resources resources{std::filesystem::path(CATMERGE_SOURCE_DIR) / "resources"};
    std::unique_ptr<engine::Prefs> prefs = engine::Prefs::inMemory();
    engine::Files files{dir.path() / "data"};
    std::unique_ptr<engine::Engine> eng = std::make_unique<engine::Engine>();
};

// A touched state reads as fresh again after the reset, whatever else the touch
// set off; that is what a restart relies on.
TEST_F(ProcessStateProbeTest, EveryProbedStateReadsFreshAfterTheReset) {
    int probed = 0;
    for (const ProcessState::Entry* entry : ProcessState::Entries()) {
        if (!entry->probed()) continue;
        SCOPED_TRACE(entry->name);
        ++probed;
        ProcessState::ResetAll();
        EXPECT_TRUE(entry->hooks.isFresh()) << "fresh before the touch";
        entry->hooks.touch();
        EXPECT_FALSE(entry->hooks.isFresh()) << "the touch left it fresh";
        ProcessState::ResetAll();
        EXPECT_TRUE(entry->hooks.isFresh()) << "not fresh after the reset";
    }
    EXPECT_GT(probed, 0);
}

}  // namespace
}  // namespace catmerge
