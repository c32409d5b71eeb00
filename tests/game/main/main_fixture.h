// SPDX-License-Identifier: MIT
// The app root with its dialog queue, a UI stage, the project's own main,
// common, game and dialog packages, and a main screen built on demand on a
// scene object of its own (the board and the reward glue are left out: the
// main screen only announces to them).
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/gui/gui.h"
#include "framework/app/app_root_fixture.h"
#include "framework/node/utils.h"
#include "framework/ui/screen_fit.h"
#include "framework/ui/ui_layer.h"
#include "game/board/data_presenter_cat.h"
#include "game/board/params.h"
#include "game/main/main_scene.h"

namespace maintest {

inline constexpr double kNow = 1800000000;

class MainTest : public frameworktest::AppRootTest {
protected:
    // itemTable: the item design table, when a test needs records in it.
    explicit MainTest(const std::string& itemTable = {}) {
        if (!itemTable.empty()) writeResource("config/item.json", itemTable);
        for (const char* file :
             {"main/img/Main.json", "common/img/Common.json", "game/img/Game.json", "dialog/img/dialog.json",
              "effect/img/effect.json", "setting/img/Setting.json", "main/effect/MoneyFlyEff_4.json",
              "main/effect/MoneyFlyEff_3.json", "TurnCard/img/TurnCard.json", "effect/card/cardEffect.json"})
            copyResource(file);
        stage = std::make_unique<engine::gui::Stage>(*eng);
        eng->wallClock().set(kNow);
        buildRoot();
        root->gameObject().AddComponent<catmerge::UILayer>();
        eng->tick(0.01f);
        engine::gui::UIPackage::AddPackage("game/img/Game");
    }
    ~MainTest() override {
        stage.reset();
        engine::gui::UIPackage::RemoveAllPackages();
    }

    void copyResource(const std::string& relPath) {
        std::ifstream in(std::filesystem::path(CATMERGE_SOURCE_DIR) / "resources" / relPath);
        ASSERT_TRUE(in) << relPath;
        std::stringstream text;
        text << in.rdbuf();
        writeResource(relPath, text.str());
    }

    // The game stamp of the wall clock now (what "levelDate" holds).
    std::int64_t stampNow() const { return catmerge::Utils::GetTimeStamp(eng->wallClock().now()); }

    catmerge::MainScene* startMain() {
        auto* go = engine::GameObject::create("MainScene");
        go->AddComponent<engine::gui::UIPanel>();
        scene = go->AddComponent<catmerge::MainScene>();
        step(0.05);
        return scene;
    }

    void step(double seconds, float dt = 0.01f) {
        const int n = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < n; ++i) eng->tick(dt);
    }

    // The last "val" announced on a skill event; "" when none.
    static std::string lastVal(const frameworktest::EventProbe& p, catmerge::EventType type) {
        std::string val;
        for (const auto& h : p.heard)
            if (h.type == type)
                if (const auto* c = std::any_cast<catmerge::CommonParam1>(&h.payload)) val = c->val;
        return val;
    }

    template <class T>
    static bool isOpen() {
        catmerge::UILayer* layer = catmerge::UILayer::instance();
        if (layer == nullptr) return false;
        for (catmerge::GDialog* d : layer->openDialogs())
            if (dynamic_cast<T*>(d) != nullptr) return true;
        return false;
    }

    std::unique_ptr<engine::gui::Stage> stage;
    catmerge::MainScene* scene = nullptr;
};

}  // namespace maintest
