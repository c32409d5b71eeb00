// SPDX-License-Identifier: MIT
// A fresh engine with the component UI registered, an event system, and helpers
// to build small screens: an overlay canvas covering the default 1080 x 1920 screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ugui/canvas.h"
#include "engine/ugui/event_system.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/rect_transform.h"
#include "engine/ugui/selectable.h"
#include "engine/ugui/template_values.h"

namespace uguitest {

using namespace engine;
using namespace engine::ugui;

class UguiTest : public ::testing::Test {
protected:
    UguiTest() {
        Log::setEcho(false);
        m_logId = Log::subscribe([this](const LogMessage& m) {
            if (m.kind == LogKind::Error || m.kind == LogKind::Exception) errors.push_back(m.message);
        });
        registerComponents();
    }
    ~UguiTest() override { Log::unsubscribe(m_logId); }

    // A root overlay canvas with a raycaster.
    GameObject* makeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        GameObject* g = createUIObject(name, nullptr);
        auto* c = g->AddComponent<Canvas>();
        c->setSortingOrder(sortingOrder);
        g->AddComponent<GraphicRaycaster>();
        return g;
    }

    // A centre-anchored rectangle of `size` whose centre is `center` pixels from the canvas centre.
    GameObject* makeRect(const std::string& name, GameObject* parent, Vec2 center, Vec2 size) {
        GameObject* g = createUIObject(name, parent);
        auto* r = rectOf(*g);
        r->setSizeDelta(size);
        r->setAnchoredPosition(center);
        return g;
    }

    // An image with a button on it; `clicks` counts its clicks.
    Button* makeButton(const std::string& name, GameObject* parent, Vec2 center, Vec2 size, int* clicks = nullptr) {
        GameObject* g = makeRect(name, parent, center, size);
        g->AddComponent<Image>();
        auto* b = g->AddComponent<Button>();
        if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }

    // Screen point of a canvas-centre offset (overlay canvas, scale 1).
    static Vec2 screen(Vec2 fromCenter) { return {540 + fromCenter.x, 960 + fromCenter.y}; }

    // Declared before the engine: listeners that write to it may still run while the engine tears down.
    std::vector<std::string> journal;
    Engine eng;
    EventSystem events{eng};
    std::vector<std::string> errors;

private:
    Log::ListenerId m_logId;
};

}  // namespace uguitest
