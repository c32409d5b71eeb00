// SPDX-License-Identifier: MIT
#include "reward/core/zoziv.h"

#include <nlohmann/json.hpp>

#include "core_fixture.h"
#include "engine/java.h"
#include "platform/bridge/platform_util_android.h"
#include "platform/bridge/sdk_gaming.h"

namespace rewardtest {
namespace {

using catmerge::FrameConst;
using catmerge::LoginInfo;
using catmerge::SceneType;
using catmerge::ZOZIV;
using Json = nlohmann::ordered_json;

// Follows a login from the call to what is left in FrameConst, then checks the scene switches and
// the offline time that ZOZIV offers. A Java answer has the form status|login JSON|header, and
// this function builds the middle part. A test calls login() first and answer() afterwards; the
// callbacks fill the probe, while FrameConst and the sdk_login events show what was kept and
// reported. The last test runs the real bridge with a Java side that does not answer.
std::string loginJson(const std::string& country, int scratch = 1, int offline = 2, int clientJson = 0) {
    Json j;
    j["accountDto"] = {{"accessToken", "tok"},     {"countryCode", country}, {"userId", 10000001},
                       {"inviteCode", "AB12CD34"}, {"currency", "USD"},      {"symbol", "$"}};
    j["configDto"] = {
        {"mstatus", false},
        {"gameScenesMap", {{"LuckyScratch", scratch}, {"Openbox__offline", offline}, {"client_json", clientJson}}}};
    return j.dump();
}

// Compared as text, so a header that was parsed and written out again in another form would not
// match.
const std::string kHeader = R"({"prdId":"40726","deviceId":"dev-1","timestamp":"1700000000","signature":"ab"})";

// One SDKInit whose outcome the test reads.
struct LoginProbe {
    int successes = 0;
    int failures = 0;
    // Begins at 99, which no test expects, so a failure callback that did not run cannot pass for
    // one that saw no events.
    std::size_t reportsBeforeFail = 99;
    std::optional<LoginInfo> received;
};

class LoginTest : public RewardCoreTest {
protected:
    LoginProbe probe;

    void login(bool autoInit = true) {
        // The callbacks write into the fixture's single probe, so a test that logs in twice resets
        // it in between to judge the second login alone.
        ZOZIV::SDKInit(
            [this](const LoginInfo& info) {
                ++probe.successes;
                probe.received = info;
            },
            [this] {
                ++probe.failures;
                // Counting the events inside the callback reveals the order of callback and
                // report, which cannot be told once both are done.
                probe.reportsBeforeFail = reported("sdk_login").size();
            },
            autoInit);
    }
    bool answer(const std::string& text) { return bridge->answer("SDKInit", text); }
};

TEST_F(LoginTest, AZeroAnswerFailsBeforeReportingAndKeepsAnEarlierReply) {
    login();
    ASSERT_TRUE(answer("1|" + loginJson("ID") + "|" + kHeader));
    // Holds the same shared object, so the comparison at the end shows that the reply was not
    // replaced, even by one with equal contents.
    auto kept = FrameConst::loginInfo;

    probe = {};
    login();
    ASSERT_TRUE(answer("0"));
    EXPECT_EQ(probe.failures, 1);
    EXPECT_EQ(probe.successes, 0);
    // One event is present inside the callback and two afterwards, so the failure callback runs
    // before its own login event is sent.
    EXPECT_EQ(probe.reportsBeforeFail, 1u);  // only the earlier login's event
    auto events = reported("sdk_login");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].at("is_successful"), "0");
    EXPECT_EQ(FrameConst::loginInfo, kept);
    EXPECT_EQ(FrameConst::AdHeader, kHeader);
}

TEST_F(LoginTest, ASuccessKeepsTheReplyAndTheHeaderExactlyAsSent) {
    eng->wallClock().set(1700000000);
    login();
    // This time shows up as the event's interval "1.50", measured from the call to its answer.
    eng->tick(1.5f);  // the answer comes 1.5 s after the call
    ASSERT_TRUE(answer("1|" + loginJson("id") + "|" + kHeader));
    EXPECT_EQ(probe.successes, 1);
    ASSERT_TRUE(FrameConst::loginInfo);
    const auto& account = FrameConst::loginInfo->accountDto;
    EXPECT_EQ(account.countryCode, "id");  // looked up upper-cased, kept as sent
    // The reply said USD and $. The table entry for ID overrides both before the login is kept and
    // before the callback receives it.
    EXPECT_EQ(account.currency, "IDR");
    EXPECT_EQ(account.symbol, "Rp");
    EXPECT_EQ(account.userId, 10000001);
    EXPECT_EQ(FrameConst::AdHeader, kHeader);
    ASSERT_TRUE(probe.received);
    EXPECT_EQ(probe.received->accountDto.currency, "IDR");
    auto events = reported("sdk_login");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (catmerge::BridgeValues{{"interval", "1.50"}, {"is_successful", "1"}}));
}

