// SPDX-License-Identifier: MIT
// The UI toolkit: building a 200-object component from its package and laying
// it out (world transforms of every object, as a renderer walks them), and hit
// testing a tap on a 1,000-object tree where the object hit is the last one
// tried. Targets: median under 200 us and under 20 us (Release build).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/engine.h"
#include "engine/gui/gui.h"
#include "engine/log.h"

namespace gui = engine::gui;

namespace {

// A row is 9 objects: itself, a graph, two texts, an image, a loader, and a
// button of 3 (itself, its background, its title).
std::string packageJson(int rows) {
    std::string children;
    for (int i = 0; i < rows; ++i) {
        if (!children.empty()) children += ",";
        children += R"({"type": "component", "src": "Row", "name": "row)" + std::to_string(i) + R"(", "y": )" +
                    std::to_string(i * 60) + "}";
    }
    return R"({"name": "Bench",
      "items": {"icon": {"type": "image", "width": 48, "height": 48}},
      "components": {
        "Btn": {"type": "button", "width": 120, "height": 40,
                "controllers": [{"name": "button", "pages": ["up", "down"]}],
                "children": [{"type": "graph", "name": "bg", "width": 120, "height": 40, "shape": "rect", "fillColor": "#3366cc"},
                             {"type": "text", "name": "title", "x": 8, "y": 8, "fontSize": 20}]},
        "Row": {"width": 1000, "height": 60,
                "children": [{"type": "graph", "name": "bg", "width": 1000, "height": 60, "shape": "rect", "fillColor": "#eeeeee"},
                             {"type": "text", "name": "name", "x": 70, "y": 5, "text": "Cat level 12", "fontSize": 22},
                             {"type": "text", "name": "price", "x": 70, "y": 32, "text": "1.2K coins", "fontSize": 18},
                             {"type": "image", "name": "icon", "x": 6, "y": 6, "url": "icon"},
                             {"type": "loader", "name": "figure", "x": 500, "y": 0, "width": 60, "height": 60, "url": "icon", "fill": "scale"},
                             {"type": "button", "name": "buy", "src": "Btn", "x": 860, "y": 10, "title": "Buy"}]},
        "Big": {"width": 1080, "height": 1920, "children": [
                {"type": "text", "name": "header", "text": "Store", "fontSize": 40}, )" +
           children + R"(]}}})";
}

struct World {
    World() {
        engine::Log::setEcho(false);
        gui::UIPackage::AddPackageFromJson(packageJson(22), "bench.json");
    }
    ~World() { gui::UIPackage::RemoveAllPackages(); }
    engine::Engine eng;
    gui::Stage stage{eng};
};

int countObjects(gui::GObject* obj) {
    int n = 1;
    if (auto* com = obj->as<gui::GComponent>())
        for (auto& c : com->children()) n += countObjects(c.get());
    return n;
}

void BM_BuildAndLayOut200(benchmark::State& state) {
    World world;
    gui::GRoot* root = gui::GRoot::inst();
    int objects = 0;
    for (auto _ : state) {
        auto* com = gui::UIPackage::CreateObject("Bench", "Big")->as<gui::GComponent>();
        root->addChild(com);
        float sum = 0;
        gui::walkDrawTree(com, [&](const gui::DrawItem& d) { sum += d.bounds.x + d.bounds.width; });
        benchmark::DoNotOptimize(sum);
        state.PauseTiming();
        objects = countObjects(com);
        com->dispose();
        world.stage.freeDisposed();
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
}
BENCHMARK(BM_BuildAndLayOut200)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Ten pages of 100 objects side by side: a tap on the first cell of the first
// page is found only after every other object was tried (topmost first).
void BM_HitTest1000(benchmark::State& state) {
    World world;
    gui::GRoot* root = gui::GRoot::inst();
    root->setSize(10000, 2000);
    for (int p = 0; p < 10; ++p) {
        auto* page = gui::make<gui::GComponent>();
        page->setOpaque(false);
        page->setSize(1000, 2000);
        page->setPosition(static_cast<float>(p) * 1000, 0);
        auto* bg = gui::make<gui::GGraph>();
        bg->drawRect(1000, 2000, 0, {}, {1, 1, 1, 1});
        bg->setTouchable(false);
        page->addChild(bg);
        for (int c = 0; c < 33; ++c) {  // 33 cells of 3 objects
            auto* cell = gui::make<gui::GButton>();
            cell->setSize(100, 50);
            cell->setPosition(static_cast<float>(c % 10) * 100, static_cast<float>(c / 10) * 60);
            auto* cellBg = gui::make<gui::GGraph>();
            cellBg->drawRect(100, 50, 0, {}, {0, 0, 1, 1});
            auto* title = gui::make<gui::GTextField>();
            title->setText("x");
            title->setTouchable(false);
            cell->addChild(cellBg);
            cell->addChild(title);
            page->addChild(cell);
        }
        root->addChild(page);
    }
    gui::GObject* target = root->getChildAt(0)->as<gui::GComponent>()->getChildAt(1);
    const gui::Vec2 point = target->localToGlobal({50, 25});
    if (world.stage.hitTest(point)->parent() != target) state.SkipWithError("the tap does not reach the target");
    for (auto _ : state) benchmark::DoNotOptimize(world.stage.hitTest(point));
    state.counters["objects"] = countObjects(root) - 1;
}
BENCHMARK(BM_HitTest1000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
