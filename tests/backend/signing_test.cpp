// SPDX-License-Identifier: MIT
#include "backend/signing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "backend/api.h"

namespace backend {
namespace {

// Pins the signing functions to fixed texts and digests, then uses them to build the input for the
// authorization check. headerSignature yields lower-case hex over the escaped text, and
// partnerSignature upper-case hex over sorted parameters. verifyAuthorization is fed JSON headers
// signed by headerSignature itself, so a refusal can be traced to the one thing a case changed.
// The escaping checked first underlies the header signature: letters, digits, space and ()*-._~
// stay, and other bytes become a percent sign with two upper-case hex digits.
TEST(SignatureEscape, KeepsOnlyTheSafeSetAndEscapesUtf8PerByte) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The space stays a space, neither %20 nor a plus sign. A two-byte UTF-8 letter gives two
    // escapes, one for each byte.
    const Case cases[] = {
        {"a=b&c d", "a%3Db%26c d"},
        {"AZaz09 ()*-._~", "AZaz09 ()*-._~"},
        {"/", "%2F"},
        {"\xC3\xA9", "%C3%A9"},
        {"!\"#$%'+,:;<>?@[\\]^`{|}", "%21%22%23%24%25%27%2B%2C%3A%3B%3C%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D"},
        {"\t\x7F", "%09%7F"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(signatureEscape(c.in), c.out) << c.in;
}

TEST(Digests, MatchPublishedVectors) {
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // RFC 4231, test case 2.
    EXPECT_EQ(hmacSha256HexUpper("Jefe", "what do ya want for nothing?"),
              "5BDCC146BF60754E6A042426089575C75A003F089D2739839DEC58B964EC3843");
}

TEST(HeaderSignature, DigestsTheEscapedSigningText) {
    // Expected values computed independently from the escaped text.
    EXPECT_EQ(headerSignature("40726", "dev-1", "1700000000", "TestKey123456789"), "0d521192c13538d46b19d1ecd3e060c8");
    // By the escaping rules above, the device name enters the digest as Ger%C3%A4t%2F%C3%BC 1. The
    // C++ escape \xA4 ends before the t only because t is no hex digit.
    EXPECT_EQ(headerSignature("40726", "Ger\xC3\xA4t/\xC3\xBC 1", "1700000000", "TestKey123456789"),
              "3798b0808c63d52c670d8e06621ead44");
}

TEST(PartnerSignature, SortsByKeyAndSkipsEmptyValues) {
    // country is present but empty, so the expected digest also covers how an empty value is
    // treated.
    QueryPairs params = {
        {"app_key", "586219"},
        {"timestamp", "1700000000123"},
        {"sign_method", "sha256"},
        {"country", ""},
        {"member_id", "731948026"},
        {"gaid", "38400000-8cf0-11bd-b23e-10b96e40000d"},
        {"campaign_id_list", R"(["11040000832475","11040000833417"])"},
    };
    const std::string expected = "358D3FFC9F8BDFF0872846D844A41B7ED67F373E16FA1AF77CB8336CE3B43837";
    EXPECT_EQ(partnerSignature(params, "PartnerSecretForTests0123456789A", "/marketing/rta/adrequest"), expected);
    // The same pairs in reverse must give the same digest, so callers need not order their
    // parameters.
    std::reverse(params.begin(), params.end());
    EXPECT_EQ(partnerSignature(params, "PartnerSecretForTests0123456789A", "/marketing/rta/adrequest"), expected);
    EXPECT_NE(partnerSignature(params, "another secret", "/marketing/rta/adrequest"), expected);
}

TEST(VerifyAuthorization, AcceptsOnlyAHeaderSignedWithTheKey) {
    const std::string key = "TestKey123456789";
    const std::string sig = headerSignature("40726", "dev-1", "1700000000", key);
    // Calling the lambda at once lets upperSig be const.
    const std::string upperSig = [&] {
        std::string s = sig;
        std::transform(s.begin(), s.end(), s.begin(), ::toupper);
        return s;
    }();
    struct Case {
        std::string name;
        std::string header;
        bool accepted;
    };
    // userId is not part of the signed text, so adding it does no harm. The tampered cases keep a
    // signature made for dev-1 and 1700000000 and change one signed value.
    const Case cases[] = {
        {"good", R"({"prdId":"40726","deviceId":"dev-1","timestamp":"1700000000","signature":")" + sig + "\"}", true},
        {"extra members pass",
         R"({"prdId":"40726","deviceId":"dev-1","userId":"9","timestamp":"1700000000","signature":")" + sig + "\"}",
         true},
        {"upper-case digits",
         R"({"prdId":"40726","deviceId":"dev-1","timestamp":"1700000000","signature":")" + upperSig + "\"}", true},
        {"numeric time stamp",
         R"({"prdId":"40726","deviceId":"dev-1","timestamp":1700000000,"signature":")" + sig + "\"}", true},
        {"missing", "", false},
        {"not JSON", "Bearer abc", false},
        {"not an object", "[1,2]", false},
        {"no device", R"({"prdId":"40726","timestamp":"1700000000","signature":")" + sig + "\"}", false},
        {"unsigned", R"({"prdId":"40726","deviceId":"dev-1","timestamp":"1700000000"})", false},
        {"tampered device",
         R"({"prdId":"40726","deviceId":"dev-2","timestamp":"1700000000","signature":")" + sig + "\"}", false},
        {"tampered time", R"({"prdId":"40726","deviceId":"dev-1","timestamp":"1700000001","signature":")" + sig + "\"}",
         false},
        {"wrong key",
         R"({"prdId":"40726","deviceId":"dev-1","timestamp":"1700000000","signature":")" +
             headerSignature("40726", "dev-1", "1700000000", "OtherKey12345678") + "\"}",
         false},
    };
    for (const auto& c : cases) {
        // The tolerance of 0 turns the time check off, so the tampered time stamp is refused for
        // its signature, not for its age.
        auto result = verifyAuthorization(c.header, key, 1700000000, 0);
        EXPECT_EQ(result.ok(), c.accepted) << c.name;
        if (result.ok()) {
            EXPECT_EQ(result->deviceId, "dev-1");
            EXPECT_EQ(result->prdId, "40726");
        } else {
            EXPECT_EQ(result.error().code, codes::kUnauthorized) << c.name;
            EXPECT_FALSE(result.error().message.empty()) << c.name;
            // The key must not leak into a message that may reach a client or a log.
            EXPECT_EQ(result.error().message.find(key), std::string::npos);
        }
    }
}

