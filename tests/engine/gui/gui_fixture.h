// SPDX-License-Identifier: MIT
// A fresh engine, resources rooted at the test fixtures, and a stage per test;
// log lines are captured instead of echoed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/gui/gui.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace guitest {

namespace gui = engine::gui;

// The constructor and destructor bodies run while the members below exist, so cleanup can still
// use the engine and the stage.
class GuiTest : public ::testing::Test {
protected:
    GuiTest() {
        engine::Log::setEcho(false);
        m_logId = engine::Log::subscribe([this](const engine::LogMessage& m) { logs.push_back(m); });
        engine::Resources::setCurrent(&resources);
    }
    ~GuiTest() override {
        gui::UIPackage::RemoveAllPackages();
        gui::FontManager::clear();
        gui::UIConfig::reset();
        // Comes last so that messages from the cleanup are still captured, and must happen because
        // the listener holds this pointer.
        engine::Log::unsubscribe(m_logId);
    }

    // May be called repeatedly: adding a loaded package returns the same one. The root owns the
    // new panel.
    gui::GComponent* createPanel() {
        gui::UIPackage::AddPackage("ui/Test");
        auto* panel = gui::UIPackage::CreateObject("Test", "Panel")->as<gui::GComponent>();
        gui::GRoot::inst()->addChild(panel);
        return panel;
    }

    int errorCount() const {
        int n = 0;
        for (auto& m : logs) n += m.kind == engine::LogKind::Error;
        return n;
    }

    // Declared before the engine, hence destroyed after it.
    std::vector<engine::LogMessage> logs;
    engine::Engine eng;
    engine::Resources resources{CATMERGE_SOURCE_DIR "/tests/engine/gui/fixtures"};
    // Needs eng, so it must stay declared below it.
    gui::Stage stage{eng};

private:
    engine::Log::ListenerId m_logId;
};

}  // namespace guitest
