// SPDX-License-Identifier: MIT
// A fresh engine and toolkit stage per test, log lines captured, and the
// framework's template component types registered.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/gui/gui.h"
#include "engine/log.h"
#include "framework/ui/screen_fit.h"

namespace frameworktest {

// Gives UI tests their own engine and stage and a searchable list of log lines. The log listener
// captures the fixture's address, so the destructor has to unsubscribe it before logs is
// destroyed. eng is declared ahead of stage because the stage is built on it, and teardown goes
// the other way: the stage first, then the packages.
class UiTest : public ::testing::Test {
protected:
    UiTest() {
        engine::Log::setEcho(false);
        m_logId = engine::Log::subscribe([this](const engine::LogMessage& m) { logs.push_back(m); });
        catmerge::registerFrameworkComponents();
    }
    ~UiTest() override {
        stage.reset();
        engine::gui::UIPackage::RemoveAllPackages();
        engine::Log::unsubscribe(m_logId);
    }

    bool logged(engine::LogKind kind, const std::string& part) const {
        // Searches everything logged since the constructor subscribed, so a line from an earlier
        // step can also satisfy a later check.
        for (auto& m : logs)
            if (m.kind == kind && m.message.find(part) != std::string::npos) return true;
        return false;
    }

    std::vector<engine::LogMessage> logs;
    engine::Engine eng;
    std::unique_ptr<engine::gui::Stage> stage = std::make_unique<engine::gui::Stage>(eng);

private:
    engine::Log::ListenerId m_logId;
};

}  // namespace frameworktest
