// SPDX-License-Identifier: MIT
// The start-up screen's own resources in the project's resources folder: the
// main font, the music it starts and the effect it shows must be there and
// readable, or a start logs them as missing or broken.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/resources.h"
#include "engine/template.h"
#include "engine/ugui/particles.h"
#include "framework/app/res_mgr.h"
#include "framework/node/game_const.h"

namespace frameworktest {
namespace {

class StartupResourcesTest : public ::testing::Test {
protected:
    StartupResourcesTest() : resources(engine::Resources::defaultRoot()) { engine::Resources::setCurrent(&resources); }
    ~StartupResourcesTest() override { engine::Resources::setCurrent(nullptr); }
    engine::Resources resources;
};

TEST_F(StartupResourcesTest, TheMainFontAndTheMusicAreThere) {
    EXPECT_TRUE(resources.exists(std::string("fonts/") + catmerge::GameConst::MAIN_FONT));
    auto length = resources.tryClipLength("sound/BGM");
    ASSERT_TRUE(length.ok()) << length.error();
    ASSERT_TRUE(length.value().has_value());
    EXPECT_GT(*length.value(), 0.0f);
}

TEST_F(StartupResourcesTest, TheLoadingEffectIsMadeWithItsParticles) {
    engine::Engine eng;
    engine::GameObject* fx = catmerge::ResMgr::generate("Prefabs/LoadingEffect");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->name(), "LoadingEffect(Clone)");
    auto* particles = fx->GetComponent<engine::ugui::ParticleSystem>();
    ASSERT_NE(particles, nullptr);
    EXPECT_TRUE(particles->loop);
    eng.runFrames(30);
    EXPECT_GT(particles->particleCount(), 0);
}

}  // namespace
}  // namespace frameworktest
