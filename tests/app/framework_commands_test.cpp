// SPDX-License-Identifier: MIT
#include "app/framework_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/engine.h"
#include "engine/gui/stage.h"
#include "engine/log.h"
#include "framework/app/app_root.h"
#include "framework/app/player.h"
#include "framework/node/gnode.h"
#include "framework/ui/ui_layer.h"

namespace app {
namespace {

// Checks that the bus, timers and dialogs commands report the live state of the framework. The
// fixture starts a session with bus logging on, and its one test looks at the state twice: before
// an app root exists, and after the root, a UI layer, an event and two timers are in place. Each
// command line goes through run, which expects success and hands back the result. The order of
// steps inside the test is part of what it checks.
class FrameworkCommandsTest : public ::testing::Test {
protected:
    FrameworkCommandsTest() {
        engine::Log::setEcho(false);
        std::string templ = (std::filesystem::temp_directory_path() / "catmerge-fw-XXXXXX").string();
        if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
        dir = templ;
        AppConfig c;
        c.dataDir = dir;
        c.resourcesDir = std::filesystem::path(CATMERGE_SOURCE_DIR) / "resources";
        // The bus command lists pushed events, so the test turns their logging on before the
        // session is built.
        c.logBusPushes = true;
        session = std::make_unique<Session>(c);
        addFrameworkCommands(driver, *session);
    }
    ~FrameworkCommandsTest() override {
        // Ends the app before its folder is removed.
        session.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    Json run(const std::string& line) {
        auto out = driver.execute(line);
        EXPECT_TRUE(out && out->at("ok").get<bool>()) << line << ": " << (out ? out->dump() : "no output");
        return out ? out->at("result") : Json();
    }

    std::filesystem::path dir;
    Driver driver;
    std::unique_ptr<Session> session;
};

TEST_F(FrameworkCommandsTest, ReportTheBusTheQueueAndTheTimers) {
    engine::gui::Stage stage(session->app().engine());
    // These two reads need the state before buildAppRoot, when there is neither a root nor a
    // dialog layer.
    EXPECT_EQ(run("bus")["root"], false);
    EXPECT_EQ(run("dialogs")["layer"], false);

    catmerge::Player* root = catmerge::buildAppRoot();
    ASSERT_NE(root, nullptr);
    root->gameObject().AddComponent<catmerge::UILayer>();
    // The frame runs before the event and the timers are added. No frame follows, so nothing can
    // consume the event or count a timer down before the commands read them.
    session->app().engine().tick(0.01f);

    catmerge::GNode::pushEv(catmerge::EventType::EV_AD_FINISH, std::string("get_reward"));
    catmerge::GNode::doDelayCallBack(2, nullptr, "default");
    // The 3 is the number of calls, reported as callsLeft; it is still whole because no time has
    // passed since.
    catmerge::GNode::doDelayCallBackRepeatByTime(1, 0, 3, nullptr, "count");

    Json bus = run("bus");
    ASSERT_EQ(bus["events"].size(), 1u);
    EXPECT_EQ(bus["events"][0]["kind"], "EV_AD_FINISH");
    EXPECT_EQ(bus["events"][0]["number"], 37);
    EXPECT_EQ(bus["events"][0]["payload"], "get_reward");
    // Reading the bus empties its record, so the same push must not show up twice.
    EXPECT_TRUE(run("bus")["events"].empty()) << "only pushes since the last call";

    Json timers = run("timers")["timers"];
    ASSERT_EQ(timers.size(), 2u);
    EXPECT_EQ(timers[0]["name"], "default");
    EXPECT_EQ(timers[0]["kind"], "once");
    EXPECT_EQ(timers[1]["kind"], "counted");
    EXPECT_EQ(timers[1]["callsLeft"], 3);

    Json dialogs = run("dialogs");
    EXPECT_EQ(dialogs["layer"], true);
    EXPECT_EQ(dialogs["busy"], false);
    EXPECT_TRUE(dialogs["queue"].empty());
    EXPECT_TRUE(dialogs["open"].empty());
    EXPECT_EQ(dialogs["sdkDialogNum"], 0);

    // The command takes no arguments and must refuse extra ones.
    EXPECT_FALSE(driver.execute("bus extra")->at("ok").get<bool>());
}

}  // namespace
}  // namespace app
