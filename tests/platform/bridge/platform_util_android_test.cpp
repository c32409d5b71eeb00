// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bridge_fixture.h"
#include "platform/bridge/platform_util.h"
#include "platform/bridge/platform_util_android.h"
#include "platform/bridge/sdk_gaming.h"
#include "reward/core/frame_const.h"
#include "reward_ext/frame/sdk_extends_res_config.h"

using namespace catmerge;
using bridgetest::BridgeTest;

namespace {

// Runs the Android bridge against a Java helper that records each call and can be told to return a
// value or throw. An operation with a callback registers it with the host and passes only the id
// to Java; the answer later comes back as text under that id. If the Java call throws, or there is
// no host, the callback gets the operation's failure text at the next frame. Operations that
// return a value give a fallback instead. The fixture makes the host first, because the tests read
// the expected ids from its registry.
const std::string kAct = std::string("<") + bridgetest::kActivity + ">";

// Pairs one bridge operation with the single Java call it has to make. The arguments are in the
// recorder's printed form: strings in quotes, the activity as its class name in angle brackets, a
// long with a trailing L and a list in square brackets.
struct CallCase {
    const char* name;
    std::function<void(PlatformUtil&)> run;
    std::string method;
    // "ID" stands for the callback id the call registered.
    std::vector<std::string> args;
};

// Fills the callback parameter where only the outgoing call matters. The bridge still registers
// it, so it still uses up an id.
const BridgeCallback ignore = [](const std::string&) {};

// SDKInit and Invite are absent because their arguments are longer JSON objects, which have tests
// of their own. Returned values are dropped here; only the recorded call counts. A new operation
// with plain arguments needs just one more entry.
std::vector<CallCase> callCases() {
    BridgeValues values{{"a", "1"}, {"b", "x\"y"}};
    // The map travels as one JSON string. The outer quotes come from the recorder and are not
    // escaped, while the quote inside x"y is escaped by the JSON itself.
    const std::string valuesJson = "\"{\"a\":\"1\",\"b\":\"x\\\"y\"}\"";
    return {
        {"CopyToClipBoard", [](PlatformUtil& p) { p.CopyToClipBoard("hi"); }, "copyToClipBoard", {kAct, "\"hi\""}},
        {"LoginAgain", [](PlatformUtil& p) { p.LoginAgain(ignore); }, "loginAgain", {"ID"}},
        {"PlayAd",
         [](PlatformUtil& p) { p.PlayAd("get_reward", "0", "size_smart", ignore); },
         "playAd",
         {kAct, "\"get_reward\"", "\"0\"", "\"size_smart\"", "ID"}},
        {"GetCoinConfigList", [](PlatformUtil& p) { p.GetCoinConfigList(ignore); }, "getCoinConfigList", {"ID"}},
        {"GetUserCoinInfo",
         [](PlatformUtil& p) { p.GetUserCoinInfo("S", ignore); },
         "getUserCoinInfo",
         {"\"S\"", "ID"}},
        {"GetUserCoinInfoSysCode",
         [](PlatformUtil& p) { p.GetUserCoinInfoSysCode("S", "C", ignore); },
         "getUserCoinInfoSysCode",
         {"\"S\"", "\"C\"", "ID"}},
        {"GenerateCoinSysCode",
         [](PlatformUtil& p) { p.GenerateCoinSysCode("S", ignore); },
         "generateCoinSysCode",
         {"\"S\"", "ID"}},
        {"AddUserScore",
         [](PlatformUtil& p) { p.AddUserScore("S", "C", "B", "12.50", ignore); },
         "addUserScore",
         {"\"S\"", "\"C\"", "\"B\"", "\"12.50\"", "ID"}},
        {"SubUserScore",
         [](PlatformUtil& p) { p.SubUserScore("S", "C", "B", "3", ignore); },
         "subUserScore",
         {"\"S\"", "\"C\"", "\"B\"", "\"3\"", "ID"}},
        {"ReportEvent",
         [values](PlatformUtil& p) { p.ReportEvent("ev", values, ignore); },
         "reportEvent",
         {"\"ev\"", valuesJson, "ID"}},
        {"ReportAFEvent",
         [values](PlatformUtil& p) { p.ReportAFEvent("ev", values); },
         "reportAFEvent",
         {kAct, "\"ev\"", valuesJson}},
        {"ReportUserProfile",
         [values](PlatformUtil& p) { p.ReportUserProfile(values, ignore); },
         "reportUserProfile",
         {valuesJson, "ID"}},
        {"OpenWithdraw", [](PlatformUtil& p) { p.OpenWithdraw("S", ignore); }, "openWithdraw", {kAct, "\"S\"", "ID"}},
        {"GetLanguagesAndCountry",
         [](PlatformUtil& p) { p.GetLanguagesAndCountry(ignore); },
         "getLanguagesAndCountry",
         {"ID"}},
        {"ShowMediationDebugger", [](PlatformUtil& p) { p.ShowMediationDebugger(); }, "showMediationDebugger", {kAct}},
        {"InitApplovinMax", [](PlatformUtil& p) { p.InitApplovinMax(); }, "initApplovinMax", {kAct}},
        {"GetVersionCode", [](PlatformUtil& p) { p.GetVersionCode(); }, "getVersionCode", {kAct}},
        {"SendEmail",
         [](PlatformUtil& p) { p.SendEmail("a@b.c", "t", "x"); },
         "composeEmail",
         {kAct, "\"a@b.c\"", "\"t\"", "\"x\""}},
        {"StartVibrate", [](PlatformUtil& p) { p.StartVibrate(30); }, "startVibrate", {kAct, "30L"}},
        {"isVpnConnect", [](PlatformUtil& p) { p.isVpnConnect(); }, "isVpnConnected", {}},
        {"isWifiProxyConnect", [](PlatformUtil& p) { p.isWifiProxyConnect(); }, "isWifiProxyConnect", {kAct}},
        {"GetAdId", [](PlatformUtil& p) { p.GetAdId(); }, "getAdId", {}},
        {"GetLazadaMacro",
         [](PlatformUtil& p) { p.GetLazadaMacro("tok", "ev"); },
         "getLazadaMacro",
         {kAct, "\"tok\"", "\"ev\""}},
        {"OpenLazada", [](PlatformUtil& p) { p.OpenLazada("dl", "cu"); }, "openLazada", {kAct, "\"dl\"", "\"cu\""}},
        {"OpenGame",
         [](PlatformUtil& p) { p.OpenGame("pkg", "cls", "url", ignore); },
         "openGame",
         {kAct, "\"pkg\"", "\"cls\"", "\"url\"", "ID"}},
        {"InitOKSpin",
         [](PlatformUtil& p) {
             // The two placements reach Java as one list argument and not as two strings.
             p.InitOKSpin("key", {"a", "b"});
         },
         "initOKSpin",
         {kAct, "\"key\"", "[\"a\", \"b\"]"}},
        {"IsOKSpinReady", [](PlatformUtil& p) { p.IsOKSpinReady("pl"); }, "isOKSpinReady", {"\"pl\""}},
        {"OpenOKSpin", [](PlatformUtil& p) { p.OpenOKSpin("pl"); }, "openOKSpin", {"\"pl\""}},
        {"ShowBanner", [](PlatformUtil& p) { p.ShowBanner(); }, "showBanner", {}},
        {"HideBanner", [](PlatformUtil& p) { p.HideBanner(); }, "hideBanner", {}},
        {"IsInstalled", [](PlatformUtil& p) { p.IsInstalled("pkg"); }, "isInstalled", {kAct, "\"pkg\""}},
    };
}

class AndroidBridgeTest : public BridgeTest {
protected:
    AndroidBridgeTest() { makeHost(); }
    PlatformUtil& bridge() { return PlatformUtil::GetInstance(); }
};

TEST_F(AndroidBridgeTest, EachOperationCallsItsJavaMethodWithItsArgumentsInOrder) {
    for (const auto& c : callCases()) {
        // Dropping earlier calls makes the size check and index 0 refer to this case alone.
        helper.calls.clear();
        c.run(bridge());
        ASSERT_EQ(helper.calls.size(), 1u) << c.name;
        EXPECT_EQ(helper.calls[0].method, c.method) << c.name;
        // The id is known only after the operation has run, so the placeholder is filled in here.
        // lastId still belongs to this case, as a case binds at most one callback, and the quotes
        // match how the recorder prints a string.
        auto expected = c.args;
        for (auto& a : expected)
            if (a == "ID") a = "\"" + std::to_string(host->callbacks().lastId()) + "\"";
        EXPECT_EQ(helper.calls[0].args, expected) << c.name;
    }
}

TEST_F(AndroidBridgeTest, SDKInitSendsTheLoginConfigurationByMemberName) {
    bridge().SDKInit(ignore);
    const auto* call = helper.last("sdkInit");
    ASSERT_NE(call, nullptr);
    ASSERT_EQ(call->raw.size(), 2u);
    // raw holds the typed Java values, where args holds their printed form. ordered_json keeps
    // members in the order of the text, while plain json would sort them, so the comparison below
    // checks the order as well as the names.
    auto config = nlohmann::ordered_json::parse(std::get<std::string>(call->raw[0]));
    std::vector<std::string> keys;
    for (auto it = config.begin(); it != config.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"appleAppID", "waitForATTTimeout", "is_AppKey", "applovinConfig",
                                              "ascribeKey", "isDebug", "customHost", "channel", "cversion", "prdid",
                                              "startFrom", "tag", "enableInnerTrack", "isOpenLog", "isNewWheelDelay"}));
    EXPECT_EQ(call->args[1], "\"" + std::to_string(host->callbacks().lastId()) + "\"");
}

