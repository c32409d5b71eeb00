// SPDX-License-Identifier: MIT
#include <cmath>

#include "engine/gui/gcomponent.h"
#include "engine/gui/package.h"
#include "engine/gui/panel.h"
#include "engine/ugui/canvas.h"
#include "engine/ugui/rect_transform.h"
#include "framework/ui/ui_fixture.h"

namespace frameworktest {
namespace {

using catmerge::ButtonCustom;

// Checks the helpers that react to touch, screen size, time or the camera: button press feedback,
// camera widening, panel scaling, a frame rate readout and text that turns with the camera. Where
// the screen size matters, it is set before the component is added. Parts that depend on time or
// frames are then moved on with advance() or runFrames().
TEST_F(UiTest, ButtonShrinksWhilePressedWhenAsked) {
    auto* obj = engine::ugui::createUIObject("button", nullptr);
    auto* button = obj->AddComponent<ButtonCustom>();
    engine::ugui::PointerEventData press;

    button->OnPointerDown(press);
    eng.advance(0.3);
    EXPECT_EQ(obj->transform().localScale(), engine::Vec3::one()) << "a plain button keeps its scale";

    button->isOpenClickScale = true;
    button->OnPointerDown(press);
    eng.advance(0.1);
    float half = obj->transform().localScale().x;
    // After 0.1 s the scale lies strictly between 1 and 0.8, which shows a gradual change and not
    // a jump; after 0.25 s in all it rests at 0.8.
    EXPECT_LT(half, 1.0f);
    EXPECT_GT(half, 0.8f);
    eng.advance(0.15);
    EXPECT_NEAR(obj->transform().localScale().x, 0.8f, 1e-4);

    // Released half way through: back to 1 from where it was.
    button->OnPointerUp(press);
    eng.advance(0.25);
    EXPECT_NEAR(obj->transform().localScale().y, 1.0f, 1e-4);
}

TEST_F(UiTest, CameraWidensOnScreensNarrowerThanDesign) {
    struct Case {
        int width, height;
        float size;
    };
    // 1080x2400 is 1.25 times as tall for its width as 1080x1920, so the size grows to 5 * 1.25 =
    // 6.25. 1440x1920 is wider than the design and stays at 5. No frame runs before the check, so
    // the adapter has to act as soon as it is added.
    for (Case c : {Case{1080, 2400, 6.25f}, Case{1080, 1920, 5}, Case{1440, 1920, 5}}) {
        eng.screen().width = c.width;
        eng.screen().height = c.height;
        auto* cam = engine::GameObject::create("camera");
        auto* camera = cam->AddComponent<engine::ugui::Camera>();
        cam->AddComponent<catmerge::CameraAdapter>();
        EXPECT_FLOAT_EQ(camera->orthographicSize(), c.size) << c.width << "x" << c.height;
    }
}

TEST_F(UiTest, PanelIsScaledToTheScreenWidthAndCentred) {
    engine::gui::UIPackage::AddPackageFromJson(
        R"({"name": "P", "components": {"Main": {"width": 720, "height": 1280}}})", "p.json");
    eng.screen().width = 1080;
    eng.screen().height = 2340;
    auto* obj = engine::GameObject::create("panel");
    auto* panel = obj->AddComponent<engine::gui::UIPanel>("P", "Main");
    obj->AddComponent<catmerge::UIPanelFixScreen>();
    eng.runFrames(1);
    engine::gui::GComponent* ui = panel->ui();
    ASSERT_NE(ui, nullptr);
    // Both axes use the width ratio, 1080 / 720 = 1.5. The height becomes 1280 * 1.5 = 1920 on a
    // screen of 2340, and the centre at (540, 1170) shares the rest between top and bottom.
    EXPECT_FLOAT_EQ(ui->scaleX(), 1.5f);
    EXPECT_FLOAT_EQ(ui->scaleY(), 1.5f);
    EXPECT_EQ(ui->pivot(), (engine::Vec2{0.5f, 0.5f}));
    EXPECT_EQ(ui->position(), (engine::Vec2{540, 1170}));

    // Without a panel nothing happens.
    engine::GameObject::create("bare")->AddComponent<catmerge::UIPanelFixScreen>();
    eng.runFrames(1);
}

TEST_F(UiTest, FpsReadoutMeasuresEveryHalfSecond) {
    auto* fps = engine::GameObject::create("fps")->AddComponent<catmerge::FpsViewer>();
    eng.runFrames(10);
    // Ten frames end before the first half-second measurement, so the label still shows its
    // starting value.
    EXPECT_EQ(fps->labelText(), "FPS:0.00");
    eng.advance(1.0);
    EXPECT_NEAR(fps->f_Fps, 60, 2);
    EXPECT_EQ(fps->labelText().rfind("FPS:", 0), 0u);
}

TEST_F(UiTest, TextKeepsFacingTheMainCamera) {
    auto* camera = engine::GameObject::create("camera");
    camera->setTag("MainCamera");
    auto* text = engine::GameObject::create("text");
    text->AddComponent<catmerge::Text3DController>();
    struct Case {
        engine::Vec3 at;
        engine::Vec3 euler;
    };
    for (Case c : {Case{{0, 0, 10}, {0, 0, 0}}, Case{{10, 0, 0}, {0, 90, 0}}, Case{{0, 10, 0}, {-90, 0, 0}}}) {
        camera->transform().setPosition(c.at);
        eng.runFrames(1);
        engine::Vec3 e = text->transform().eulerAngles();
        // Makes angles that differ by whole turns compare equal: -90 and 270 both become 270.
        auto norm = [](float a) { return std::fmod(a + 720.0f, 360.0f); };
        EXPECT_NEAR(norm(e.x), norm(c.euler.x), 1e-3);
        EXPECT_NEAR(norm(e.y), norm(c.euler.y), 1e-3);
    }
}

}  // namespace
}  // namespace frameworktest
