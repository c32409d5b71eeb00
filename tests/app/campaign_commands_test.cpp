// SPDX-License-Identifier: MIT
#include "app/campaign_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "common/process_state.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "platform/bridge/platform_util.h"
#include "platform/bridge/sdk_gaming.h"
#include "reward/core/frame_const.h"
#include "reward_ext/frame/zoziv_extends.h"

namespace app {
namespace {

using catmerge::ExtendsSceneType;

enum class Answer { AfterAWhile, Never };

// A page model on the gated key that has no page of its own; its start
// request answers 0.2 s later behind the loading overlay, as a web request
// would, or never (a refusal it tells no one).
class OpenTestModel : public catmerge::ZOZIVExtends::ViewModel<OpenTestModel> {
public:
    static constexpr const char* kModelName = "OpenTestModel";
    // Static, so a test can choose the behaviour without holding the model; the fixture sets it
    // back to AfterAWhile for every test.
    static inline Answer answer = Answer::AfterAWhile;

    void Show(catmerge::ViewListener given) override {
        // A false return ends the call before any request is made. The tests below meet this with
        // ad_rebate 0, where the listener hears OnFail.
        if (!BeginShow(ExtendsSceneType::WithdrawPage, std::move(given))) return;
        ReqStar([this] { ShowView(); }, {});
    }
    void ReqStar(Action success, Action) override {
        // Returns before the loading overlay goes up, since nothing would take it down again. The
        // unnamed second action, the failure callback, is never called in either mode.
        if (answer == Answer::Never) return;
        ShowLoading();
        catmerge::SDKGaming::instance->StartCoroutine(later(std::move(success)));
    }

private:
    // Static and taking the action by value, so the coroutine frame owns what it needs after
    // ReqStar has returned. The overlay comes down before the success action shows the view.
    static engine::Routine later(Action success) {
        co_await engine::WaitForSeconds(0.2f);
        Instance().HideLoading();
        success();
    }
};

CATMERGE_CAMPAIGN_PAGE_MODEL(OpenTestModel, ExtendsSceneType::WithdrawPage);

// Gives each test its own folder, resources, session and driver. The constructor leaves no login
// set, so a test calls login() before it opens a page.
class CampaignCommandsTest : public ::testing::Test {
protected:
    CampaignCommandsTest() {
        engine::Log::setEcho(false);
        std::string templ = (std::filesystem::temp_directory_path() / "catmerge-campaign-XXXXXX").string();
        // mkdtemp replaces the X characters in the string itself, so the path is taken from it
        // only afterwards.
        if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
        dir = templ;
        // The shipped resources, with a page row and template for the test key.
        const auto res = dir / "res";
        std::filesystem::copy(std::filesystem::path(CATMERGE_SOURCE_DIR) / "resources", res,
                              std::filesystem::copy_options::recursive);
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before the session is created. It replaces any copied file of that name, leaving the
        // source tree untouched.
        std::ofstream(res / "SDKExtendsResConfig.json")
            << R"({"uiConfig": [{"type": "WithdrawPage", "view": "ui/test/Page", "sortingOrder": 600}]})";
        std::filesystem::create_directories(res / "ui/test");
        std::ofstream(res / "ui/test/Page.json") << R"({"name": "Page", "components": [
            {"type": "Canvas", "renderMode": "ScreenSpaceCamera"}, {"type": "QZExtendsView"}]})";
        AppConfig c;
        c.dataDir = dir / "data";
        c.resourcesDir = res;
        c.offDevice = true;
        // Process-wide state is cleared before the session is built, and SDKGaming is created
        // after it because it needs the session's engine; the test model runs its delayed reply
        // there.
        catmerge::ProcessState::ResetAll();
        session = std::make_unique<Session>(c);
        addCampaignCommands(driver, *session);
        catmerge::SDKGaming::Create(session->app().engine());
        OpenTestModel::answer = Answer::AfterAWhile;
    }
    ~CampaignCommandsTest() override {
        session.reset();
        catmerge::ProcessState::ResetAll();
        catmerge::PlatformUtil::SetInstance(nullptr);
        // With an error code the removal does not throw, which would end the process if it
        // happened in a destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The tests use 1 to let the gated page open and 0 to have it refused.
    void login(int adRebate) {
        auto info = std::make_shared<catmerge::LoginInfo>();
        info->configDto.gameScenesMap.ad_rebate = adRebate;
        catmerge::FrameConst::loginInfo = info;
    }

    // A failed expectation does not stop the test; the caller then gets the result if there is
    // one, otherwise a null value.
    Json run(const std::string& line) {
        auto out = driver.execute(line);
        EXPECT_TRUE(out && out->at("ok").get<bool>()) << line << ": " << (out ? out->dump() : "no output");
        return out && out->contains("result") ? out->at("result") : Json();
    }
    std::string failure(const std::string& line) {
        auto out = driver.execute(line);
        EXPECT_TRUE(out && !out->at("ok").get<bool>()) << line;
        return out ? out->value("error", std::string()) : std::string();
    }

    std::filesystem::path dir;
    Driver driver;
    std::unique_ptr<Session> session;
};

TEST_F(CampaignCommandsTest, OpenWaitsForTheStartReplyAndCloseTakesThePageAway) {
    login(1);
    Json opened = run("campaign open WithdrawPage");
    EXPECT_EQ(opened["shown"], true);
    EXPECT_EQ(opened["events"], Json::parse(R"(["OnShow", "OnOpen"])"));
    // At 1/60 s a frame, 0.2 s is 12 frames, so a smaller count would mean the command returned
    // before the reply.
    EXPECT_GE(opened["frames"].get<int>(), 12) << "0.2 s of frames for the reply";
    EXPECT_EQ(failure("campaign open PopUpAd"), "no page model for PopUpAd: that page is not part of this build");

    // Open already: the model does nothing and the wait settles.
    EXPECT_EQ(run("campaign open WithdrawPage")["events"], Json::array());

    EXPECT_EQ(run("campaign close WithdrawPage")["closed"], true);
    EXPECT_EQ(failure("campaign close WithdrawPage"), "WithdrawPage is not open");
}

TEST_F(CampaignCommandsTest, OpenSettlesOnARefusalTheModelTellsOrDoesNotTell) {
    login(0);
    // A page can be given by number as well as by name: 6 is reported back as WithdrawPage.
    Json refused = run("campaign open 6");
    EXPECT_EQ(refused["key"], "WithdrawPage");
    EXPECT_EQ(refused["events"], Json::parse(R"(["OnFail:"])"));
    EXPECT_EQ(refused["shown"], false);

    login(1);
    OpenTestModel::answer = Answer::Never;
    Json silent = run("campaign open WithdrawPage");
    EXPECT_EQ(silent["events"], Json::array());
    EXPECT_EQ(silent["shown"], false);
    // The bound lies below the 12 frames a delayed reply takes, so the command must have noticed
    // that nothing was under way rather than waited out a reply.
    EXPECT_LT(silent["frames"].get<int>(), 10) << "no transfer in flight: no long wait";
}

}  // namespace
}  // namespace app
