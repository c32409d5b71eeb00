// SPDX-License-Identifier: MIT
#include "app/host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "app/foundation_commands.h"
#include "app/session.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "support/temp_dir.h"

namespace app {
namespace {

using testsupport::TempDir;

// Tests the app, the session around it and the headless runner on a temporary data folder. An App
// that is destroyed without quit stands for a killed process, so those tests compare what a new
// App finds in the same folder. Session tests restart the app inside and check which state carries
// over. Runner tests feed a script to runHeadless and look at the exit code, the JSON lines and
// the error text. Two runs within a test share the folder through options(), which lets the second
// one read what the first stored.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::setEcho(false); }

    AppConfig config() const {
        AppConfig c;
        c.dataDir = dir.path();
        c.resourcesDir = dir.path() / "resources";
        return c;
    }

    struct Run {
        int code;
        std::vector<Json> lines;
        std::string err;
    };
    Run run(const std::string& script, HostOptions options) {
        std::istringstream in(script);
        std::ostringstream out, err;
        // Braces evaluate their members from left to right, so err is read after the run has
        // filled it.
        Run r{runHeadless(options, in, out, err), {}, err.str()};
        std::istringstream read(out.str());
        for (std::string line; std::getline(read, line);) r.lines.push_back(Json::parse(line));
        return r;
    }
    HostOptions options() const {
        HostOptions o;
        o.dataDir = dir.path();
        return o;
    }

    TempDir dir;
};

// Both sides must lie within 1 to 16384, and the whole text must match: no sign, no leading blank,
// no capital X and no third number. A zero width in the table marks a text that must be refused,
// also for 100x0.
TEST(ScreenSize, Parsing) {
    struct Case {
        const char* text;
        int w, h;  // 0: rejected
    } cases[] = {
        {"1080x1920", 1080, 1920}, {"1x1", 1, 1},      {"16384x16384", 16384, 16384},
        {"0x100", 0, 0},           {"100x0", 0, 0},    {"16385x10", 0, 0},
        {"-5x10", 0, 0},           {"10x", 0, 0},      {"x10", 0, 0},
        {"10X10", 0, 0},           {"10x10x10", 0, 0}, {"", 0, 0},
        {"99999999999x1", 0, 0},   {" 10x10", 0, 0},
    };
    for (auto& c : cases) {
        auto s = parseScreenSize(c.text);
        if (c.w == 0) {
            EXPECT_FALSE(s) << c.text;
        } else {
            ASSERT_TRUE(s) << c.text;
            EXPECT_EQ(s->width, c.w);
            EXPECT_EQ(s->height, c.h);
        }
    }
}

TEST_F(HostTest, AKillLosesOnlyWhatNoFrameHasWritten) {
    {
        App app(config());
        app.prefs().SetInt("kept", 1);
        // The end of a frame writes the prefs. The next set comes after the last frame and never
        // reaches the store.
        app.engine().runFrames(1);
        app.prefs().SetInt("lost", 2);
    }  // killed
    {
        App app(config());
        EXPECT_EQ(app.prefs().GetInt("kept"), 1);
        EXPECT_FALSE(app.prefs().HasKey("lost"));
        // No frame follows this one, so the value can only be stored by quit.
        app.prefs().SetInt("at quit", 3);
        EXPECT_TRUE(app.quit());
    }
    App app(config());
    EXPECT_EQ(app.prefs().GetInt("at quit"), 3);
}

TEST_F(HostTest, ASetOfAFinishedFrameSurvivesARestart) {
    Session session(config());
    auto& prefs = session.app().prefs();
    prefs.SetInt("kept", 1);
    session.app().engine().runFrames(1);
    // A frame that only sets what is held commits nothing and loses nothing.
    prefs.SetInt("kept", 1);
    session.app().engine().runFrames(1);
    // Enough frames for the WAL to be checkpointed behind them.
    for (int i = 0; i < 800; ++i) {
        // The letter changes with each frame, so each frame has a new value to write. The last one
        // has i = 799, and 799 % 26 = 19 gives the letter t.
        session.app().prefs().SetString("board", std::string(2000, static_cast<char>('a' + i % 26)));
        session.app().engine().runFrames(1);
    }
    session.app().prefs().SetInt("kept", 2);
    session.app().engine().runFrames(1);
    session.app().prefs().SetInt("lost", 3);
    session.restart();
    // The earlier reference belongs to the app that the restart replaced, so the prefs are fetched
    // again.
    auto& again = session.app().prefs();
    EXPECT_EQ(again.GetInt("kept"), 2);
    EXPECT_EQ(again.GetString("board"), std::string(2000, static_cast<char>('a' + 799 % 26)));
    EXPECT_FALSE(again.HasKey("lost"));
}

TEST_F(HostTest, AppTakesScreenClockAndSeedFromItsConfig) {
    AppConfig c = config();
    c.screenWidth = 720;
    c.screenHeight = 1280;
    c.startTime = 1700000000;
    c.seed = 7;
    App app(c);
    EXPECT_EQ(app.engine().screen().width, 720);
    EXPECT_EQ(app.engine().screen().height, 1280);
    EXPECT_DOUBLE_EQ(app.engine().wallClock().now(), 1700000000);
    // Compares the first draw with a fresh generator of the same seed, which also shows that
    // starting the app used up no draw.
    EXPECT_EQ(app.random()(), std::mt19937_64(7)());
    EXPECT_EQ(engine::Engine::current(), &app.engine());
}

TEST_F(HostTest, RestartKeepsTheWallClockGoingAndTheLog) {
    AppConfig c = config();
    c.startTime = 1000;
    Session session(c);
    session.app().engine().advance(2);
    engine::Log::info("before restart");
    session.restart();
    // The wall clock goes on from 1000 + 2 seconds while the frame count starts again at 0. The
    // tolerance allows for the rounding of summed frame times.
    EXPECT_NEAR(session.app().engine().wallClock().now(), 1002, 1e-6);
    EXPECT_EQ(session.app().engine().time().frameCount, 0u);
    auto log = session.takeLog();
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back().message, "before restart");
    // Taking the log empties it.
    EXPECT_TRUE(session.takeLog().lines.empty());
}