TEST_F(LoginTest, ATwoPartAnswerKeepsTheHeaderHeldBefore) {
    login();
    ASSERT_TRUE(answer("1|" + loginJson("ID") + "|" + kHeader));
    login();
    // With only two parts there is no header to take over, so the login is replaced while the
    // earlier header stays.
    ASSERT_TRUE(answer("1|" + loginJson("US")));
    EXPECT_EQ(probe.successes, 2);
    EXPECT_EQ(FrameConst::loginInfo->accountDto.countryCode, "US");
    EXPECT_EQ(FrameConst::loginInfo->accountDto.currency, "USD");  // not in the table: as the reply gave it
    EXPECT_EQ(FrameConst::AdHeader, kHeader);
}

TEST_F(LoginTest, TheFirstLoginWithoutAHeaderHoldsNone) {
    login();
    ASSERT_TRUE(answer("1|" + loginJson("TH")));
    EXPECT_EQ(probe.successes, 1);
    EXPECT_EQ(FrameConst::loginInfo->accountDto.symbol, "฿");
    EXPECT_EQ(FrameConst::AdHeader, "");
}

TEST_F(LoginTest, AnUnreadableLoginIsAFailedLoginAndKeepsNothingOfIt) {
    login();
    ASSERT_TRUE(answer("1|" + loginJson("ID") + "|" + kHeader));
    auto kept = FrameConst::loginInfo;
    // The texts fail at different stages: login text absent or empty, JSON cut short, an array in
    // place of an object, then a missing account, a wrong type and a number too large for its
    // field. Each must end the same way.
    const std::string unreadable[] = {
        "1",
        "1|",
        "1|{\"accountDto\":",
        "1|[1,2]",
        "1|{\"configDto\":{}}",                                                     // no account
        "1|{\"accountDto\":{\"userId\":\"ten\"},\"configDto\":{}}",                 // wrong type
        "1|{\"accountDto\":{},\"configDto\":{\"gameScenesMap\":{\"Slot\":1e12}}}",  // out of range
    };
    for (const auto& text : unreadable) {
        probe = {};
        login();
        // The added part tempts the code into keeping a header from a failed login. After plain
        // "1" it lands in second place and is read as the login itself, which then has no account;
        // after "1|" the login part is empty.
        ASSERT_TRUE(answer(text + "|{\"prdId\":\"other\"}"));
        EXPECT_EQ(probe.failures, 1) << text;
        EXPECT_EQ(probe.successes, 0) << text;
        // A failure after status 1 must also be reported as unsuccessful, since the status alone
        // does not make a login.
        EXPECT_EQ(reported("sdk_login").back().at("is_successful"), "0") << text;
        EXPECT_EQ(FrameConst::loginInfo, kept) << text;
        EXPECT_EQ(FrameConst::AdHeader, kHeader) << text;
    }
    EXPECT_FALSE(logged("tok"));  // the reply's values are not logged
}

TEST_F(LoginTest, AnAnswerWithAnotherStatusIsAFailedLogin) {
    login();
    ASSERT_TRUE(answer("1|" + loginJson("ID") + "|" + kHeader));
    auto kept = FrameConst::loginInfo;
    // A short status is quoted in the log. A long one might be a misplaced value from the reply,
    // so only its length is logged: "tok-secret-value" has 16 characters.
    const struct {
        std::string text, logged;
    } cases[] = {
        {"2", "status is \"2\""},
        {"", "status is \"\""},
        {"yes|{}", "status is \"yes\""},
        {"tok-secret-value|" + loginJson("ID"), "status has 16 characters"},
    };
    for (const auto& c : cases) {
        probe = {};
        login();
        ASSERT_TRUE(answer(c.text));
        EXPECT_EQ(probe.failures, 1) << c.text;
        EXPECT_EQ(probe.successes, 0) << c.text;
        EXPECT_EQ(reported("sdk_login").back().at("is_successful"), "0") << c.text;
        EXPECT_TRUE(logged(c.logged)) << c.text;
        EXPECT_EQ(FrameConst::loginInfo, kept) << c.text;
    }
    // Checked after all the rows, so it covers the whole log and not just the last message.
    EXPECT_FALSE(logged("tok-secret"));

    int fails = 0;
    // LoginAgain treats an unknown status as a failure too. FAIL() in the success callback ends
    // the matter if that one runs.
    ZOZIV::LoginAgain([&](const LoginInfo&) { FAIL(); }, [&] { ++fails; });
    ASSERT_TRUE(bridge->answer("LoginAgain", "2"));
    EXPECT_EQ(fails, 1);
}

