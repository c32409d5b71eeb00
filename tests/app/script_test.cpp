// SPDX-License-Identifier: MIT
#include "app/script.h"

#include <gtest/gtest.h>

namespace app {
namespace {

// Keeps only the token texts, so the table below can compare plain strings. Errors from tokenize
// pass through.
std::vector<std::string> texts(std::string_view line) {
    std::vector<std::string> out;
    for (auto& t : tokenize(line)) out.push_back(t.text);
    return out;
}

TEST(Script, SplitsOnBlanksAndGroupsQuotes) {
    // The less obvious cases: empty quotes still make a token, quotes inside a word join it, and a
    // '#' within a word is ordinary text. A backslash before an unknown letter stays, so C:\dir is
    // unchanged, while \t inside quotes becomes a tab.
    struct Case {
        const char* line;
        std::vector<std::string> want;
    } cases[] = {
        {"advance 1.5", {"advance", "1.5"}},
        {"  prefs\tset  name text   \"a b\"  ", {"prefs", "set", "name", "text", "a b"}},
        {"say \"\"", {"say", ""}},
        {R"(x "a \"q\" b")", {"x", R"(a "q" b)"}},
        {R"(x "back\\slash" "tab\there")", {"x", R"(back\slash)", "tab\there"}},
        {R"(x "C:\dir")", {"x", R"(C:\dir)"}},
        {R"(x pre"mid dle"post)", {"x", "premid dlepost"}},
        {"x a#b", {"x", "a#b"}},
        {"crlf line\r", {"crlf", "line"}},
    };
    for (auto& c : cases) EXPECT_EQ(texts(c.line), c.want) << c.line;
}

TEST(Script, QuotedTokensAreMarkedAndKeepTheirSourceRange) {
    std::string line = R"(expect /a == "5")";
    auto toks = tokenize(line);
    ASSERT_EQ(toks.size(), 4u);
    EXPECT_FALSE(toks[2].quoted);
    EXPECT_TRUE(toks[3].quoted);
    // The range is half open and includes the quotes: here it runs from 13 to 16, three
    // characters.
    EXPECT_EQ(line.substr(toks[3].begin, toks[3].end - toks[3].begin), "\"5\"");
}

TEST(Script, UnterminatedQuoteIsAnErrorNamingTheColumn) {
    try {
        tokenize(R"(prefs set k text "open)");
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        // Columns count from one and point at the opening quote, which is at offset 17.
        EXPECT_NE(std::string(e.what()).find("column 18"), std::string::npos) << e.what();
    }
    // The last quote is escaped, so it belongs to the text and nothing closes the token.
    EXPECT_THROW(tokenize(R"(x "ends in escape\")"), ScriptError);
}

TEST(Script, BlankLinesAndCommentsAreSkipped) {
    EXPECT_TRUE(isSkippable(""));
    EXPECT_TRUE(isSkippable("   \t\r"));
    EXPECT_TRUE(isSkippable("# note"));
    EXPECT_TRUE(isSkippable("   # indented note"));
    // A '#' starts a comment only as the first character that is not blank.
    EXPECT_FALSE(isSkippable("frames 1 # not a comment here"));
}

}  // namespace
}  // namespace app