TEST_F(AndroidBridgeTest, InviteSendsTheShareSettingsWithTheAccountsInviteCode) {
    // The login and the default text have to be in place before PrepareShare is called: the invite
    // code comes from the login's account, and ShareContentDefault also ends up as ShareContent.
    auto login = std::make_shared<LoginInfo>();
    login->accountDto.inviteCode = "K3Y9";
    FrameConst::loginInfo = login;
    SDKExtendsResConfig::Instance().shareConfig.ShareContentDefault = "Come and play";
    bridge().Invite(SDKExtendsResConfig::Instance().PrepareShare(), ignore);
    const auto* call = helper.last("share");
    ASSERT_NE(call, nullptr);
    ASSERT_EQ(call->raw.size(), 3u);
    EXPECT_EQ(call->args[0], kAct);
    auto settings = nlohmann::ordered_json::parse(std::get<std::string>(call->raw[1]));
    std::vector<std::string> keys;
    for (auto it = settings.begin(); it != settings.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"OneLinkId_Android", "OneLinkId", "ShareContentDefault", "ShareContent",
                                              "inviteCode"}));
    EXPECT_EQ(settings["inviteCode"], "K3Y9");
    EXPECT_EQ(settings["ShareContent"], "Come and play");
}

TEST_F(AndroidBridgeTest, TheAnswerReachesTheCallbackRegisteredBeforeTheCall) {
    std::vector<std::string> got;
    // The shell may answer while the call is still on the stack.
    helper.results["getUserCoinInfo"] = engine::JavaValue();
    bridge().GetUserCoinInfo("S", [&](const std::string& a) { got.push_back(a); });
    // The callback's id is the last Java argument. The test then plays the shell's part by sending
    // that id back with a payload, whose own bar must survive the trip.
    std::string id = std::get<std::string>(helper.last("getUserCoinInfo")->raw.back());
    answer(id, "1|{\"coin\":2}");
    EXPECT_EQ(got, (std::vector<std::string>{"1|{\"coin\":2}"}));
}

