// SPDX-License-Identifier: MIT
// A fresh engine on a small screen with both UI toolkits and the input router,
// and helpers that build small screens in code: retained-mode rectangles and
// buttons (y down from the top-left), component-UI canvases and rectangles
// placed by their screen rectangle (converted to the canvas's y-up units).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/gui/gui.h"
#include "engine/log.h"
#include "engine/render/input.h"
#include "engine/render/screen.h"
#include "engine/ugui/canvas.h"
#include "engine/ugui/event_system.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/rect_transform.h"
#include "engine/ugui/selectable.h"

namespace rendertest {

using namespace engine;
namespace gui = engine::gui;
namespace ugui = engine::ugui;
namespace render = engine::render;

// Each test gets its own engine, and the members are built in a fixed order: the engine, its
// screen size, then the stage, event system and router that take the engine. The helpers fill the
// stage or a canvas with named objects. Tests then run frames until the router is idle and read
// click counters or the collected log errors.
inline constexpr int kWidth = 400;
inline constexpr int kHeight = 600;

class RenderTest : public ::testing::Test {
protected:
    // The body runs after the members are built, so messages logged while they are being
    // constructed do not reach errors.
    RenderTest() {
        Log::setEcho(false);
        m_logId = Log::subscribe([this](const LogMessage& m) {
            if (m.kind == LogKind::Error || m.kind == LogKind::Exception) errors.push_back(m.message);
        });
    }
    // Packages are dropped while the subscription still stands, so an error logged on the way is
    // still collected. Unsubscribing here, before the members go, keeps the callback from running
    // on a half-destroyed fixture.
    ~RenderTest() override {
        gui::UIPackage::RemoveAllPackages();
        Log::unsubscribe(m_logId);
    }

    render::UiScreen screen() { return render::UiScreen(eng, &stage); }

    // ---- retained-mode UI ----
    gui::GComponent* guiPanel(const std::string& name, gui::GComponent* parent, Rect r) {
        auto* c = gui::make<gui::GComponent>();
        c->setName(name);
        // The rectangle goes in unconverted, unlike in uguiRect, which takes the parent's place
        // off it first.
        c->setPosition(r.x, r.y);
        c->setSize(r.width, r.height);
        c->setOpaque(false);
        (parent ? parent : stage.root())->addChild(c);
        return c;
    }
    gui::GGraph* guiRect(const std::string& name, gui::GComponent* parent, Rect r, Color fill) {
        auto* g = gui::make<gui::GGraph>();
        g->setName(name);
        g->drawRect(r.width, r.height, 0, {}, fill);
        g->setPosition(r.x, r.y);
        (parent ? parent : stage.root())->addChild(g);
        return g;
    }
    gui::GButton* guiButton(const std::string& name, gui::GComponent* parent, Rect r, int* clicks) {
        auto* b = gui::make<gui::GButton>();
        b->setName(name);
        b->setPosition(r.x, r.y);
        b->setSize(r.width, r.height);
        // The listener keeps the pointer, so the counter must live as long as the button can be
        // clicked. Null means no listener.
        if (clicks) b->onClick().add([clicks] { ++*clicks; });
        (parent ? parent : stage.root())->addChild(b);
        return b;
    }

    // ---- component UI ----
    GameObject* canvas(const std::string& name, int sortingOrder = 0) {
        GameObject* g = ugui::createUIObject(name, nullptr);
        g->AddComponent<ugui::Canvas>()->setSortingOrder(sortingOrder);
        g->AddComponent<ugui::GraphicRaycaster>();
        return g;
    }
    // A centre-anchored rectangle placed at a screen rectangle (y down).
    GameObject* uguiRect(const std::string& name, GameObject* parent, Rect r) {
        GameObject* g = ugui::createUIObject(name, parent);
        auto* rt = ugui::rectOf(*g);
        const Rect p = ugui::rectOf(*parent)->screenRect();  // y up
        rt->setSizeDelta({r.width, r.height});
        // The offset between the two centres, with y flipped. Dialog at {50, 100, 300, 200} under
        // a canvas filling the screen gets x = 200 - 200 = 0 and y = 600 - 200 - 300 = 100. The
        // parent's rectangle is read once, so the parent must be placed first.
        rt->setAnchoredPosition(
            {r.x + r.width / 2 - (p.x + p.width / 2), kHeight - (r.y + r.height / 2) - (p.y + p.height / 2)});
        return g;
    }
    ugui::Image* uguiImage(const std::string& name, GameObject* parent, Rect r, Color c) {
        auto* img = uguiRect(name, parent, r)->AddComponent<ugui::Image>();
        img->setColor(c);
        return img;
    }
    ugui::Button* uguiButton(const std::string& name, GameObject* parent, Rect r, int* clicks) {
        ugui::Image* img = uguiImage(name, parent, r, {1, 1, 1, 1});
        auto* b = img->gameObject().AddComponent<ugui::Button>();
        if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) eng.tick(1.0f / 60);
    }
    // Frames until the router is idle; the number run.
    int settle(int limit = 600) {
        // Returns 0 when already idle. A result equal to the limit can mean that the router never
        // came to rest.
        int n = 0;
        while (!input.idle() && n < limit) {
            frames(1);
            ++n;
        }
        return n;
    }

    std::vector<std::string> errors;
    Engine eng;

private:
    // A member rather than a line in the constructor body, because the size must be set after eng
    // exists and before stage, events and input are built from it.
    struct SmallScreen {
        explicit SmallScreen(Engine& e) { e.screen() = {kWidth, kHeight, 0}; }
    } m_small{eng};

protected:
    gui::Stage stage{eng};
    ugui::EventSystem events{eng};
    render::InputRouter input{eng};

private:
    Log::ListenerId m_logId;
};

}  // namespace rendertest
