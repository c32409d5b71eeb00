// SPDX-License-Identifier: MIT
#include "app/platform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "app/driver.h"
#include "app/host.h"
#include "app/session.h"
#include "backend/backend.h"
#include "embedded_platform.h"
#include "engine/engine.h"
#include "engine/java.h"
#include "engine/log.h"
#include "engine/object.h"
#include "reward/core/frame_const.h"
#include "shell/shell.h"
#include "support/temp_dir.h"

namespace app {
namespace {

using testsupport::TempDir;

// The game's host object, reduced to taking the answers.
class Answers : public engine::Component {
public:
    // Texts in arrival order. login() clears the list before each call, so its size counts the
    // answers to that one login.
    std::vector<std::string> got;
    Answers() {
        exposeMessage("SDKCallBack", [this](const std::string& text) { got.push_back(text); });
    }
};

// A session on the embedded back end and the shipped settings, with the commands.
class PlatformTest : public ::testing::Test {
protected:
    // The session is built in the body because addCommands needs a live Session to refer to, and
    // echo is turned off before the start can log.
    PlatformTest() {
        engine::Log::setEcho(false);
        session = std::make_unique<Session>(test::embeddedPlatformConfig(dir.path()));
        addCommands(driver, *session);
    }
    // Ends the session while the driver and the directory still exist. By declaration order alone
    // the driver would be destroyed first.
    ~PlatformTest() override { session.reset(); }

    // An empty return is recorded as a failure but yields a null Json, so the test carries on to
    // its own checks.
    Json run(const std::string& line) {
        auto out = driver.execute(line);
        EXPECT_TRUE(out) << line;
        return out ? *out : Json();
    }

    // Logs in as the game's bridge would and returns the answer's payload.
    std::string login(const std::string& id) {
        // Looked up before being created, so a repeated login reuses the same object and
        // component, and a run that has none yet gets them.
        auto* object = engine::GameObject::Find("SDKGaming");
        if (!object) object = session->app().engine().createObject("SDKGaming");
        auto* host = object->GetComponent<Answers>();
        if (!host) host = object->AddComponent<Answers>();
        // An answer left from an earlier login would end the wait below at once and be returned as
        // the new one.
        host->got.clear();
        engine::JavaClass(session->app().shell().settings().classes.helper)
            .CallStatic("sdkInit", R"({"prdid":"40726"})", id);
        // The answer may take several frames, so the engine is ticked up to 600 times at 1/60 s,
        // ten seconds of engine time, stopping at the first answer.
        for (int i = 0; i < 600 && host->got.empty(); ++i) session->app().engine().tick(1.0f / 60);
        EXPECT_EQ(host->got.size(), 1u);
        // The text starts with the id and one separator, which are cut off: with id "1",
        // "1|1|{...}" becomes "1|{...}".
        return host->got.empty() ? std::string() : host->got[0].substr(id.size() + 1);
    }