TEST_F(AndroidBridgeTest, TypedResults) {
    // Each result is stored with the type the Java method returns: a 32-bit integer, a boolean or
    // a string.
    helper.results["getVersionCode"] = std::int32_t{42};
    helper.results["isVpnConnected"] = true;
    helper.results["isInstalled"] = true;
    helper.results["getLazadaMacro"] = std::string("&m=1");
    EXPECT_EQ(bridge().GetVersionCode(), 42);
    EXPECT_TRUE(bridge().isVpnConnect());
    EXPECT_TRUE(bridge().IsInstalled("x"));
    EXPECT_EQ(bridge().GetLazadaMacro("t", "e"), "&m=1");
    for (const char* id : {"00000000-0000-0000-0000-000000000000", "3f2a-1", ""}) {
        helper.results["getAdId"] = std::string(id);
        // rfind with position 0 can match only at the start, so this is a starts-with test. An id
        // beginning with 0000 has to come back empty, while 3f2a-1 passes through unchanged.
        EXPECT_EQ(bridge().GetAdId(), std::string(id).rfind("0000", 0) == 0 ? "" : id) << id;
    }
}

TEST_F(AndroidBridgeTest, AFailingTypedCallWarnsOnceAndGivesTheFallback) {
    for (const auto& name : bridgetest::helperMethods()) helper.throwing.insert(name);
    // With 42 set as the result, a version code of 0 can only be the fallback and not a value that
    // Java returned.
    helper.results["getVersionCode"] = std::int32_t{42};
    struct Typed {
        const char* method;
        std::function<bool()> isFallback;
    };
    // The fallbacks are 0 for the number, false for the flags and an empty string for the texts.
    // The lambdas make the call themselves, so nothing runs before the log is cleared in the loop.
    std::vector<Typed> cases = {
        {"getVersionCode", [&] { return bridge().GetVersionCode() == 0; }},
        {"isVpnConnected", [&] { return !bridge().isVpnConnect(); }},
        {"isWifiProxyConnect", [&] { return !bridge().isWifiProxyConnect(); }},
        {"getAdId", [&] { return bridge().GetAdId().empty(); }},
        {"getLazadaMacro", [&] { return bridge().GetLazadaMacro("t", "e").empty(); }},
        {"isOKSpinReady", [&] { return !bridge().IsOKSpinReady("p"); }},
        {"isInstalled", [&] { return !bridge().IsInstalled("p"); }},
    };
    for (const auto& c : cases) {
        // Clearing per case lets the count of one and logs[0] speak for this call only.
        logs.clear();
        EXPECT_TRUE(c.isFallback()) << c.method;
        ASSERT_EQ(logCount(engine::LogKind::Warning), 1) << c.method;
        // Again a starts-with test: the warning opens with the name of the Java method, followed
        // by details that are not compared.
        EXPECT_EQ(logs[0].message.rfind(std::string("调用java方法") + c.method + "出现异常:", 0), 0u)
            << logs[0].message;
    }
    logs.clear();
    // A call with no result has no fallback to check, but its exception must also end as one
    // warning and not reach the caller.
    bridge().ShowBanner();
    EXPECT_EQ(logCount(engine::LogKind::Warning), 1);
}

