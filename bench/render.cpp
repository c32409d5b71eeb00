// SPDX-License-Identifier: MIT
// Screenshots of a full 1080 x 1920 screen: a game screen of the retained-mode
// UI (a background, a top bar, a grid of 48 cells with a picture and a label
// each, a row of buttons) under a reward view of the component UI (a dimming
// layer, a dialog with texts, buttons and a writable texture). The picture of
// the last run is left in the temporary folder (bench_render.png) for a look.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/gui/gui.h"
#include "engine/log.h"
#include "engine/render/picture.h"
#include "engine/render/screen.h"
#include "engine/ugui/canvas.h"
#include "engine/ugui/event_system.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/rect_transform.h"
#include "engine/ugui/selectable.h"

namespace {

using namespace engine;
namespace gui = engine::gui;
namespace ugui = engine::ugui;

// Creates, fills in and attaches one text field. The x and y count from the parent's own corner,
// so the same helper serves the full screen and a 160 x 160 cell.
gui::GTextField* label(gui::GComponent* parent, const std::string& text, float x, float y, float size, Color c) {
    auto* t = gui::make<gui::GTextField>();
    t->setText(text);
    t->setFontSize(size);
    t->setColor(c);
    t->setPosition(x, y);
    parent->addChild(t);
    return t;
}

// The rectangle is split in two: its width and height give the drawn shape, its x and y place the
// object within the parent.
gui::GGraph* box(gui::GComponent* parent, Rect r, Color fill) {
    auto* g = gui::make<gui::GGraph>();
    g->drawRect(r.width, r.height, 2, {0, 0, 0, 1}, fill);
    g->setPosition(r.x, r.y);
    parent->addChild(g);
    return g;
}

// The centre is an offset from the parent rather than a corner position, so negative values are
// normal here, unlike in the helpers above.
GameObject* rect(const std::string& name, GameObject* parent, Vec2 centre, Vec2 size) {
    GameObject* g = ugui::createUIObject(name, parent);
    auto* rt = ugui::rectOf(*g);
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(centre);
    return g;
}

// The size is the area the text is centred in, not the size of the glyphs. The component is
// returned so that callers can still set its colour.
ugui::Text* uguiText(GameObject* parent, const std::string& text, Vec2 centre, Vec2 size, int fontSize) {
    auto* t = rect("Text", parent, centre, size)->AddComponent<ugui::Text>();
    t->setText(text);
    t->fontSize = fontSize;
    t->alignment = ugui::TextAnchor::MiddleCenter;
    return t;
}

// Builds the whole scene once in the constructor and then leaves it alone. No frame is ticked, so
// each iteration of a benchmark works on the same unchanged content.
class GameScreen {
public:
    GameScreen() {
        Log::setEcho(false);
        gui::GRoot* root = stage.root();
        auto* main = gui::make<gui::GComponent>();
        main->setSize(1080, 1920);
        root->addChild(main);
        // The full-screen background is added before everything else, so that the bar, labels and
        // cells come over it.
        box(main, {0, 0, 1080, 1920}, {0.55f, 0.78f, 0.95f, 1});
        box(main, {0, 0, 1080, 140}, {0.2f, 0.3f, 0.5f, 1});
        label(main, "Level 12", 40, 40, 48, {1, 1, 1, 1});
        label(main, "Coins 1,234,567", 420, 40, 48, {1, 0.9f, 0.2f, 1});
        label(main, "$ 12.34", 860, 40, 48, {0.4f, 1, 0.4f, 1});
        // With steps of 172 and 180 the last cell starts at x = 890, y = 1460 and ends at 1050,
        // 1620, which leaves a 30 pixel margin on the right and keeps the grid clear of the
        // buttons at y = 1760.
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 6; ++col) {
                auto* cell = gui::make<gui::GComponent>();
                cell->setPosition(30 + col * 172.0f, 200 + row * 180.0f);
                cell->setSize(160, 160);
                main->addChild(cell);
                box(cell, {0, 0, 160, 160}, {1, 1, 1, 0.6f});
                auto* img = gui::make<gui::GImage>();
                // The factor 6 is the column count, which gives each cell its own picture name:
                // row 2, column 3 asks for cat15.
                img->setURL("ui://Main/cat" + std::to_string(row * 6 + col));
                img->setSize(120, 100);
                img->setPosition(20, 10);
                cell->addChild(img);
                label(cell, "Lv " + std::to_string(col + row), 50, 116, 28, {0.1f, 0.1f, 0.1f, 1});
            }
        for (int i = 0; i < 5; ++i) {
            auto* b = gui::make<gui::GButton>();
            b->setSize(190, 120);
            b->setPosition(20 + i * 212.0f, 1760);
            main->addChild(b);
            box(b, {0, 0, 190, 120}, {0.95f, 0.6f, 0.2f, 1});
            label(b, "Shop " + std::to_string(i), 40, 40, 36, {1, 1, 1, 1});
        }