    // Declared first so that it exists before the session uses its path and is removed only after
    // the session is gone.
    TempDir dir;
    std::unique_ptr<Session> session;
    Driver driver;
};

// Each java command reports only what came since the one before, so the first call here takes the
// start-up entry away and the second sees just the login's two.
TEST_F(PlatformTest, TheJavaCommandShowsCallsAndTheAnswerMasked) {
    // The device form's bridge reads the activity as the app starts.
    Json start = run("java");
    ASSERT_EQ(start["result"]["calls"].size(), 1u) << start.dump();
    EXPECT_EQ(start["result"]["calls"][0]["kind"], "static-field");
    EXPECT_EQ(start["result"]["calls"][0]["method"], "currentActivity");
    const std::string answer = login("1");
    ASSERT_EQ(answer.substr(0, 2), "1|");
    Json java = run("java");
    ASSERT_EQ(java["ok"], true) << java.dump();
    const auto& calls = java["result"]["calls"];
    ASSERT_EQ(calls.size(), 2u) << calls.dump();
    EXPECT_EQ(calls[0]["kind"], "static");
    EXPECT_EQ(calls[0]["method"], "sdkInit");
    EXPECT_EQ(calls[1]["kind"], "message");
    EXPECT_EQ(calls[1]["object"], "SDKGaming");
    const std::string text = calls[1]["text"].get<std::string>();
    EXPECT_NE(text.find(R"("accessToken":"***")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("signature":"***")"), std::string::npos) << text;
    // The device id has to be absent from the whole text, in whatever field it might appear, so no
    // mask is looked for.
    EXPECT_EQ(text.find(session->app().shell().deviceId()), std::string::npos) << text;
    // Since the last call only.
    EXPECT_TRUE(run("java")["result"]["calls"].empty());
    // The shell's traffic is its own, not the game's web requests.
    EXPECT_TRUE(run("http")["result"]["requests"].empty());
}

TEST_F(PlatformTest, ARestartKeepsTheBackEndAndTheShellsSettings) {
    const std::string first = login("1");
    // Takes the JSON between the two-character prefix and the next bar: in "1|{}|x" the bar is at
    // 4, so 4 - 2 = 2 characters are read. The id is compared as dumped text, whether it is a
    // number or a string.
    const std::string userId = Json::parse(first.substr(2, first.find('|', 2) - 2))["accountDto"]["userId"].dump();
    EXPECT_EQ(run("shell ads.sequence loadShow,close")["result"]["value"], "loadShow,close");
    Json sw = run("backend Slot 0");
    EXPECT_EQ(sw["result"], Json::parse(R"({"key":"Slot","value":0})")) << sw.dump();
    run("restart");
    EXPECT_EQ(run("shell ads.sequence")["result"]["value"], "loadShow,close");
    const std::string again = login("2");
    auto info = Json::parse(again.substr(2, again.find('|', 2) - 2));
    EXPECT_EQ(info["accountDto"]["userId"].dump(), userId);  // the same account
    // Read from the login reply, which shows that the switch set before the restart still reaches
    // the game and not just the command.
    EXPECT_EQ(info["configDto"]["gameScenesMap"]["Slot"], 0);
}

TEST_F(PlatformTest, EachAppPointsTheRewardLayerAtTheBackEndAndARestartForgetsTheLogin) {
    // Kept as strings of the test's own, so the check after the restart does not depend on the old
    // app's objects.
    const std::string backendUrl = session->app().config().platform->backendUrl();
    ASSERT_FALSE(backendUrl.empty());
    EXPECT_EQ(catmerge::FrameConst::Settings().testHost, backendUrl);
    // The placement materials are the partner's, on their own origin.
    const std::string partnerUrl = session->app().config().platform->partnerUrl();
    EXPECT_NE(partnerUrl, backendUrl);
    EXPECT_EQ(catmerge::FrameConst::Settings().okSpinMaterialsHost, partnerUrl);
    EXPECT_FALSE(catmerge::FrameConst::Settings().signingKey.empty());
    // An empty reply is enough, because only the pointer's presence is tested after the restart.
    catmerge::FrameConst::loginInfo = std::make_shared<catmerge::LoginInfo>();
    run("restart");
    EXPECT_FALSE(catmerge::FrameConst::loginInfo) << "the old run's login reply is gone";
    EXPECT_EQ(catmerge::FrameConst::Settings().testHost, backendUrl);
}

// Covers a misspelt key for the shell and for the back end, a negative delay, a bar inside a
// locale, and a word that is no valid switch value.
TEST_F(PlatformTest, BadChangesFailTheCommandAndChangeNothing) {
    for (const char* line : {"shell login.fial true", "shell ads.delay -1", "shell locale \"a|b\"", "backend Slott 1",
                             "backend login.mstatus maybe"}) {
        // must-fail turns the outcome round: ok is true when the command behind it was refused.
        Json out = run(std::string("must-fail ") + line);
        EXPECT_EQ(out["ok"], true) << line << ": " << out.dump();
    }
    // Still the value from before the refused -1.
    EXPECT_EQ(run("shell ads.delay")["result"]["value"], 0.5);
}

// Uses Platform directly, without a session. The same options object is changed step by step, so
// each case inherits what the earlier ones set.
TEST(PlatformOptionsTest, AnUnusableBackEndStopsTheStart) {
    TempDir dir;
    PlatformOptions options;
    options.resourcesDir = dir.path();  // no backend/config.json here
    options.dataDir = dir.path();
    EXPECT_THROW(Platform{options}, std::runtime_error);
    options.backendUrl = "ftp://elsewhere";
    EXPECT_THROW(Platform{options}, std::runtime_error);
    // With a remote address the missing config.json no longer matters: no embedded back end is
    // made, backend() is null, and the trailing slash is dropped from the address.
    options.backendUrl = "http://127.0.0.1:9/";
    Platform remote(options);
    EXPECT_EQ(remote.backend(), nullptr);
    EXPECT_EQ(remote.backendUrl(), "http://127.0.0.1:9");
    EXPECT_EQ(remote.shellSettings().value().backendUrl, "http://127.0.0.1:9");
    EXPECT_EQ(remote.partnerUrl(), "") << "unknown: the shipped partner hosts stay";
    options.partnerUrl = "http://127.0.0.1:10/";
    EXPECT_EQ(Platform(options).partnerUrl(), "http://127.0.0.1:10");
    // An address without a scheme is refused, even though the back end's own address is still
    // valid.
    options.partnerUrl = "127.0.0.1:10";
    EXPECT_THROW(Platform{options}, std::runtime_error);
    // Without a remote address the embedded back end is chosen again, now together with a partner
    // address.
    options.backendUrl.reset();
    options.partnerUrl = "http://127.0.0.1:10";
    try {
        Platform embedded(options);
        ADD_FAILURE() << "the embedded back end has its own partner origin";
    } catch (const std::runtime_error& e) {
        // The resources still lack config.json, which throws the same type, so the message must
        // name the option to prove which check stopped the start.
        EXPECT_NE(std::string(e.what()).find("--partner-url"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace app
