// SPDX-License-Identifier: MIT
#include "reward/core/header_utils.h"

#include <nlohmann/json.hpp>

#include "core_fixture.h"

namespace rewardtest {
namespace {

using catmerge::FrameConst;
using catmerge::HeaderUtils;
using Json = nlohmann::ordered_json;

// Pins down how a JSON header gets its timestamp and signature. The steps build on each other:
// UrlEncode escapes the text to sign, ToMD5 hashes the escaped form, SignHeader puts the stamp
// into a header passed as text, and ChangeHeader does the same to the shared FrameConst::AdHeader
// with the current second and the configured key. The signature digests below depend on this key,
// so a new value means new digests.
constexpr const char* kTestKey = "k3Y9testSigning0";

class HeaderUtilsTest : public RewardCoreTest {
protected:
    // ChangeHeader takes no arguments, so the key has to be in the service settings before it
    // runs.
    HeaderUtilsTest() {
        catmerge::ServiceSettings s;
        s.signingKey = kTestKey;
        FrameConst::SetServiceSettings(s);
    }
};

TEST(UrlEncode, KeepsTheUnreservedSetAndEscapesEveryOtherByteInUpperCase) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"AZaz09", "AZaz09"},
        {" ()*-._~", " ()*-._~"},  // the space is not turned into "+"
        {"a=b&c d", "a%3Db%26c d"},
        {"/", "%2F"},
        {"@&;:<>=?\"'\\!#%+$,{}|^[]`", "%40%26%3B%3A%3C%3E%3D%3F%22%27%5C%21%23%25%2B%24%2C%7B%7D%7C%5E%5B%5D%60"},
        {"\xC3\xA9", "%C3%A9"},  // é: one escape per UTF-8 byte
        {"\xE2\x82\xAC"
         "1",
         "%E2%82%AC1"},  // €
        {"\t\x7F", "%09%7F"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(HeaderUtils::UrlEncode(c.in), c.out) << c.in;
}

TEST(ToMD5, DigestsTheEscapedText) {
    // MD5 of "prdId%3D40726%26deviceId%3Ddev-1%26timestamp%3D1700000000%26key%3Dk3Y9testSigning0".
    EXPECT_EQ(HeaderUtils::ToMD5("prdId=40726&deviceId=dev-1&timestamp=1700000000&key=k3Y9testSigning0"),
              "f23817533f436de4bb153c24102b3bcc");
    // Empty input still gives a digest, the MD5 of zero bytes, rather than an empty string.
    EXPECT_EQ(HeaderUtils::ToMD5(""), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(SignHeader, SignsAKnownHeaderAndKeepsOtherMembersInOrder) {
    auto out =
        HeaderUtils::SignHeader(R"({"prdId":"40726","deviceId":"dev-1","userId":"10000001"})", 1700000000, kTestKey);
    ASSERT_TRUE(out);
    // The signature equals the digest in the ToMD5 test above, which shows what is signed: prdId,
    // deviceId, timestamp and key, in that order. userId stays in the header but is no part of the
    // signed text.
    EXPECT_EQ(*out, R"({"prdId":"40726","deviceId":"dev-1","userId":"10000001","timestamp":"1700000000",)"
                    R"("signature":"f23817533f436de4bb153c24102b3bcc"})");
}

TEST(SignHeader, ReplacesAnOldStampInPlace) {
    auto out = HeaderUtils::SignHeader(R"({"timestamp":"1","prdId":"40726","signature":"old","deviceId":"dev-1"})",
                                       1700000061, kTestKey);
    ASSERT_TRUE(out);
    // Old values are overwritten where they stand, here in first and third place; the other
    // members do not move.
    EXPECT_EQ(*out, R"({"timestamp":"1700000061","prdId":"40726","signature":"b748c6ea2df3e58844d9da744dbc75da",)"
                    R"("deviceId":"dev-1"})");
}

TEST(SignHeader, SignsMembersThatAreNotTextsAsEmptyAndEscapesNonAscii) {
    // prdId is a number: signed as "". The device id holds a space, a slash and Ω.
    auto out = HeaderUtils::SignHeader(R"({"prdId":40726,"deviceId":"Ω dev/1"})", 1700000000, kTestKey);
    ASSERT_TRUE(out);
    EXPECT_EQ(Json::parse(*out)["signature"], "a4bc4e7f6ee17dca32613c55e587fa0a");
    // The number counts as empty in the signed text only; the header itself still carries 40726.
    EXPECT_EQ(Json::parse(*out)["prdId"], 40726);
}

TEST(SignHeader, RefusesAHeaderThatIsNotAJsonObject) {
    for (const char* bad : {"", "not json", "[1,2]", "\"text\"", "{\"prdId\":"})
        EXPECT_FALSE(HeaderUtils::SignHeader(bad, 1, kTestKey)) << bad;
}

TEST_F(HeaderUtilsTest, ChangeHeaderSignsWithTheWallClockSecondAndTheKeySetting) {
    // Rounding to the nearest second would give 1700000001 and so another digest.
    eng->wallClock().set(1700000000.75);  // truncated to the whole second
    FrameConst::AdHeader = R"({"prdId":"40726","deviceId":"dev-1"})";
    HeaderUtils::ChangeHeader();
    auto first = FrameConst::AdHeader;
    EXPECT_EQ(Json::parse(first)["timestamp"], "1700000000");
    EXPECT_EQ(Json::parse(first)["signature"], "f23817533f436de4bb153c24102b3bcc");

    HeaderUtils::ChangeHeader();  // the same second: the same text
    EXPECT_EQ(FrameConst::AdHeader, first);
    // The key goes into the digest but must not show up in a log message.
    for (const auto& m : logs) EXPECT_EQ(m.message.find(kTestKey), std::string::npos) << m.message;
}

TEST_F(HeaderUtilsTest, ChangeHeaderLeavesNoHeaderAndABrokenHeaderAlone) {
    HeaderUtils::ChangeHeader();
    EXPECT_EQ(FrameConst::AdHeader, "");

    FrameConst::AdHeader = "{broken";
    HeaderUtils::ChangeHeader();
    EXPECT_EQ(FrameConst::AdHeader, "{broken");
    EXPECT_TRUE(logged("not re-signed"));
}

}  // namespace
}  // namespace rewardtest
