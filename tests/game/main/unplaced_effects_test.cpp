// SPDX-License-Identifier: MIT
#include "game/main/unplaced_effects.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/gui/gui.h"
#include "framework/app/app_root_fixture.h"
#include "framework/ui/screen_fit.h"
#include "framework/ui/ui_pool.h"

namespace frameworktest {
namespace {

// Builds effect widgets from small packages and prefabs written in the test itself, then checks
// what each does once it is attached. widgetOn puts a component of the test package on the stage
// and adds the effect class to its display object; the effect finds its graph and prefab during
// that call, so tests can inspect it without running a frame. The prefabs must therefore be
// written before any widget is made.
class UnplacedEffectsTest : public AppRootTest {
protected:
    UnplacedEffectsTest() {
        catmerge::registerFrameworkComponents();
        // playOnAwake is off, so a playing particle proves that the widget started it.
        const char* particle = R"({"name": "fx", "components": [{"type": "ParticleSystem", "playOnAwake": false}]})";
        writeResource("effect/effect/Prefabs/ExplosionNovaFire.json", particle);
        writeResource("effect/effect/Prefabs/PowerOrbSciFi03.json", particle);
        stage = std::make_unique<engine::gui::Stage>(*eng);
        // "Eff" has the graph "n0" that carries the effect; "Bare" lacks it, for the failure case
        // and for flights that need only a node.
        engine::gui::UIPackage::AddPackageFromJson(
            R"({"name": "FX", "components": {
                 "Eff": {"width": 100, "height": 100, "children": [{"type": "graph", "name": "n0", "width": 10, "height": 10}]},
                 "Bare": {"width": 100, "height": 100}}})",
            "fx.json");
        buildRoot();
    }
    ~UnplacedEffectsTest() override {
        stage.reset();
        // Packages are registered statically, apart from the stage, so they would otherwise stay
        // for the next test.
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
    // Not owned, and replaced by each widgetOn call: it points at the latest widget only.
    engine::gui::GComponent* owner = nullptr;
};

TEST_F(UnplacedEffectsTest, BombWaitsAndEnergyPlaysAtOnce) {
    auto* bomb = widgetOn<catmerge::BombEff>("Eff");
    ASSERT_TRUE(bomb->mEffObj && bomb->mParticle);
    EXPECT_EQ(bomb->mSelf.get(), owner);
    // The effect object is hung into the graph as its native object, so it is drawn in the graph's
    // place.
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
    // Recycling hides the widget but does not destroy it, so owner can still be read here.
    EXPECT_FALSE(owner->visible());
}

TEST_F(UnplacedEffectsTest, WidgetWithoutGraphShowsNothing) {
    auto* bomb = widgetOn<catmerge::BombEff>("Bare");
    EXPECT_FALSE(bomb->mEffObj);
    EXPECT_TRUE(logged(engine::LogKind::Error, "no graph \"n0\""));
    bomb->PlayEff();  // harmless
}

// Adds the icon label that each flying copy is made from, and a bare node to launch them. The
// model sits on that node and shares its life.
class ScatterFlightTest : public UnplacedEffectsTest {
protected:
    ScatterFlightTest() {
        engine::gui::UIPackage::AddPackageFromJson(
            R"({"name": "Common", "components": {"iconBase": {"type": "label", "width": 120, "height": 120,
                 "children": [{"type": "loader", "name": "icon", "width": 120, "height": 120}]}}})",
            "common.json");
        auto* ui = engine::gui::UIPackage::CreateObject("FX", "Bare")->as<engine::gui::GComponent>();
        engine::gui::GRoot::inst()->addChild(ui);
        ui->setPosition(500, 900);
        // A Ref turns false once its object is destroyed, which lets a test see the node go; a raw
        // pointer could not tell.
        node = engine::Ref<engine::gui::GComponent>(ui);
        model = ui->displayObject()->AddComponent<catmerge::GainEff2Model>();
    }
    void fly(int copies) {
        model->starFly(
            0, 0, {100, 100, 0}, "ui://Common/icon_jinbi", copies, [this](const std::any&) { ++ends; }, nullptr);
    }

    void step(double seconds) { eng->advance(seconds); }

    engine::Ref<engine::gui::GComponent> node;
    // Dangles once a flight has ended, as the node it sits on is destroyed then.
    catmerge::GainEff2Model* model = nullptr;
    int ends = 0;
};

TEST_F(ScatterFlightTest, CopiesScatterThenEndTheFlightOnceAfterTheLastLanding) {
    fly(3);
    // The copies are made inside the call, before any frame, with one finish flag each.
    ASSERT_EQ(node->numChildren(), 3);
    EXPECT_EQ(model->allFinished, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(model->tag, 3);
    // Popped up and scattered: x from the 0.8 s spread, y back from its leap.
    step(0.78);
    for (int i = 0; i < node->numChildren(); ++i) {
        engine::gui::GObject* icon = node->getChildAt(i);
        EXPECT_NEAR(icon->scaleX(), 1, 1e-5) << i;
        // Positions are relative to the node, so its place at (500, 900) does not enter into the
        // bound.
        EXPECT_LE(std::abs(icon->x()), catmerge::GainEff2Model::kScatter) << i;
        EXPECT_LE(std::abs(icon->y()), catmerge::GainEff2Model::kScatter) << i;
    }
    // This reaches 1.08 s, before the last landing; the next step reaches 1.38 s, after it.
    step(0.3);
    EXPECT_EQ(ends, 0) << "still flying to the target";
    step(0.3);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(node) << "the node goes with the flight";
    // More time must not report the end again, although three copies landed.
    step(1.0);
    EXPECT_EQ(ends, 1);
}

TEST_F(ScatterFlightTest, AFlightOfNoCopiesNeverEnds) {
    fly(0);
    EXPECT_TRUE(model->allFinished.empty());
    // With no flags the check is true from the start, yet the callback never runs and the node
    // stays: no copy lands to bring about the end. A caller waiting for the callback must launch
    // at least one copy.
    EXPECT_TRUE(model->isAllFinish());
    step(3.0);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(node);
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
    // The background must exist and be hidden; a missing one would not show that the layer turned
    // it off.
    ASSERT_NE(bg, nullptr);
    EXPECT_FALSE(bg->visible());
    layer->DestorySelf();
}

}  // namespace
}  // namespace frameworktest
