// SPDX-License-Identifier: MIT
#include "shell/signing.h"

#include <gtest/gtest.h>

#include "backend/signing.h"

namespace {

// Checks the shell's escaping, MD5 and header signature, partly against the back end's own signing
// code, since a login works only if both sides compute the same value. Escaping works on bytes, so
// a two-byte character becomes two escapes, and a space stays a space.
TEST(ShellSigning, EscapingKeepsOnlyTheSafeCharacters) {
    struct Case {
        const char* text;
        const char* want;
    } cases[] = {
        {"a=b&c d", "a%3Db%26c d"},
        {"AZaz09 ()*-._~", "AZaz09 ()*-._~"},
        {"/", "%2F"},
        {"@;:<>?\"'\\!#%+$,{}|^[]`", "%40%3B%3A%3C%3E%3F%22%27%5C%21%23%25%2B%24%2C%7B%7D%7C%5E%5B%5D%60"},
        {"\xC3\xA9", "%C3%A9"},
        {"\n", "%0A"},
    };
    for (const auto& c : cases) EXPECT_EQ(shell::formEscape(c.text), c.want) << c.text;
}

TEST(ShellSigning, SignaturesAgreeWithTheBackEnd) {
    EXPECT_EQ(shell::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    // Covers a plain id, one with a space, a slash and a non-ASCII letter, and an empty one.
    for (const char* device : {"device-1", "dev ice/é", ""}) {
        EXPECT_EQ(shell::headerSignature("40726", device, "1700000000", "Key0123456789abc"),
                  backend::headerSignature("40726", device, "1700000000", "Key0123456789abc"))
            << device;
    }
    // The old signature must be replaced, and "extra" must survive without being signed.
    nlohmann::ordered_json header = {{"prdId", "40726"}, {"signature", "old"}, {"deviceId", "d"}, {"extra", 1}};
    shell::signHeader(header, "Key0123456789abc", 1700000000);
    // The signature keeps its place; the time stamp is new and goes last.
    EXPECT_EQ(header.dump(), R"({"prdId":"40726","signature":")" +
                                 backend::headerSignature("40726", "d", "1700000000", "Key0123456789abc") +
                                 R"(","deviceId":"d","extra":1,"timestamp":"1700000000"})");
}

}  // namespace
