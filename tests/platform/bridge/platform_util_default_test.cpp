// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge_fixture.h"
#include "engine/browser.h"
#include "engine/clipboard.h"
#include "platform/bridge/platform_util_default.h"
#include "reward/core/frame_const.h"
#include "reward/core/sdk_config.h"
#include "reward_ext/frame/sdk_extends_res_config.h"

using namespace catmerge;
using bridgetest::BridgeTest;

namespace {

// Installs the bridge that works without a device and checks what it answers by itself. Local
// operations and ads run their callbacks before returning, while operations it cannot perform log
// a line and leave their failure text to the host's next frame. Coin replies from the server are
// turned into device-style answers by a static function that is tested directly. The browser and
// clipboard records are shared by the whole process, so the fixture clears them both before and
// after a test.
class DefaultBridgeTest : public BridgeTest {
protected:
    DefaultBridgeTest() {
        PlatformUtil::SetInstance(std::make_unique<PlatformUtilDefault>());
        makeHost();
        // Drops whatever setting up the host sent to Java, so that a later check for no Java calls
        // speaks about the test's own steps.
        helper.calls.clear();
        engine::Browser::clear();
        engine::Clipboard::clear();
    }
    ~DefaultBridgeTest() override {
        engine::Browser::clear();
        engine::Clipboard::clear();
    }
    PlatformUtil& bridge() { return PlatformUtil::GetInstance(); }
    // The callback keeps a reference, so the list has to outlive any answer still pending in the
    // host.
    BridgeCallback into(std::vector<std::string>& got) {
        return [&got](const std::string& a) { got.push_back(a); };
    }
};

TEST_F(DefaultBridgeTest, AnAdFinishesBeforePlayAdReturns) {
    std::vector<std::string> got;
    bridge().PlayAd("get_reward", "0", "size_smart", into(got));
    // No frame is run, so all three events came from inside PlayAd. A caller must have its state
    // ready before it asks for an ad.
    EXPECT_EQ(got, (std::vector<std::string>{"loadShow", "playFinish", "close"}));
}

TEST_F(DefaultBridgeTest, LocalAnswers) {
    std::vector<std::string> report, game;
    bridge().ReportEvent("ev", {{"a", "1"}}, into(report));
    EXPECT_EQ(report, (std::vector<std::string>{"1"}));
    bridge().OpenGame("pkg", "cls", "https://one.link/x", into(game));
    EXPECT_EQ(game, (std::vector<std::string>{"0"}));
    bridge().OpenLazada("lazada://x", "https://click/x");
    // OpenGame opens its url argument. OpenLazada opens its second argument, the web link, and
    // leaves the app link alone.
    EXPECT_EQ(engine::Browser::opened(), (std::vector<std::string>{"https://one.link/x", "https://click/x"}));
    bridge().CopyToClipBoard("code-1");
    EXPECT_EQ(engine::Clipboard::get(), "code-1");
    EXPECT_EQ(bridge().GetLazadaMacro("t&1", "e=2"), "&rta_token=t&1&rta_event_id=e=2");
    EXPECT_EQ(bridge().GetAdId(), "1");
    EXPECT_TRUE(bridge().IsOKSpinReady("p"));
    EXPECT_TRUE(bridge().IsInstalled("p"));
    EXPECT_FALSE(bridge().isVpnConnect());
    EXPECT_TRUE(helper.calls.empty());
}

TEST_F(DefaultBridgeTest, OperationsItCannotPerformAnswerTheirFailureAtTheNextFrame) {
    // Holds an operation and the failure text it must give, which differs by operation: most
    // answer "0", the language query an empty string.
    struct Case {
        const char* name;
        std::function<void(PlatformUtil&, BridgeCallback)> run;
        const char* failure;
    };
    std::vector<Case> cases = {
        {"SDKInit", [](PlatformUtil& p, BridgeCallback cb) { p.SDKInit(cb); }, "0"},
        {"LoginAgain", [](PlatformUtil& p, BridgeCallback cb) { p.LoginAgain(cb); }, "0"},
        {"AddUserScore", [](PlatformUtil& p, BridgeCallback cb) { p.AddUserScore("S", "C", "B", "1", cb); }, "0"},
        {"SubUserScore", [](PlatformUtil& p, BridgeCallback cb) { p.SubUserScore("S", "C", "B", "1", cb); }, "0"},
        {"ReportUserProfile", [](PlatformUtil& p, BridgeCallback cb) { p.ReportUserProfile({}, cb); }, "0"},
        {"OpenWithdraw", [](PlatformUtil& p, BridgeCallback cb) { p.OpenWithdraw("S", cb); }, "0"},
        {"GetLanguagesAndCountry", [](PlatformUtil& p, BridgeCallback cb) { p.GetLanguagesAndCountry(cb); }, ""},
    };
    for (const auto& c : cases) {
        // The list lives for one pass only. That is enough because the frame below delivers the
        // answer before the pass ends.
        std::vector<std::string> got;
        logs.clear();
        c.run(bridge(), into(got));
        // The log line is written during the call, but the answer has to wait for the frame.
        EXPECT_TRUE(got.empty()) << c.name;
        EXPECT_EQ(logsContaining("编辑器暂不支持此接口调用"), 1) << c.name;
        frame();
        EXPECT_EQ(got, (std::vector<std::string>{c.failure})) << c.name;
    }
    EXPECT_EQ(host->callbacks().size(), 0u);
}

struct CoinCase {
    const char* reply;
    const char* member;
    const char* answer;
};

// BridgeTest already brings in the gtest base class, so the parameter comes through
// WithParamInterface; TestWithParam would add that base a second time.
class CoinAnswers : public BridgeTest, public ::testing::WithParamInterface<CoinCase> {};

TEST_P(CoinAnswers, AsADeviceWouldAnswer) {
    EXPECT_EQ(PlatformUtilDefault::CoinAnswer(GetParam().reply, GetParam().member), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, CoinAnswers,
    ::testing::Values(CoinCase{R"({"code":0,"msg":"success","data":{"userCoin":{"coin":2.5,"sysCode":"S"}}})",
                               "userCoin", R"(1|{"coin":2.5,"sysCode":"S"})"},
                      CoinCase{R"({"code":0,"data":{"configList":[{"sysCode":"a|b"}]}})", "configList",
                               R"(1|[{"sysCode":"a\u007cb"}])"},
                      CoinCase{R"({"code":0,"data":{"coin":1}})", "", R"(1|{"coin":1})"},
                      CoinCase{R"({"code":1,"msg":"no such coin","data":{}})", "userCoin", "0"},
                      CoinCase{R"({"code":0,"data":{}})", "userCoin", "0"},
                      CoinCase{R"({"code":"0"})", "userCoin", "0"}, CoinCase{"<html>busy</html>", "userCoin", "0"}));

TEST_F(DefaultBridgeTest, ACoinQueryFailureLogsTheServersMessage) {
    // The answer itself is only "0", so the server's reason can be found in the log alone.
    PlatformUtilDefault::CoinAnswer(R"({"code":2002,"msg":"unknown coin"})", "userCoin");
    EXPECT_EQ(logsContaining("<color=#FF0000>查询积分失败</color> 返回结果=unknown coin"), 1);
}

TEST_F(DefaultBridgeTest, ACoinQueryBeforeLoginAnswersZeroWithoutSendingAnything) {
    std::vector<std::string> got;
    bridge().GetUserCoinInfo("S", into(got));
    bridge().GetCoinConfigList(into(got));
    // Both answers are there without a frame: with no login, the query ends before any request is
    // made.
    EXPECT_EQ(got, (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(logsContaining("login info is null"), 2);
}

TEST_F(DefaultBridgeTest, InviteLogsTheShareSettingsAndAnswersAtOnce) {
    auto login = std::make_shared<LoginInfo>();
    login->accountDto.inviteCode = "K3Y9";
    FrameConst::loginInfo = login;
    SDKExtendsResConfig::Instance().shareConfig.ShareContentDefault = "Come and play";
    std::vector<std::string> got;
    bridge().Invite(SDKExtendsResConfig::Instance().PrepareShare(), into(got));
    EXPECT_EQ(got, (std::vector<std::string>{""}));
    // The code is written into the shared configuration object itself, so it is still there after
    // the call.
    EXPECT_EQ(SDKExtendsResConfig::Instance().shareConfig.inviteCode, "K3Y9");
    EXPECT_EQ(logsContaining("\"ShareContent\":\"Come and play\""), 1);
    // The settings are logged with the share text readable but the invite code masked.
    EXPECT_EQ(logsContaining("K3Y9"), 0);
}

TEST_F(DefaultBridgeTest, TheVersionCodeIsTheLoginConfigurationsCversion) {
    SDKConfig config;
    config.loginConfig.cversion = "27";
    SDKConfig::SetInstance(config);
    EXPECT_EQ(bridge().GetVersionCode(), 27);
    // The setting is text. "27" reads as 27, but "2.7" is not a whole number and gives 0 with a
    // warning; the count below covers both reads, so the valid one warned about nothing.
    config.loginConfig.cversion = "2.7";
    SDKConfig::SetInstance(config);
    EXPECT_EQ(bridge().GetVersionCode(), 0);
    EXPECT_EQ(logCount(engine::LogKind::Warning), 1);
}

TEST_F(DefaultBridgeTest, LogLinesKeepKeysOut) {
    bridge().InitOKSpin("app-key-123", {"home", "wall"});
    bridge().ReportAFEvent("af_login", {{"inviteCode", "K3Y9"}});
    EXPECT_EQ(logsContaining("初始化OKSpin AppKey:*** Placement:home,wall"), 1);
    EXPECT_EQ(logsContaining("上报事件到AF：af_login"), 1);
    // Searches every line logged so far and not just the two matched above, so a key leaking
    // through some other message fails the test too.
    for (const auto& m : logs) {
        EXPECT_EQ(m.message.find("app-key-123"), std::string::npos);
        EXPECT_EQ(m.message.find("K3Y9"), std::string::npos);
    }
}

}  // namespace