        GameObject* canvas = ugui::createUIObject("RewardCanvas", nullptr);
        canvas->AddComponent<ugui::Canvas>()->setSortingOrder(10);
        canvas->AddComponent<ugui::GraphicRaycaster>();
        // Half-transparent over all 1080 x 1920 pixels, so the renderer has to blend the dialog's
        // whole surroundings with the game screen.
        rect("Dim", canvas, {0, 0}, {1080, 1920})->AddComponent<ugui::Image>()->setColor({0, 0, 0, 0.5f});
        GameObject* dialog = rect("Dialog", canvas, {0, 0}, {900, 1100});
        dialog->AddComponent<ugui::Image>()->setColor({1, 0.97f, 0.9f, 1});
        auto* title = uguiText(dialog, "Congratulations!", {0, 450}, {800, 120}, 64);
        title->setColor({0.8f, 0.2f, 0.1f, 1});
        uguiText(dialog, "You earned a cash reward. Watch a short video to double it, or take it now.", {0, 250},
                 {760, 240}, 40);
        auto tex = std::make_shared<ugui::Texture2D>(64, 64);
        // Integer division groups the texels into 8 x 8 squares. Texel (9, 0) gives 1 + 0, odd, so
        // black; (9, 9) gives 1 + 1, even, so white.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                tex->SetPixel(x, y, ((x / 8 + y / 8) % 2) ? Color{0, 0, 0, 1} : Color{1, 1, 1, 1});
        tex->Apply();
        rect("Code", dialog, {0, -50}, {300, 300})->AddComponent<ugui::RawImage>()->setTexture(tex);
        // Index 0 is the grey button on the left, index 1 the green one on the right. At 340 wide
        // and 200 off centre they leave a gap of 60 between them.
        for (int i = 0; i < 2; ++i) {
            GameObject* b = rect(i ? "Double" : "Take", dialog, {i ? 200.0f : -200.0f, -400}, {340, 130});
            b->AddComponent<ugui::Image>()->setColor(i ? Color{0.2f, 0.7f, 0.3f, 1} : Color{0.6f, 0.6f, 0.6f, 1});
            b->AddComponent<ugui::Button>();
            uguiText(b, i ? "Double it" : "Take", {0, 0}, {320, 110}, 44)->setColor({1, 1, 1, 1});
        }
    }

    // Returns a fresh view that points at this object's stage, so it must not outlive the
    // GameScreen.
    render::UiScreen screen() { return render::UiScreen(eng, &stage); }

    // The engine is declared first because the stage and the event system are constructed from it;
    // they are also destroyed before it. All three exist before the constructor's body runs.
    Engine eng;
    gui::Stage stage{eng};
    ugui::EventSystem events{eng};
};

// The path is worked out on the first call and kept, so later iterations don't look up the
// temporary folder again.
const std::filesystem::path& outputFile() {
    static const std::filesystem::path file = std::filesystem::temp_directory_path() / "bench_render.png";
    return file;
}

// The scene is built outside the loop and not timed. Each iteration covers rendering, PNG encoding
// and the file write, to the same path every time.
void BM_ScreenshotToPng(benchmark::State& state) {
    GameScreen game;
    for (auto _ : state) {
        auto st = render::saveScreenshot(game.screen(), outputFile());
        if (!st) state.SkipWithError(st.error().c_str());
    }
}
BENCHMARK(BM_ScreenshotToPng)->Unit(benchmark::kMillisecond);

// The same scene without encoding or file output; the difference from the benchmark above is
// roughly the cost of those two.
void BM_RenderOnly(benchmark::State& state) {
    GameScreen game;
    for (auto _ : state) {
        auto pic = render::renderScreen(game.screen());
        if (!pic) state.SkipWithError(pic.error().c_str());
        benchmark::DoNotOptimize(pic);
    }
}
BENCHMARK(BM_RenderOnly)->Unit(benchmark::kMillisecond);

void BM_TextView(benchmark::State& state) {
    GameScreen game;
    // The temporary screen lives until the end of the statement, so it is still there while the
    // description is consumed.
    for (auto _ : state) benchmark::DoNotOptimize(game.screen().describe());
}
BENCHMARK(BM_TextView)->Unit(benchmark::kMillisecond);

}  // namespace
