// SPDX-License-Identifier: MIT
// An app root over small design tables for the cat economy: levels 1 to 35
// produce `level` coins per tick, pay 10 x level on merge and start at a
// price of 100 x level; the born-level, generator and offline records each
// have one candidate whose weight and value a test sets. The board is built
// as the main screen builds it: on a panel of the game's own UI package, with
// a toolkit stage, so that drops and taps go through the real cells.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/gui/package.h"
#include "engine/gui/panel.h"
#include "engine/gui/stage.h"

#include "framework/app/app_root_fixture.h"
#include "game/board/data_presenter_cat.h"
#include "game/board/game_module.h"

namespace boardtest {

class BoardTest : public frameworktest::AppRootTest {
protected:
    BoardTest() {
        writeTables(0, "3", 0, 0, "1.5");
        std::ifstream in(std::filesystem::path(CATMERGE_SOURCE_DIR) / "resources" / "game/img/Game.json");
        std::stringstream text;
        text << in.rdbuf();
        writeResource("game/img/Game.json", text.str());
        stage = std::make_unique<engine::gui::Stage>(*eng);
    }
    ~BoardTest() override {
        stage.reset();
        engine::gui::UIPackage::RemoveAllPackages();
    }

    // The process ends and starts again (a new engine and stage).
    catmerge::Player* restart() {
        stage.reset();
        engine::gui::UIPackage::RemoveAllPackages();
        catmerge::Player* r = AppRootTest::restart();
        stage = std::make_unique<engine::gui::Stage>(*eng);
        return r;
    }

    // A new engine and stage; the preferences stay.
    void freshEngine() {
        stage.reset();
        engine::gui::UIPackage::RemoveAllPackages();
        AppRootTest::freshEngine();
        stage = std::make_unique<engine::gui::Stage>(*eng);
    }

    void writeTables(int bornWeight, const std::string& bornOffset, int refreshWeight, int offlineWeight,
                     const std::string& offlineMulti) {
        std::string cat = "{", weight = "{";
        for (int l = 1; l <= 35; ++l) {
            const std::string n = std::to_string(l);
            if (l > 1) {
                cat += ",";
                weight += ",";
            }
            cat += "\"" + n + "\":{\"item\":\"c" + n + "\",\"level\":\"" + n + "\",\"produce_coin\":\"p" + n +
                   "\",\"merge_coin\":\"m" + n + "\",\"price\":\"c" + n + "\",\"name\":\"cat" + n +
                   "\",\"icon\":\"cat" + n + "\"}";
            weight += "\"p" + n + "\":{\"id\":\"p" + n + "\",\"default_val\":\"" + n + "\"},";
            weight += "\"m" + n + "\":{\"id\":\"m" + n + "\",\"default_val\":\"" + std::to_string(10 * l) + "\"},";
            weight += "\"c" + n + "\":{\"id\":\"c" + n + "\",\"default_val\":\"" + std::to_string(100 * l) + "\"}";
        }
        weight += ",\"born\":{\"id\":\"born\",\"weight\":" + std::to_string(bornWeight) + ",\"default_val\":\"" +
                  bornOffset + "\"}";
        weight += ",\"refresh\":{\"id\":\"refresh\",\"type\":1001,\"weight\":" + std::to_string(refreshWeight) + "}";
        weight += ",\"offline\":{\"id\":\"offline\",\"weight\":" + std::to_string(offlineWeight) +
                  ",\"default_val\":\"" + offlineMulti + "\"}";
        writeResource("config/cat.json", cat + "}");
        writeResource("config/weight.json", weight + "}");
        writeResource("config/reward.json", R"({"s300002":{"id":"s300002","weight_list":["born"]},)"
                                            R"("s300003":{"id":"s300003","weight_list":["refresh"]},)"
                                            R"("s300004":{"id":"s300004","weight_list":["offline"]}})");
    }

    catmerge::GameModule* makeBoard() {
        engine::gui::UIPackage::AddPackage("game/img/Game");
        auto* go = engine::GameObject::create("board");
        go->AddComponent<engine::gui::UIPanel>("Game", "GameScene");
        board = go->AddComponent<catmerge::GameModule>();
        // The node base runs inited a moment after the first frame.
        eng->tick(0.0f);
        eng->tick(0.02f);
        return board;
    }

    void placeCats(std::initializer_list<std::pair<int, int>> seatLevels) {
        for (auto [id, level] : seatLevels) {
            auto d = board->seatAt(id)->Data();
            d.catId = level;
            board->seatAt(id)->SetData(d);
        }
    }

    void drop(int fromId, engine::Vec3 pos) {
        board->ConbineCat(catmerge::DragData{pos, board->seatAt(fromId)->Data()});
    }

    std::int64_t coins() { return catmerge::DataPresenter_ConbineCat::GetCatCoin(store()); }

    // Runs the engine for `seconds` in frames of 1/60 s.
    void run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 1.0f / 60) eng->tick(1.0f / 60);
    }

    std::unique_ptr<engine::gui::Stage> stage;
    catmerge::GameModule* board = nullptr;
};

}  // namespace boardtest