TEST_F(LoginTest, TheFirstAttemptStoresTheInstallDayOnce) {
    eng->wallClock().set(1700000000);  // 2023-11-14 UTC: day 318
    login();
    // Stored by the call itself, before any answer, so a login that fails still fixes the install
    // day.
    EXPECT_EQ(prefs->GetInt(ZOZIV::kInstallDayKey), 318);
    ASSERT_TRUE(answer("0"));
    // The second login falls on day 319, yet the stored 318 must stay, or the install day would
    // move with each login.
    eng->wallClock().shift(86400);
    login();
    EXPECT_EQ(prefs->GetInt(ZOZIV::kInstallDayKey), 318);
}

TEST_F(LoginTest, LoginAgainHandsTheReplyOnWithoutKeepingIt) {
    int fails = 0;
    std::optional<LoginInfo> got;
    ZOZIV::LoginAgain([&](const LoginInfo& info) { got = info; }, [&] { ++fails; });
    // The same reply through SDKInit would set IDR, keep the login and the header, and send an
    // event. Here the callback gets the reply as it was sent and nothing else changes.
    ASSERT_TRUE(bridge->answer("LoginAgain", "1|" + loginJson("id") + "|" + kHeader));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->accountDto.countryCode, "id");
    EXPECT_EQ(got->accountDto.currency, "USD");  // no currency filled in
    EXPECT_FALSE(FrameConst::loginInfo);
    EXPECT_EQ(FrameConst::AdHeader, "");
    EXPECT_TRUE(reported("sdk_login").empty());

    ZOZIV::LoginAgain([&](const LoginInfo&) { FAIL(); }, [&] { ++fails; });
    ASSERT_TRUE(bridge->answer("LoginAgain", "1|{bad"));
    ZOZIV::LoginAgain([&](const LoginInfo&) { FAIL(); }, [&] { ++fails; });
    ASSERT_TRUE(bridge->answer("LoginAgain", "0"));
    // One failure for the broken JSON and one for "0"; the successful call before them added none.
    EXPECT_EQ(fails, 2);
}

TEST_F(LoginTest, SceneEntranceForEveryKey) {
    // Without a login there is no switch to read, and each key must answer false instead of
    // reaching through an empty pointer.
    for (int k = 0; k < catmerge::kSceneTypeCount; ++k)
        EXPECT_FALSE(ZOZIV::SceneEntrance(static_cast<SceneType>(k))) << "before login, key " << k;

    // Puts a login in place directly, so the switches can be set without an answer from the
    // bridge.
    FrameConst::loginInfo = std::make_shared<LoginInfo>();
    auto& s = FrameConst::loginInfo->configDto.gameScenesMap;
    // Every switch on: only the keys with a switch pass.
    for (auto name : catmerge::GameScenesMap::names()) s.set(name, 1);
    // Written out by hand so that a wrong pairing of key and switch shows. A scene key missing
    // here must stay closed even with all switches on.
    const std::map<SceneType, const char*> switched = {
        {SceneType::FloatBox, "Openbox__float"},
        {SceneType::BubbleBox, "Openbox__bubble"},
        {SceneType::PopupBox, "Openbox__popup"},
        {SceneType::OfflineBox, "Openbox__offline"},
        {SceneType::Slot, "Slot"},
        {SceneType::ScratchCard, "LuckyScratch"},
        {SceneType::Turntable, "LuckyWheel"},
        {SceneType::SignIn, "Checkin"},
        {SceneType::Achievement, "Achievement"},
        {SceneType::Balance, "Balance"},
    };
    for (int k = 0; k < catmerge::kSceneTypeCount; ++k) {
        auto type = static_cast<SceneType>(k);
        EXPECT_EQ(ZOZIV::SceneEntrance(type), switched.count(type) == 1) << catmerge::toString(type);
    }
    // Each of those follows its own switch, and only 1 means on (Balance 2 shows a disabled button only).
    for (const auto& [type, name] : switched) {
        for (int value : {0, 2, -1}) {
            s.set(name, value);
            EXPECT_FALSE(ZOZIV::SceneEntrance(type)) << name << "=" << value;
        }
        // Back to 1 before the next row, so that just one switch differs from on at a time.
        s.set(name, 1);
        EXPECT_TRUE(ZOZIV::SceneEntrance(type)) << name;
    }
    EXPECT_FALSE(ZOZIV::SceneEntrance(static_cast<SceneType>(99)));
}

