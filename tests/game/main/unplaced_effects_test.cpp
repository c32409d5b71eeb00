// SPDX-License-Identifier: MIT
#include "game/main/unplaced_effects.h"

#include <memory>

#include "engine/gui/gui.h"
#include "framework/app/app_root_fixture.h"
#include "framework/ui/screen_fit.h"
#include "framework/ui/ui_pool.h"

namespace frameworktest {
namespace {

class UnplacedEffectsTest : public AppRootTest {
protected:
    UnplacedEffectsTest() {
        catmerge::registerFrameworkComponents();
        const char* particle = R"({"name": "fx", "components": [{"type": "ParticleSystem", "playOnAwake": false}]})";
        writeResource("effect/effect/Prefabs/ExplosionNovaFire.json", particle);
        writeResource("effect/effect/Prefabs/PowerOrbSciFi03.json", particle);
        stage = std::make_unique<engine::gui::Stage>(*eng);
        engine::gui::UIPackage::AddPackageFromJson(
            R"({"name": "FX", "components": {
                 "Eff": {"width": 100, "height": 100, "children": [{"type": "graph", "name": "n0", "width": 10, "height": 10}]},
                 "Bare": {"width": 100, "height": 100}}})",
            "fx.json");
        buildRoot();
    }
    ~UnplacedEffectsTest() override {
        stage.reset();
        engine::gui::UIPackage::RemoveAllPackages();
    }

    template <class T>
    T* widgetOn(const char* component) {
        auto* ui = engine::gui::UIPackage::CreateObject("FX", component)->as<engine::gui::GComponent>();
        engine::gui::GRoot::inst()->addChild(ui);
        owner = ui;
        return ui->displayObject()->AddComponent<T>();
    }

    std::unique_ptr<engine::gui::Stage> stage;
    engine::gui::GComponent* owner = nullptr;
};

TEST_F(UnplacedEffectsTest, BombWaitsAndEnergyPlaysAtOnce) {
    auto* bomb = widgetOn<catmerge::BombEff>("Eff");
    ASSERT_TRUE(bomb->mEffObj && bomb->mParticle);
    EXPECT_EQ(bomb->mSelf.get(), owner);
    EXPECT_EQ(owner->getChild("n0")->as<engine::gui::GGraph>()->nativeObject(), bomb->mEffObj.get());
    EXPECT_EQ(bomb->mEffObj->transform().localScale(), (engine::Vec3{196, 196, 196}));
    EXPECT_FALSE(bomb->mParticle->isPlaying());
    bomb->PlayEff();
    EXPECT_TRUE(bomb->mParticle->isPlaying());

    auto* energy = widgetOn<catmerge::EnergyEff>("Eff");
    ASSERT_TRUE(energy->mParticle);
    EXPECT_TRUE(energy->mParticle->isPlaying());
}

TEST_F(UnplacedEffectsTest, RecycledWidgetGoesBackToThePool) {
    auto* bomb = widgetOn<catmerge::BombEff>("Eff");
    bomb->DoRecycle();
    EXPECT_FALSE(owner->visible());
}

TEST_F(UnplacedEffectsTest, WidgetWithoutGraphShowsNothing) {
    auto* bomb = widgetOn<catmerge::BombEff>("Bare");
    EXPECT_FALSE(bomb->mEffObj);
    EXPECT_TRUE(logged(engine::LogKind::Error, "no graph \"n0\""));
    bomb->PlayEff();  // harmless
}

TEST_F(UnplacedEffectsTest, EffectLayerShowsItsBaseWithoutTheDimmedBackground) {
    engine::gui::UIPackage::AddPackageFromJson(
        R"({"name": "Common", "components": {"UIBase": {"width": 1080, "height": 1920}}})", "common.json");
    catmerge::UIWindow* window = catmerge::UIWindow::create<catmerge::EffectLayer>(std::any());
    ASSERT_NE(window, nullptr);
    auto* layer = static_cast<catmerge::EffectLayer*>(window->dialog.get());
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->m_dialogUI);
    engine::gui::GObject* bg = window->contentPane()->getChild("bg");
    ASSERT_NE(bg, nullptr);
    EXPECT_FALSE(bg->visible());
    layer->DestorySelf();
}

}  // namespace
}  // namespace frameworktest