TEST_F(AndroidBridgeTest, AFailingAsyncCallAnswersItsFailureAtTheNextFrame) {
    // Only these three methods throw, so any other Java call made during the frame still works.
    helper.throwing = {"sdkInit", "playAd", "getLanguagesAndCountry"};
    std::vector<std::string> login, ad, language;
    bridge().SDKInit([&](const std::string& a) { login.push_back(a); });
    bridge().PlayAd("get_reward", "0", "size_smart", [&](const std::string& a) { ad.push_back(a); });
    bridge().GetLanguagesAndCountry([&](const std::string& a) { language.push_back(a); });
    // A failed call must not run its callback before the bridge method returns; a caller may not
    // be ready for the answer yet. The frame below lets the host poll its registry and deliver it.
    EXPECT_TRUE(login.empty());
    EXPECT_TRUE(ad.empty());
    frame();
    EXPECT_EQ(login, (std::vector<std::string>{"0"}));
    EXPECT_EQ(ad, (std::vector<std::string>{"loadFail"}));
    // The expected list holds one empty string: the callback did run, and the empty text is this
    // query's failure. An empty list would mean that no answer came.
    EXPECT_EQ(language, (std::vector<std::string>{""}));
    EXPECT_EQ(host->callbacks().size(), 0u);
}

TEST_F(AndroidBridgeTest, ALoginWithoutAnswerFailsAfterItsTimeOut) {
    std::vector<std::string> got;
    bridge().SDKInit([&](const std::string& a) { got.push_back(a); });
    // The login's time-out is 30 seconds: 29.5 leaves it pending, and one more second takes the
    // clock to 30.5, past the limit.
    eng.advance(29.5);
    EXPECT_TRUE(got.empty());
    eng.advance(1);
    EXPECT_EQ(got, (std::vector<std::string>{"0"}));
}

TEST_F(AndroidBridgeTest, RequestIDFAOnlyLogs) {
    helper.calls.clear();
    bool called = false;
    bridge().RequestIDFA([&](const std::string&) { called = true; });
    // Less than a minute: the online clock would report its first minute through Java.
    eng.advance(40);
    // No failure text comes either, so a caller must not wait for this callback.
    EXPECT_FALSE(called);
    EXPECT_TRUE(helper.calls.empty());
    EXPECT_EQ(logsContaining("Android暂不支持此接口调用"), 1);
}

TEST_F(AndroidBridgeTest, WithoutAHostAnAsyncCallIsNotMadeAndAnswersItsFailure) {
    // Destroying the object also clears SDKGaming::instance. The host member must not be used
    // after this line.
    engine::DestroyImmediate(&host->gameObject());
    ASSERT_EQ(SDKGaming::instance, nullptr);
    helper.calls.clear();
    std::vector<std::string> got;
    bridge().PlayAd("get_reward", "0", "size_smart", [&](const std::string& a) { got.push_back(a); });
    // Without a host there is no registry to issue an id, and Java could not address an answer, so
    // the call is left out altogether.
    EXPECT_TRUE(helper.calls.empty());
    // The failure still waits for a frame, as it does with a host, so callers see the same timing
    // in both cases.
    frame();
    EXPECT_EQ(got, (std::vector<std::string>{"loadFail"}));
}

TEST_F(AndroidBridgeTest, TheActivityIsReadOnceAtConstruction) {
    // Makes sure that the bridge exists and has read its activity before the player class is
    // swapped below.
    bridge().ShowMediationDebugger();
    // A new activity registered later does not reach the bridge already made.
    auto other = std::make_shared<engine::JavaInstance>("com.test.OtherActivity");
    engine::JavaClassHandler player;
    player.staticField("currentActivity", [other] { return engine::JavaValue(other); });
    // From here on the player class hands out the other activity. A bridge that read the field on
    // every call would pass that one in the next call instead of kAct.
    engine::JavaRuntime::registerClass(bridgetest::kPlayer, std::move(player));
    bridge().ShowMediationDebugger();
    EXPECT_EQ(helper.last("showMediationDebugger")->args, (std::vector<std::string>{kAct}));
}

}  // namespace
