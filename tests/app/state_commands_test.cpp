// SPDX-License-Identifier: MIT
#include "app/state_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/host.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "framework/app/app_root.h"
#include "framework/app/player.h"
#include "framework/node/event_mgr.h"
#include "framework/state/data_presenter.h"
#include "reward/core/languages_tool.h"

namespace app {
namespace {

// Runs the commands on a session whose config tables are empty. The app root is not built here, so
// each test decides whether it has one.
class StateCommandsTest : public ::testing::Test {
protected:
    StateCommandsTest() {
        engine::Log::setEcho(false);
        // mkdtemp replaces the X's in place, so it needs a writable string, and the path is stored
        // only once the directory exists.
        std::string templ = (std::filesystem::temp_directory_path() / "catmerge-state-XXXXXX").string();
        if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
        dir = templ;
        for (const char* table : {"cat", "weight", "language", "reward", "const_value", "item", "rate"}) {
            std::filesystem::create_directories(dir / "resources" / "config");
            // The stream is a temporary and closes at the end of the statement, so every table is
            // on disk before the session is given the directory.
            std::ofstream(dir / "resources" / "config" / (std::string(table) + ".json")) << "{}";
        }
        AppConfig config;
        config.dataDir = dir / "data";
        config.resourcesDir = dir / "resources";
        session = std::make_unique<Session>(config);
        addCommands(driver, *session);
    }
    // The session goes first so that nothing of it is still using the files. The error_code
    // overload keeps a failed removal from throwing out of the destructor.
    ~StateCommandsTest() override {
        session.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // value() throws when the driver returns nothing, which ends the test at that line.
    Json run(const std::string& line) { return driver.execute(line).value(); }

    std::filesystem::path dir;
    std::unique_ptr<Session> session;
    Driver driver;
};

// The refusal comes back as a normal answer with ok false and a reason, not as an exception.
TEST_F(StateCommandsTest, FailWithoutAnAppRoot) {
    Json r = run("items");
    EXPECT_FALSE(r["ok"].get<bool>());
    EXPECT_NE(r["error"].get<std::string>().find("no app root"), std::string::npos);
}

TEST_F(StateCommandsTest, ItemsListsGoldMoneyAndWhatIsHeld) {
    catmerge::buildAppRoot();
    auto& store = *catmerge::Player::getInstance()->DataPstr;
    store.AddGold(120);
    store.AddItemDataByType(1003, 2);
    Json r = run("items");
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    EXPECT_EQ(r["result"]["gold"], 120);
    EXPECT_EQ(r["result"]["money"], 0);
    // Gold and money appear among the items under 1 and 2 as well as in their own fields, and
    // money is listed even at zero.
    EXPECT_EQ(r["result"]["items"], (Json{{"1", 120}, {"2", 0}, {"1003", 2}}));
}

TEST_F(StateCommandsTest, LangSwitchesSavesAndAnnounces) {
    catmerge::buildAppRoot();
    // The bus command hands over the events gathered so far, so the later call can expect exactly
    // one, from the language change.
    run("bus");  // start-up pushes out of the way
    Json r = run("lang idn");
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    EXPECT_EQ(r["result"]["language"], "idn");
    EXPECT_EQ(catmerge::Player::getInstance()->Language, "idn");
    // Read straight from the preferences, to show that the choice was saved as well as set on the
    // player.
    EXPECT_EQ(session->app().prefs().GetString("self_custom_language"), "idn");
    Json bus = run("bus");
    ASSERT_EQ(bus["result"]["events"].size(), 1u) << bus.dump();
    EXPECT_EQ(bus["result"]["events"][0]["kind"], "EV_LANGUAGE_CHANGE");

    // An unknown code, "in" where "idn" is the accepted form, no code at all, and one argument too
    // many.
    for (const char* bad : {"lang xx", "lang in", "lang", "lang en fr"}) {
        Json f = run(bad);
        EXPECT_FALSE(f["ok"].get<bool>()) << bad;
    }
    // None of the refused commands changed the language set before them.
    EXPECT_EQ(catmerge::Player::getInstance()->Language, "idn");

    // The reward layer's texts switch too, and the choice is kept for them.
    ASSERT_TRUE(run("lang ru")["ok"].get<bool>());
    // The reward layer keeps its own country code and its own preference key, so both are checked
    // apart from the player's language.
    EXPECT_EQ(catmerge::LanguagesTool::Ins().GetCountryCode(), catmerge::ECountryCode::RU);
    EXPECT_TRUE(session->app().prefs().HasKey(catmerge::LanguagesTool::LanguagesKey));
}

}  // namespace
}  // namespace app
