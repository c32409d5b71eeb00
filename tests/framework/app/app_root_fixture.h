// SPDX-License-Identifier: MIT
// A fresh engine per test with its own preferences, a resources folder holding
// empty design tables (plus what a test writes into it), log lines captured,
// and the app root built on demand.
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/process_state.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "framework/app/app_root.h"
#include "framework/app/player.h"
#include "framework/node/event_type.h"
#include "framework/node/gnode.h"
#include "framework/state/data_presenter.h"

namespace frameworktest {

inline std::filesystem::path freshTempDir(const std::string& stem) {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

// Hears bus events and keeps them.
class EventProbe : public catmerge::GNode {
public:
    struct Heard {
        catmerge::EventType type;
        std::any payload;
    };
    std::vector<Heard> heard;

    void listen(catmerge::EventType type) {
        onEv(type, catmerge::CallBack2([this, type](const std::any& p) { heard.push_back({type, p}); }));
    }
};

class AppRootTest : public ::testing::Test {
protected:
    AppRootTest() : m_dir(freshTempDir("catmerge-state")), m_resources(m_dir / "resources") {
        engine::Log::setEcho(false);
        m_logId = engine::Log::subscribe([this](const engine::LogMessage& m) { logs.push_back(m); });
        for (const char* table : {"cat", "weight", "language", "reward", "const_value", "item", "rate"})
            writeResource(std::string("config/") + table + ".json", "{}");
        engine::Resources::setCurrent(&m_resources);
        openPrefs();
        eng = std::make_unique<engine::Engine>();
    }

    ~AppRootTest() override {
        eng.reset();
        prefs.reset();
        engine::Resources::setCurrent(nullptr);
        engine::Log::unsubscribe(m_logId);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    void writeResource(const std::string& relPath, const std::string& text) {
        auto file = m_dir / "resources" / relPath;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
        m_resources.clearCache();
    }

    // A SQLite store in the test folder, so that a restart reads what was written.
    void openPrefs() {
        auto opened = engine::Prefs::openInFolder(m_dir / "data");
        ASSERT_TRUE(opened.ok()) << opened.error();
        prefs = std::move(opened.value());
        engine::Prefs::setCurrent(prefs.get());
    }

    // The process ends (preferences flushed, process states gone) and starts
    // again with a new root.
    catmerge::Player* restart() {
        eng.reset();
        catmerge::ProcessState::ResetAll();
        prefs.reset();
        openPrefs();
        eng = std::make_unique<engine::Engine>();
        return buildRoot();
    }

    // A new engine, as in a new process (the old one, its objects and the
    // process states gone); the preferences stay.
    void freshEngine() {
        eng.reset();
        catmerge::ProcessState::ResetAll();
        eng = std::make_unique<engine::Engine>();
    }

    catmerge::Player* buildRoot() {
        root = catmerge::buildAppRoot();
        return root;
    }

    catmerge::DataPresenter& store() { return *root->DataPstr; }

    EventProbe* probe(std::initializer_list<catmerge::EventType> types) {
        auto* p = engine::GameObject::create("probe")->AddComponent<EventProbe>();
        for (auto t : types) p->listen(t);
        return p;
    }

    bool logged(engine::LogKind kind, const std::string& part) const {
        for (auto& m : logs)
            if (m.kind == kind && m.message.find(part) != std::string::npos) return true;
        return false;
    }

    std::filesystem::path m_dir;
    engine::Resources m_resources;
    std::unique_ptr<engine::Prefs> prefs;
    std::unique_ptr<engine::Engine> eng;
    catmerge::Player* root = nullptr;
    std::vector<engine::LogMessage> logs;

private:
    engine::Log::ListenerId m_logId;
};

}  // namespace frameworktest
