// SPDX-License-Identifier: MIT
#include "app/view_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/engine.h"
#include "engine/log.h"
#include "platform/bridge/platform_util.h"
#include "platform/bridge/sdk_gaming.h"
#include "reward/core/ad_model.h"
#include "reward/view/overlays.h"
#include "reward/view/sdk_res_config.h"
#include "reward/view/sdk_ui_manager.h"

namespace app {
namespace {

// Runs the "views" command against a real session and checks the JSON it answers with. The fixture
// builds the session on a fresh temporary data folder and registers the command on a driver; the
// test then shows and hides views through the global view registry and reads them back through
// that driver. The session is closed before its folder is deleted.
class ViewCommandsTest : public ::testing::Test {
protected:
    ViewCommandsTest() {
        engine::Log::setEcho(false);
        std::string templ = (std::filesystem::temp_directory_path() / "catmerge-views-XXXXXX").string();
        if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
        dir = templ;
        AppConfig c;
        c.dataDir = dir;
        // Resources come from the source tree while data goes to the temporary folder, so the
        // views find their real assets and the run leaves nothing behind in the sources.
        c.resourcesDir = std::filesystem::path(CATMERGE_SOURCE_DIR) / "resources";
        session = std::make_unique<Session>(c);
        addViewCommands(driver, *session);
    }
    ~ViewCommandsTest() override {
        session.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Null comes back only when the driver gives no output; a reply without a result makes at()
    // throw, which ends the test.
    Json run(const std::string& line) {
        auto out = driver.execute(line);
        EXPECT_TRUE(out && out->at("ok").get<bool>()) << line << ": " << (out ? out->dump() : "no output");
        return out ? out->at("result") : Json();
    }

    std::filesystem::path dir;
    Driver driver;
    std::unique_ptr<Session> session;
};

TEST_F(ViewCommandsTest, ListsTheRegisteredViewsWithTheirListenerEvents) {
    // The command already works before SDKGaming exists, and answers with an empty array, not
    // null.
    EXPECT_EQ(run("views")["views"], Json::array());
    catmerge::SDKGaming::Create(session->app().engine());
    catmerge::QZToastView::Show("saved", false, 2);
    auto& registry = catmerge::SDKUIManager::Instance();
    registry.ShowView(catmerge::SceneType::Loading, nullptr);
    // Hiding keeps the view registered, so Loading is still listed below, with active false.
    registry.HideView(catmerge::SceneType::Loading);

    Json result = run("views");
    ASSERT_EQ(result["views"].size(), 2u);
    // Loading is first although the toast was shown before it, so the list does not follow the
    // order of showing.
    EXPECT_EQ(result["views"][0]["key"], "Loading");
    EXPECT_EQ(result["views"][0]["active"], false);
    // Three plain strings in braces build a JSON array, so the order of the events is compared
    // too.
    EXPECT_EQ(result["views"][0]["events"], (Json{"OnShow", "OnOpen", "OnHide"}));
    EXPECT_EQ(result["views"][1]["key"], "Toast");
    EXPECT_EQ(result["views"][1]["mirrored"], false);
    EXPECT_EQ(result["toast"]["text"], "saved");
    EXPECT_EQ(result["mirrorRequests"], 0);

    // The command takes no arguments; an extra word gives an error reply, not silence.
    auto bad = driver.execute("views now");
    ASSERT_TRUE(bad);
    EXPECT_FALSE(bad->at("ok").get<bool>());
}

}  // namespace
}  // namespace app
