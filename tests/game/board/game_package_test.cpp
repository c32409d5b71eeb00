// SPDX-License-Identifier: MIT
// The main screen's package holds every object the board looks up by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/engine.h"
#include "engine/gui/gcomponent.h"
#include "engine/gui/package.h"
#include "engine/gui/stage.h"

namespace {

TEST(GamePackage, CellAndPanelCarryTheNamesTheBoardUses) {
    // The stage is built on the engine, so the engine is declared first and, as a local, is
    // destroyed last.
    engine::Engine eng;
    engine::gui::Stage stage{eng};
    // Read from the source tree and not from a test copy, so a renamed object in the real package
    // shows up here.
    std::ifstream in(std::filesystem::path(CATMERGE_SOURCE_DIR) / "resources" / "game/img/Game.json");
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_NE(engine::gui::UIPackage::AddPackageFromJson(text.str(), "game/img/Game"), nullptr);

    auto* cellObj = engine::gui::UIPackage::CreateObject("Game", "Seat");
    ASSERT_NE(cellObj, nullptr);
    auto* cell = cellObj->as<engine::gui::GComponent>();
    ASSERT_NE(cell, nullptr);
    // A dot steps into a nested component: "n0.n1" is the child n1 inside n0. The loop uses
    // EXPECT, so one run reports each missing path.
    for (const char* path : {"n0", "n0.n1", "shadow.n1", "drager", "levelTxt", "n3", "n8", "gold.n1", "n10"})
        EXPECT_NE(cell->getChildByPath(path), nullptr) << path;
    // Transitions and controllers are not children, so the path lookup cannot find them and they
    // need checks of their own.
    for (const char* name : {"appear", "new", "light", "t0"}) EXPECT_NE(cell->getTransition(name), nullptr) << name;
    EXPECT_NE(cell->getController("state"), nullptr);
    EXPECT_NE(cell->getController("isDraging"), nullptr);

    // The panel's board part, as the main screen and the bare board hold it.
    auto* panelObj = engine::gui::UIPackage::CreateObject("Game", "GameScene");
    ASSERT_NE(panelObj, nullptr);
    auto* panel = panelObj->as<engine::gui::GComponent>();
    ASSERT_NE(panel, nullptr);
    for (const char* path : {"n0.n42.n0", "n0.n41.toucher", "n0.n41.n0", "n0.n41.progress", "n0.n41.cdTxt", "n0.n43.n2",
                             "n0.n43.n2.n3", "n0.n43.txtPrice", "n0.catcoinShower.n1", "n0.catcoinShower.n2",
                             "n0.catcoinShower.n3", "n0.catcoinShower.endPoint", "n0.finger"})
        EXPECT_NE(panel->getChildByPath(path), nullptr) << path;
    // Controllers belong to one component, so the nested part is fetched and cast before its own
    // controller can be asked for.
    auto* gen = panel->getChildByPath("n0.n41")->as<engine::gui::GComponent>();
    ASSERT_NE(gen, nullptr);
    EXPECT_NE(gen->getController("isFull"), nullptr);
    auto* bar = gen->getChild("progress")->as<engine::gui::GComponent>();
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->getController("type"), nullptr);
    auto* buy = panel->getChildByPath("n0.n43")->as<engine::gui::GComponent>();
    ASSERT_NE(buy, nullptr);
    EXPECT_NE(buy->getController("state"), nullptr);
    // The objects go before the packages they were created from. The package list is static, so it
    // is emptied for the tests that run later in this process.
    cell->dispose();
    panel->dispose();
    engine::gui::UIPackage::RemoveAllPackages();
}

}  // namespace