TEST(VerifyAuthorization, ChecksTheTimeStampOnlyWhenAskedTo) {
    const std::string key = "TestKey123456789";
    const std::string header = R"({"prdId":"40726","deviceId":"dev-1","timestamp":"1700000000","signature":")" +
                               headerSignature("40726", "dev-1", "1700000000", key) + "\"}";
    // The clock is 30 days, or 2592000 seconds, past the stamp, yet a tolerance of 0 accepts it.
    EXPECT_TRUE(verifyAuthorization(header, key, 1700000000 + 30 * 86400, 0).ok());
    // The window is inclusive and reaches both ways: a difference of 300 seconds passes and 301
    // fails, whether the stamp lies in the past or the future.
    EXPECT_TRUE(verifyAuthorization(header, key, 1700000300, 300).ok());
    EXPECT_TRUE(verifyAuthorization(header, key, 1699999700, 300).ok());
    EXPECT_FALSE(verifyAuthorization(header, key, 1700000301, 300).ok());
    EXPECT_FALSE(verifyAuthorization(header, key, 1699999699, 300).ok());
}

TEST(ParseQuery, KeepsOrderAndDecodesPercentOnly) {
    // A plus sign is not read as a space, a name without = gets an empty value, an empty name is
    // kept, and %zz stays as it is because zz is not hex.
    auto pairs = parseQuery("b=2&a=%5B%22x%22%5D&c=1+1&flag&=v&d=%zz");
    ASSERT_EQ(pairs.size(), 6u);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // template and the braces.
    EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"b", "2"}));
    EXPECT_EQ(pairs[1].second, "[\"x\"]");
    EXPECT_EQ(pairs[2].second, "1+1");
    EXPECT_EQ(pairs[3], (std::pair<std::string, std::string>{"flag", ""}));
    EXPECT_EQ(pairs[4], (std::pair<std::string, std::string>{"", "v"}));
    EXPECT_EQ(pairs[5].second, "%zz");
}

}  // namespace
}  // namespace backend
