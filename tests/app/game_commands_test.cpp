// SPDX-License-Identifier: MIT
#include "app/game_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "app/host.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "framework/app/player.h"
#include "game/dialogs/app_restart.h"

namespace app {
namespace {

// Covers game commands on a full session and the hooks a driver runs after a command. A restart
// asked for during a command is carried out after it, which replaces the app inside the session
// while the session and the driver stay. The tests therefore go through session->app() each time
// and keep no reference to the app. The last test needs no session and shows on a bare driver what
// a throwing hook does to a result.
class GameCommandsTest : public ::testing::Test {
protected:
    GameCommandsTest() {
        engine::Log::setEcho(false);
        std::string templ = (std::filesystem::temp_directory_path() / "catmerge-game-XXXXXX").string();
        if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
        dir = templ;
        AppConfig config;
        config.dataDir = dir / "data";
        config.resourcesDir = std::filesystem::path(CATMERGE_SOURCE_DIR) / "resources";
        session = std::make_unique<Session>(config);
        addCommands(driver, *session);
    }
    ~GameCommandsTest() override {
        session.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Passes failures through unchecked, so a test can look at ok itself. A line without output
    // makes value() throw.
    Json run(const std::string& line) { return driver.execute(line).value(); }

    std::filesystem::path dir;
    std::unique_ptr<Session> session;
    Driver driver;
};

TEST_F(GameCommandsTest, ARestartRequestIsHonouredAfterTheCommandThatMadeIt) {
    const struct {
        bool wipeStore;
        bool keyAfter;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        session->app().prefs().SetInt("board", 7);
        // Puts the key in the store before the restart. Otherwise the case without a wipe could
        // lose it for lack of a write, not because of the request.
        session->app().prefs().Save();
        catmerge::AppRestart::request({"test", c.wipeStore});
        const int before = session->restarts();
        // Any command would do: the request is already pending and is picked up once this one has
        // finished. The reason test is then added to its output.
        Json r = run("prefs get board");
        EXPECT_TRUE(r["ok"].get<bool>()) << r.dump();
        EXPECT_EQ(r.value("restart", ""), "test");
        EXPECT_EQ(session->restarts(), before + 1);
        EXPECT_EQ(session->app().prefs().HasKey("board"), c.keyAfter) << "wipe " << c.wipeStore;
        // A second command must not see the old request again.
        EXPECT_FALSE(run("prefs dump").contains("restart")) << "one request, one restart";
    }
}

TEST_F(GameCommandsTest, SettingsOpenAndToastOpenTheirDialogs) {
    Json r = run("settings open");
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    EXPECT_TRUE(r["result"]["open"].get<bool>());
    r = run("toast no_coins");
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    EXPECT_TRUE(r["result"]["open"].get<bool>());
    // Without an argument the command fails. The default of true makes a missing ok member fail
    // the check as well.
    EXPECT_FALSE(run("toast").value("ok", true));
}

TEST(DriverAfterCommand, AThrowingHookTurnsTheResultIntoAFailure) {
    Driver driver;
    driver.add("noop", "", [](const Args&) { return Json::object(); });
    // Hooks run in the order they were added, and what this one wrote is still there after the
    // next one throws.
    driver.addAfterCommand([](Json& out) { out["seen"] = true; });
    driver.addAfterCommand([](Json&) { throw std::runtime_error("hook broke"); });
    Json r = driver.execute("noop").value();
    EXPECT_TRUE(r["seen"].get<bool>());
    EXPECT_FALSE(r["ok"].get<bool>());
    EXPECT_EQ(r["error"], "hook broke");
    EXPECT_TRUE(driver.failed());
    // A comment line is no command, so it gives no output at all.
    EXPECT_FALSE(driver.execute("# a comment"));
}

}  // namespace
}  // namespace app