TEST_F(HostTest, LogKeepsTheNewestLinesAndCountsTheRest) {
    Session session(config());
    // Drops what the start of the session logged, so that the counts below cover the test's own
    // lines.
    session.takeLog();
    for (std::size_t i = 0; i <= Session::kMaxLogLines; ++i) engine::Log::info("line " + std::to_string(i));
    auto log = session.takeLog();
    EXPECT_EQ(log.lines.size(), Session::kMaxLogLines);
    EXPECT_EQ(log.dropped, 1u);
    EXPECT_EQ(log.lines.back().message, "line " + std::to_string(Session::kMaxLogLines));
}

TEST_F(HostTest, LogKeepsAtMostItsTextBudgetAndLinesReadBackWhole) {
    Session session(config());
    session.takeLog();
    // Lines of 100 KB with distinct fillers, so that one cut or mixed up at the
    // buffer's wrap shows.
    auto line = [](int i) { return std::to_string(i) + std::string(100000, static_cast<char>('a' + i % 26)); };
    for (int i = 0; i < 25; ++i) engine::Log::write(engine::LogKind::Error, line(i), "stack " + std::to_string(i));
    auto log = session.takeLog();
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.size() + log.dropped, 25u);
    std::size_t bytes = 0;
    for (std::size_t k = 0; k < log.lines.size(); ++k) {
        // The kept lines are the newest ones. With 10 of 25 left, the first has the number 25 - 10
        // + 0 = 15.
        const int i = static_cast<int>(25 - log.lines.size() + k);
        EXPECT_EQ(log.lines[k].message, line(i)) << i;
        EXPECT_EQ(log.lines[k].stackTrace, "stack " + std::to_string(i));
        EXPECT_EQ(log.lines[k].kind, engine::LogKind::Error);
        bytes += log.lines[k].message.size() + log.lines[k].stackTrace.size();
    }
    EXPECT_LE(bytes, Session::kMaxLogBytes);
    // An entry takes a little over 100000 bytes, so the log may stay below its budget by less than
    // two entries. More would mean that it drops lines too early.
    EXPECT_GT(bytes, Session::kMaxLogBytes - 200000);
    // A line longer than the whole budget keeps its beginning.
    engine::Log::info(std::string(Session::kMaxLogBytes + 10, 'z'));
    log = session.takeLog();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].message.size(), Session::kMaxLogBytes);
}

// Lives in the unnamed namespace, which is why its listed type name contains that part.
struct Marker : engine::Component {};

