// SPDX-License-Identifier: MIT
#include "app/board_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/host.h"
#include "embedded_platform.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "framework/app/player.h"
#include "game/dialogs/app_restart.h"
#include "game/main/main_scene.h"
#include "support/temp_dir.h"

namespace app {
namespace {

// The whole app from its start-up screen, on the embedded back end.
class StartedApp {
public:
    // The player and restart state is static and outlives an app, so it is cleared before the
    // session starts; the commands are added last because they need the session.
    StartedApp() {
        engine::Log::setEcho(false);
        catmerge::Player::resetForTests();
        catmerge::AppRestart::resetForTests();
        session = std::make_unique<Session>(test::embeddedPlatformConfig(dir.path(), "Loading"));
        addCommands(driver, *session);
    }
    ~StartedApp() {
        // The session goes before the static player state is reset. The temporary folder is
        // declared first and so destroyed last, after the session that was configured with its
        // path.
        session.reset();
        catmerge::Player::resetForTests();
    }

    engine::Engine& engine() { return session->app().engine(); }
    std::uint64_t frame() { return engine().time().frameCount; }
    // Ticks in steps of 1/60 s and returns at once if the frame has already been reached.
    void runTo(std::uint64_t frame) {
        while (this->frame() < frame) engine().tick(1.0f / 60);
    }
    // The start-up screen has released "Main": the engine switches to it next.
    static bool handOverReleased() {
        catmerge::Player* root = catmerge::Player::getInstance();
        if (root == nullptr) return false;
        auto it = root->m_scenes.find("Main");
        // The entry may be absent or hold a null pointer before the scene load begins; both count
        // as not released.
        return it != root->m_scenes.end() && it->second && it->second->allowSceneActivation();
    }
    Json run(const std::string& line) { return driver.execute(line).value(); }

    // The boards on the active scene's root objects and the cells of the first.
    std::pair<int, int> boards() {
        // Looks only at components on the root objects themselves. A second board raises the count
        // but leaves the cells alone: boards of 12 and 9 cells give {2, 12}.
        int count = 0, cells = 0;
        if (engine::Scene* scene = engine().activeScene())
            for (const auto& root : scene->rootObjects())
                if (auto* board = root->GetComponent<catmerge::GameModule>()) {
                    if (count++ == 0) cells = board->cellCount();
                }
        return {count, cells};
    }

    testsupport::TempDir dir;
    std::unique_ptr<Session> session;
    Driver driver;
};

class BoardHandOverTest : public ::testing::TestWithParam<const char*> {};

// Each board command at each frame around the start-up screen's hand-over to
// "Main": it works on a board or fails with a clear error, and the main screen
// then runs with its one board.
TEST_P(BoardHandOverTest, ACommandAtTheHandOverNeitherCrashesNorLeavesASecondBoard) {
    const std::string command = GetParam();
    std::uint64_t released = 0;
    // Offset 0 must come first, because it finds the release frame the others are measured from.
    // With a release at frame 130 they run the command at 129, 131, 132 and 133, each in a fresh
    // app, which relies on every start-up taking the same number of frames.
    for (const int offset : {0, -1, 1, 2, 3}) {
        StartedApp app;
        if (offset == 0) {
            // Bounded at 600 frames, 10 s of engine time, so a start-up that hangs fails the
            // assertion below instead of looping forever.
            for (int i = 0; i < 600 && !StartedApp::handOverReleased(); ++i) app.engine().tick(1.0f / 60);
            ASSERT_TRUE(StartedApp::handOverReleased()) << "the start-up screen never released \"Main\"";
            released = app.frame();
        } else {
            // The offset -1 is converted to unsigned and the sum wraps around, which gives exactly
            // the frame before the release.
            app.runTo(released + offset);
        }
        const std::string at =
            command + " at frame " + std::to_string(app.frame()) + " (release " + std::to_string(released) + ")";
        const Json out = app.run(command);
        // A refusal is acceptable here, but it must carry a text, and that text must not say that
        // something "did not start".
        if (!out["ok"].get<bool>()) {
            const std::string error = out.value("error", "");
            EXPECT_FALSE(error.empty()) << at;
            EXPECT_EQ(error.find("did not start"), std::string::npos) << at << ": " << error;
        } else if (out["result"].contains("seatCount")) {
            EXPECT_GE(out["result"]["seatCount"].get<int>(), 9) << at;
        }
        // Gives the main screen up to 60 more frames to appear, then half a second to settle, so
        // that a board created late is counted too.
        for (int i = 0; i < 60 && catmerge::MainScene::current() == nullptr; ++i) app.engine().tick(1.0f / 60);
        app.engine().advance(0.5);
        ASSERT_NE(catmerge::MainScene::current(), nullptr) << at;
        const auto [boards, cells] = app.boards();
        EXPECT_EQ(boards, 1) << at;
        EXPECT_GE(cells, 9) << at;
        const Json board = app.run("board");
        EXPECT_TRUE(board["ok"].get<bool>()) << at << ": " << board.dump();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBoardCommand, BoardHandOverTest,
                         ::testing::Values("board", "drag seat 0 seat 1", "drag seat 0 bin", "buy", "catcoin add 5",
                                           "box open 0", "seat add", "generator", "generator tap", "hint",
                                           "coins double on"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may hold only letters and digits here, so "drag seat 0
                             // bin" becomes "dragseat0bin". Commands that differ only in spaces or
                             // punctuation would get the same name, which the test framework
                             // rejects.
                             std::string name;
                             for (const char* c = info.param; *c != '\0'; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace
}  // namespace app
