// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "backend/signing.h"
#include "shell/shell_fixture.h"

namespace shelltest {
namespace {

using Json = nlohmann::ordered_json;

// Follows a login from the sdkInit call to its answer, where "1" is followed by the login record
// and a signed header, all split at bars, and a failure is a bare "0". The back end runs in the
// same process, so the tests can recompute the signature with its own code. Member order is part
// of what is checked: the ordered JSON type keeps members as they were written, and memberNames
// reads them off in that order.
std::vector<std::string> memberNames(const Json& object) {
    std::vector<std::string> out;
    for (auto it = object.begin(); it != object.end(); ++it) out.push_back(it.key());
    return out;
}

TEST_F(ShellTest, LoginAnswersTheLoginRecordAndASignedHeader) {
    auto& sh = start();
    const std::string answer = login("1");

    auto p = parts(answer);
    // The split is made at every bar, so a bar inside either JSON text would also break this
    // count.
    ASSERT_EQ(p.size(), 3u) << answer;
    EXPECT_EQ(p[0], "1");
    Json info = Json::parse(p[1]);
    EXPECT_EQ(memberNames(info["accountDto"]),
              (std::vector<std::string>{"accessToken", "activityChannel", "countryCode", "ctime", "newUser", "userId",
                                        "currentTimeStamp", "inviteCode", "deviceId", "email", "symbol", "currency"}));
    EXPECT_EQ(info["accountDto"]["deviceId"], sh.deviceId());
    EXPECT_EQ(info["accountDto"]["activityChannel"], "store-x");  // the game's channel made the account
    EXPECT_TRUE(info["accountDto"]["newUser"].get<bool>());
    EXPECT_EQ(memberNames(info["configDto"]), (std::vector<std::string>{"mstatus", "withdrawStatus", "gameScenesMap"}));
    EXPECT_EQ(info["configDto"]["gameScenesMap"].size(), 24u);

    Json header = Json::parse(p[2]);
    EXPECT_EQ(memberNames(header), (std::vector<std::string>{"prdId", "deviceId", "userId", "timestamp", "signature"}));
    EXPECT_EQ(header["prdId"], "40726");
    EXPECT_EQ(header["deviceId"], sh.deviceId());
    EXPECT_EQ(header["timestamp"], std::to_string(eng.wallClock().nowSeconds()));
    // Signed again from the time stamp the header itself carries, so the check doesn't depend on
    // when the test reads the clock.
    EXPECT_EQ(header["signature"],
              backend::headerSignature("40726", sh.deviceId(), header["timestamp"].get<std::string>(), kKey));

    // The same device logs into the same account; loginAgain answers the same way.
    helper().CallStatic("loginAgain", "2");
    Json again = Json::parse(parts(answerTo("2")).at(1));
    EXPECT_EQ(again["accountDto"]["userId"], info["accountDto"]["userId"]);
    EXPECT_FALSE(again["accountDto"]["newUser"].get<bool>());
}

TEST_F(ShellTest, TheDeviceIdSurvivesANewShellOnTheSameFolder) {
    std::string first = start().deviceId();
    std::string userId = Json::parse(parts(login("1")).at(1))["accountDto"]["userId"].dump();
    // The old shell must be gone before start() runs; otherwise the new one would be built on the
    // same folder while the old one still lived.
    shellPtr.reset();
    EXPECT_EQ(start().deviceId(), first);
    EXPECT_EQ(Json::parse(parts(login("2")).at(1))["accountDto"]["userId"].dump(), userId);
}

TEST_F(ShellTest, FailedLoginsAnswerZero) {
    struct Case {
        const char* name;
        // Merged over the fixture's settings, so a row changes the keys it names and keeps the
        // rest, such as the back end's address.
        Json settings;
        const char* config;
    } cases[] = {
        {"login.fail", {{"login", {{"fail", true}}}}, "{}"},
        {"no back end", {{"backend", {{"url", ""}}}}, "{}"},
        {"nothing listens there", {{"backend", {{"url", "http://127.0.0.1:1"}}}}, "{}"},
        {"a key the back end refuses", {{"auth", {{"signingKey", "WrongKey01234567"}}}}, "{}"},
        {"no key", {{"auth", {{"signingKey", ""}}}}, "{}"},
        {"a login configuration that is not JSON", Json::object(), "not json"},
    };
    int id = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shellPtr.reset();
        start(c.settings);
        const std::string callback = std::to_string(id++);
        helper().CallStatic("sdkInit", c.config, callback);
        EXPECT_EQ(answerTo(callback), "0");
    }
}

TEST_F(ShellTest, LoginAnswersOnTheFrameItsDelayEnds) {
    start({{"login", {{"delay", 0.5}}}});
    helper().CallStatic("sdkInit", "{}", "1");
    // Waits for the message itself and not through answerTo, because the frame it arrived on is
    // what counts.
    ASSERT_TRUE(pumpMessages(1));
    EXPECT_EQ(host->got[0].frame, 30u);  // 30 frames of 1/60 s
}

TEST_F(ShellTest, LoginWithoutHeaderAnswersTwoParts) {
    start({{"login", {{"withHeader", false}}}});
    EXPECT_EQ(parts(login()).size(), 2u);
}

TEST_F(ShellTest, ASilentLoginNeverAnswers) {
    start({{"login", {{"noAnswer", true}}}});
    helper().CallStatic("sdkInit", "{}", "1");
    EXPECT_FALSE(pumpMessages(1, 600));
    // After 600 frames, ten seconds, nothing is left waiting: the answer was dropped, not merely
    // late.
    EXPECT_EQ(shellPtr->pendingAnswers(), 0u);
}

}  // namespace
}  // namespace shelltest