TEST_F(HostTest, ObjectsListsTheTreeWithComponentTypes) {
    App app(config());
    auto* cat = app.engine().createObject("Cat");
    cat->AddComponent<Marker>();
    auto* tail = app.engine().createObject("Tail", cat);
    tail->SetActive(false);
    Json tree = objectsResult(app);
    const Json* scene = nullptr;
    // Finds the active scene, where objects created without a parent are expected.
    for (auto& s : tree["scenes"])
        if (s["active"] == true) scene = &s;
    ASSERT_TRUE(scene) << tree.dump();
    // Tail is listed under its parent and not a second time at the top.
    ASSERT_EQ((*scene)["objects"].size(), 1u);
    const Json& obj = (*scene)["objects"][0];
    EXPECT_EQ(obj["name"], "Cat");
    EXPECT_EQ(obj["components"], Json::parse(R"(["app::(anonymous namespace)::Marker"])"));
    ASSERT_EQ(obj["children"].size(), 1u);
    EXPECT_EQ(obj["children"][0]["name"], "Tail");
    // An inactive object still appears in the tree, marked as such.
    EXPECT_EQ(obj["children"][0]["active"], false);
}

TEST_F(HostTest, ExitCodeTellsWhetherACommandFailed) {
    // Half a second makes 30 frames, so advance steps at 60 frames a second.
    auto ok = run("advance 0.5\nexpect /result/frame == 30\n", options());
    EXPECT_EQ(ok.code, kExitOk) << ok.err;
    auto failed = run("frames 2\nfrobnicate\nframes 1\nexpect /result/frame == 3\n", options());
    EXPECT_EQ(failed.code, kExitCommandFailed);
    ASSERT_EQ(failed.lines.size(), 4u);
    EXPECT_EQ(failed.lines[1]["ok"], false);
    // 2 + 1 frames make 3, so the bad command between them neither ended the run nor cost a frame.
    EXPECT_EQ(failed.lines[3]["ok"], true);  // the run went on after the failure
}

TEST_F(HostTest, CommandsAfterQuitAreNotRun) {
    // The second line is no known command and would turn the exit code into a failure if it ran.
    auto r = run("quit\nfrobnicate\n", options());
    EXPECT_EQ(r.code, kExitOk);
    EXPECT_EQ(r.lines.size(), 1u);
}

TEST_F(HostTest, TheEndOfTheScriptIsACleanQuit) {
    // No frame and no quit follow the set, so the second run finds the 9 only if the end of the
    // script stores it.
    run("prefs set k int 9\n", options());
    auto r = run("prefs get k\nexpect /result/value == 9\n", options());
    EXPECT_EQ(r.code, kExitOk) << r.lines.back().dump();
}

TEST_F(HostTest, BadOptionsStopBeforeAnyCommand) {
    HostOptions badScreen = options();
    badScreen.screen = "wide";
    auto r = run("frames 1\n", badScreen);
    EXPECT_EQ(r.code, kExitUsage);
    // The script holds a valid command, so empty output shows that the options were refused before
    // it was read.
    EXPECT_TRUE(r.lines.empty());
    EXPECT_NE(r.err.find("--screen"), std::string::npos) << r.err;

    HostOptions badTime = options();
    badTime.startTime = -1;
    EXPECT_EQ(run("", badTime).code, kExitUsage);

    HostOptions noScript = options();
    noScript.script = dir.path() / "missing.cm";
    r = run("", noScript);
    EXPECT_EQ(r.code, kExitUsage);
    EXPECT_NE(r.err.find("missing.cm"), std::string::npos) << r.err;
}

TEST_F(HostTest, WithoutADataFolderARunUsesAFreshOneAndRemovesIt) {
    HostOptions o;
    auto r = run("prefs set k int 1\nframes 1\n", o);
    EXPECT_EQ(r.code, kExitOk);
    const std::string marker = "using the fresh folder ";
    auto at = r.err.find(marker);
    ASSERT_NE(at, std::string::npos) << r.err;
    auto start = at + marker.size();
    // The path is the text between the marker and the next blank in the message.
    std::filesystem::path used = r.err.substr(start, r.err.find(' ', start) - start);
    // Checked after runHeadless has returned, when the folder must already be gone.
    EXPECT_FALSE(std::filesystem::exists(used)) << used;
}

}  // namespace
}  // namespace app
