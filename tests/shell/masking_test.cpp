// SPDX-License-Identifier: MIT
#include "shell/masking.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "shell/shell_fixture.h"

namespace shelltest {
namespace {

// Checks that secrets and personal fields are replaced by "***" in JSON texts, in bar-separated
// answers and in the results of Java calls, while texts that aren't JSON pass through unchanged.
// The last test logs in for real, takes the true token and signature from the answer the host got,
// and searches the logs for them. Masking thus applies to what is logged and not to what the game
// receives.
TEST(Masking, SecretsInJsonAndInAnswersAreMasked) {
    struct Case {
        const char* text;
        const char* want;
    } cases[] = {
        {R"({"accessToken":"abc","countryCode":"ID"})", R"({"accessToken":"***","countryCode":"ID"})"},
        {R"(7|1|{"accountDto":{"userId":10000001,"email":"a@b.c","inviteCode":"X1"}}|{"prdId":"1","signature":"ff"})",
         R"(7|1|{"accountDto":{"userId":"***","email":"***","inviteCode":"***"}}|{"prdId":"1","signature":"***"})"},
        // Empty values tell that a member is unset and give nothing away.
        {R"({"email":"","deviceId":null})", R"({"email":"","deviceId":null})"},
        {R"([{"AUTHORIZATION":{"a":1}}])", R"([{"AUTHORIZATION":"***"}])"},
        {R"({"applovinConfig":{"sdkKey":"k","rewardUnitId":"r"}})",
         R"({"applovinConfig":{"sdkKey":"***","rewardUnitId":"r"}})"},
        // A JSON text holding a bar is masked as a whole.
        {R"({"name":"a|b","deviceId":"d"})", R"({"name":"a|b","deviceId":"***"})"},
        {"3|loadShow", "3|loadShow"},
        {"plain text", "plain text"},
        {"{not json", "{not json"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(shell::maskSecrets(c.text), c.want) << c.text;
}

TEST(Masking, TheAdvertisingIdIsMaskedAsAPersonalField) {
    EXPECT_EQ(shell::maskSecrets(R"({"adId":"3f2a","os":"android"})"), R"({"adId":"***","os":"android"})");
    // The result is given as a quoted text, and the quotes stay around the mask.
    EXPECT_EQ(shell::maskCallResult("getAdId", "\"3f2a8c9e\""), "\"***\"");
    EXPECT_EQ(shell::maskCallResult("getAdId", "\"\""), "\"\"");
    EXPECT_EQ(shell::maskCallResult("getVersionCode", "7"), "7");
}

TEST_F(ShellTest, TheJavaCallLogShowsTheLoginAnswerMasked) {
    // The fixture's constructor resets the Java runtime, so the masker is installed here, before
    // the login whose calls are to be recorded.
    engine::JavaRuntime::setArgMasker(shell::javaArgMasker());
    auto& sh = start();
    const std::string answer = login("1");
    auto info = shell::Json::parse(parts(answer).at(1));
    const std::string token = info["accountDto"]["accessToken"].get<std::string>();
    const std::string signature = shell::Json::parse(parts(answer).at(2))["signature"].get<std::string>();

    // Guards against an empty pass: without a recorded message, the searches below could succeed
    // with nothing to search.
    bool sawAnswer = false;
    for (const auto& r : engine::JavaRuntime::recent()) {
        for (const auto& arg : r.args) {
            EXPECT_EQ(arg.find(token), std::string::npos) << arg;
            EXPECT_EQ(arg.find(signature), std::string::npos) << arg;
            EXPECT_EQ(arg.find(sh.deviceId()), std::string::npos) << arg;
        }
        if (r.kind == engine::JavaCallRecord::Kind::Message) {
            sawAnswer = true;
            // The prefix is callback id 1, then status 1, then the start of the login record.
            EXPECT_EQ(r.args.at(0).rfind("\"1|1|{", 0), 0u) << r.args.at(0);
            EXPECT_NE(r.args.at(0).find(R"("accessToken":"***")"), std::string::npos);
        }
    }
    EXPECT_TRUE(sawAnswer);
    // Nor do the shell's own log lines and call log carry them.
    for (const auto& m : logs) EXPECT_EQ(m.message.find(token), std::string::npos) << m.message;
    std::ifstream calls(sh.journalPath("calls"));
    std::stringstream all;
    all << calls.rdbuf();
    EXPECT_EQ(all.str().find(kKey), std::string::npos);
}

}  // namespace
}  // namespace shelltest