TEST_F(LoginTest, OfflineTimeIsStartMinusPauseAndTheFirstCallStartsTheClock) {
    prefs->SetString(FrameConst::SDK_GAME_START_TIME, "2026-01-02 10:00:00");
    // With no pause time stored there is nothing to subtract, so the result is 0 and the call
    // stores a pause time for later ones.
    EXPECT_EQ(ZOZIV::GetOfflineTime(), 0);
    EXPECT_TRUE(prefs->HasKey(FrameConst::SDK_GAME_PAUSE_TIME));

    prefs->SetString(FrameConst::SDK_GAME_PAUSE_TIME, "2026-01-02 09:50:00");
    EXPECT_EQ(ZOZIV::GetOfflineTime(), 600);
    prefs->SetString(FrameConst::SDK_GAME_PAUSE_TIME, "2026-01-02 10:00:30");
    // A pause after the start gives a negative time that is passed on as it is, not cut to 0.
    EXPECT_EQ(ZOZIV::GetOfflineTime(), -30);
    prefs->SetString(FrameConst::SDK_GAME_PAUSE_TIME, "yesterday");
    // A pause text that is no date also counts as no offline time.
    EXPECT_EQ(ZOZIV::GetOfflineTime(), 0);

    catmerge::SDKConfig config;
    // The limit is inclusive: a pause at 09:50:00 gives exactly 600 s and may pop the box, while
    // one second later gives 599 and may not.
    config.sceneCfg.autoPopOfflineBoxInternalSeconds = 600;
    catmerge::SDKConfig::SetInstance(config);
    prefs->SetString(FrameConst::SDK_GAME_PAUSE_TIME, "2026-01-02 09:50:00");
    EXPECT_TRUE(ZOZIV::CanPopOfflineBox());
    prefs->SetString(FrameConst::SDK_GAME_PAUSE_TIME, "2026-01-02 09:50:01");
    EXPECT_FALSE(ZOZIV::CanPopOfflineBox());
}

// The real bridge: a login the Java layer never answers is answered "0" by
// the call's time-out, so the game's failure path (its retry dialog) runs.
class SilentJavaLogin : public RewardCoreTest {
protected:
    // The helper's methods accept the call and return nothing, so no answer ever comes back. The
    // classes are registered under the same names that the bridge is given, and SDKGaming is
    // created on this test's engine, whose time then drives the time-out.
    SilentJavaLogin() {
        engine::JavaClassHandler helper;
        for (const char* m : {"sdkInit", "reportEvent", "initApplovinMax"})
            helper.staticMethod(m, [](const engine::JavaArgs&) { return engine::JavaValue{}; });
        engine::JavaRuntime::registerClass("test.reward.Helper", std::move(helper));
        engine::JavaClassHandler player;
        player.staticField("currentActivity", [] { return engine::JavaValue{}; });
        engine::JavaRuntime::registerClass("test.reward.Player", std::move(player));
        catmerge::PlatformUtil::SetInstance(std::make_unique<catmerge::PlatformUtilAndroid>(
            catmerge::JavaClassNames{"test.reward.Helper", "test.reward.Player"}));
        catmerge::SDKGaming::Create(*eng);
    }
    ~SilentJavaLogin() override {
        // The engine goes first, so its objects are destroyed while the Java classes they may call
        // are still registered.
        eng.reset();
        engine::JavaRuntime::reset();
    }
};

TEST_F(SilentJavaLogin, ALoginWithoutAnswerFailsAtItsTimeOut) {
    int successes = 0, failures = 0;
    ZOZIV::SDKInit([&](const LoginInfo&) { ++successes; }, [&] { ++failures; }, true);
    // The two steps bracket the time-out: nothing has failed after 25 s, and by 35 s the failure
    // has come exactly once.
    eng->advance(25);
    EXPECT_EQ(failures, 0);
    eng->advance(10);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(successes, 0);
    EXPECT_FALSE(FrameConst::loginInfo);
}

}  // namespace
}  // namespace rewardtest
