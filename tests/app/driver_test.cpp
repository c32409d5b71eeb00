// SPDX-License-Identifier: MIT
#include "app/driver.h"

#include <gtest/gtest.h>

#include <sstream>

namespace app {
namespace {

// A driver with a few commands that echo what they parsed.
class DriverTest : public ::testing::Test {
protected:
    // Registers small handlers that cover the argument checks: free count, fixed count, whole
    // numbers, fractions, two-word names, a throwing handler and one that stops the driver.
    void SetUp() override {
        // The name passed along with each index is what error messages call the argument, as the
        // malformed cases below check.
        driver.add("echo", "TEXT...", [](const Args& a) {
            Json list = Json::array();
            for (std::size_t i = 0; i < a.size(); ++i) list.push_back(a.text(i, "TEXT"));
            return list;
        });
        driver.add("add", "A B", [](const Args& a) {
            a.expectCount(2);
            return Json(a.integer(0, "A") + a.integer(1, "B"));
        });
        driver.add("half", "X", [](const Args& a) {
            a.expectCount(1);
            return Json(a.number(0, "X") / 2);
        });
        driver.add("kv get", "KEY", [](const Args& a) { return Json{{"key", a.text(0, "KEY")}}; });
        driver.add("kv set", "KEY VALUE", [](const Args& a) {
            a.expectCount(2);
            return Json{{"key", a.text(0, "KEY")}, {"value", a.text(1, "VALUE")}};
        });
        // The return type is spelled out because a body that only throws would be deduced as void
        // and would not fit a handler that returns Json.
        driver.add("boom", "", [](const Args&) -> Json { throw std::runtime_error("went wrong"); });
        driver.add("stop", "", [this](const Args&) {
            driver.stop();
            return Json();
        });
    }

    // Feeds a whole script through the driver and parses its output line by line. Output that is
    // not one JSON value per line throws here and fails the test. The exit code is copied out only
    // when the caller asks for it.
    std::vector<Json> run(const std::string& script, int* code = nullptr) {
        std::istringstream in(script);
        std::ostringstream out;
        int rc = driver.run(in, out);
        if (code) *code = rc;
        std::vector<Json> lines;
        std::istringstream read(out.str());
        for (std::string line; std::getline(read, line);) lines.push_back(Json::parse(line));
        return lines;
    }

    Driver driver;
};

TEST_F(DriverTest, UnknownCommandIsAnErrorLineAndTheRunGoesOn) {
    int code = 0;
    auto lines = run("echo one\nfly away\n\n# comment\necho two\n", &code);
    // Five script lines give three results, since the blank line and the comment print nothing.
    ASSERT_EQ(lines.size(), 3u);
    // Compares the exact text, so the member order ok, cmd, result is part of the format, and a
    // success carries no line number.
    EXPECT_EQ(lines[0].dump(), R"({"ok":true,"cmd":"echo","result":["one"]})");
    EXPECT_EQ(lines[1]["ok"], false);
    EXPECT_EQ(lines[1]["cmd"], "fly");
    EXPECT_EQ(lines[1]["line"], 2);
    EXPECT_NE(lines[1]["error"].get<std::string>().find("unknown command 'fly'"), std::string::npos);
    EXPECT_EQ(lines[2]["result"], Json::parse(R"(["two"])"));
    // One failure is enough for exit code 1, even though the last command succeeded.
    EXPECT_EQ(code, 1);
}

TEST_F(DriverTest, AllCommandsSucceedingExitsZero) {
    // Starts at a value the run should not return, so the 0 below must come from the driver.
    int code = -1;
    auto lines = run("add 2 3\nexpect /result == 5\n", &code);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(code, 0);
}

// The expected texts are searched for as parts of the message, so a case lists just the piece it
// cares about. The twenty-digit number does not fit in 64 bits, and 1e999 is beyond the range of a
// double.
TEST_F(DriverTest, MalformedArgumentsNameTheArgumentAndTheUsage) {
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"add 2 x", "B must be a whole number, got 'x' (usage: add A B)"},
        {"add 2", "takes 2 arguments, got 1 (usage: add A B)"},
        {"add 1 2 3", "takes 2 arguments, got 3"},
        {"add 99999999999999999999 1", "A is out of range"},
        {"half nan", "X must be a number, got 'nan'"},
        {"half 1e999", "X must be a number"},
        {"echo \"open", "unterminated quote"},
        {"kv del k", "unknown command 'kv del'; kv takes: get, set"},
        {"kv", "missing kv command; kv takes: get, set"},
        {"boom", "went wrong"},
        {"\"echo\" x", "unknown command 'echo'"},  // a quoted word is never a command name
    };
    for (auto& c : cases) {
        auto out = driver.execute(c.line);
        ASSERT_TRUE(out) << c.line;
        EXPECT_EQ((*out)["ok"], false) << c.line;
        std::string error = (*out)["error"];
        EXPECT_NE(error.find(c.error), std::string::npos) << c.line << " -> " << error;
    }
    // Failures through execute set the flag too, without a call to run.
    EXPECT_TRUE(driver.failed());
}

TEST_F(DriverTest, TwoWordCommandsAndQuotedArguments) {
    // Quotes keep the blanks inside one argument, and a backslash before a quote makes it part of
    // the text.
    auto out = driver.execute(R"(kv set "player name" "Tom \"the\" Cat")");
    ASSERT_TRUE(out);
    EXPECT_EQ((*out)["cmd"], "kv set");
    EXPECT_EQ((*out)["result"]["key"], "player name");
    EXPECT_EQ((*out)["result"]["value"], R"(Tom "the" Cat)");
    EXPECT_EQ(driver.execute("half -3")->at("result"), -1.5);
}

// Four expects in a row all look at the kv set result. If an expect replaced the remembered
// result, the second one would find no /result/key to compare.
TEST_F(DriverTest, ExpectChecksTheLastCommandThatWasNotAnExpect) {
    int code = 0;
    auto lines =
        run("kv set k \"a b\"\n"
            "expect /result/value == \"a b\"\n"
            "expect /result/key == k\n"
            "expect /ok == true\n"
            "expect /result/value == b\n",
            &code);
    ASSERT_EQ(lines.size(), 5u);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(lines[i]["ok"], true) << lines[i].dump();
    EXPECT_EQ(lines[4]["ok"], false);
    // The bare word b was taken as a string, so the message prints it with JSON quotes, like the
    // actual value.
    EXPECT_EQ(lines[4]["error"], R"(expected /result/value == "b", actual "a b")");
    EXPECT_EQ(code, 1);
}

TEST_F(DriverTest, ExpectCanCheckAFailedCommand) {
    // The failed command's whole output is kept for the next expect, including its error member.
    auto lines = run("add x 1\nexpect /error contains \"A must be\"\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["ok"], true) << lines[1].dump();
}

TEST_F(DriverTest, ExpectArgumentsAreChecked) {
    // Has to run before any other command, as it needs a driver that has no result yet.
    EXPECT_NE(driver.execute("expect /a == 1")->at("error").get<std::string>().find("nothing to check"),
              std::string::npos);
    // Gives the following expects a subject, so that they fail for their own arguments and not for
    // a missing result.
    driver.execute("add 1 1");
    EXPECT_NE(driver.execute("expect /result = 2")->at("error").get<std::string>().find("unknown OP '='"),
              std::string::npos);
    EXPECT_NE(driver.execute("expect /result ==")->at("error").get<std::string>().find("takes at least 3"),
              std::string::npos);
    EXPECT_NE(driver.execute("expect /result == two words")->at("error").get<std::string>().find("neither JSON"),
              std::string::npos);
}

// A must-fail carries the inner command's output as its own result, which is why the expect reads
// /result/error and not /error. The inner failure does not count towards the exit code.
TEST_F(DriverTest, MustFailTurnsAnExpectedFailureIntoSuccess) {
    int code = -1;
    auto lines = run("must-fail add 1 x\nexpect /result/error contains \"whole number\"\n", &code);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["ok"], true);
    EXPECT_EQ(lines[0]["result"]["cmd"], "add");
    EXPECT_EQ(lines[1]["ok"], true);
    EXPECT_EQ(code, 0);

    auto out = driver.execute("must-fail add 1 2");
    EXPECT_EQ((*out)["ok"], false);
    // The inner command did work, 1 + 2 = 3, and the message shows that value.
    EXPECT_NE((*out)["error"].get<std::string>().find("succeeded with 3"), std::string::npos);
}

TEST_F(DriverTest, StopEndsTheRunAfterTheCurrentCommand) {
    auto lines = run("echo a\nstop\necho b\n");
    // The stop command still prints its own line, which makes two with echo a; echo b is never
    // read.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(driver.stopped());
}

// Covers a name taken in SetUp, the built-in expect, an empty name, three words and a capital
// letter. The name fine is valid, so there the null handler alone causes the throw. A new second
// word under the existing kv group is accepted.
TEST_F(DriverTest, RegistrationRejectsBadAndTakenNames) {
    auto h = [](const Args&) { return Json(); };
    EXPECT_THROW(driver.add("echo", "", h), std::invalid_argument);
    EXPECT_THROW(driver.add("expect", "", h), std::invalid_argument);
    EXPECT_THROW(driver.add("", "", h), std::invalid_argument);
    EXPECT_THROW(driver.add("a b c", "", h), std::invalid_argument);
    EXPECT_THROW(driver.add("Upper", "", h), std::invalid_argument);
    EXPECT_THROW(driver.add("fine", "", nullptr), std::invalid_argument);
    EXPECT_NO_THROW(driver.add("kv del", "KEY", h));
    EXPECT_TRUE(driver.has("kv del"));
}

TEST_F(DriverTest, OutputSurvivesInvalidUtf8) {
    // The bytes ff and fe never occur in UTF-8, and the JSON library by default throws when it
    // dumps such text. The format call has to give a line all the same.
    auto out = driver.execute("echo \xff\xfe");
    ASSERT_TRUE(out);
    std::string line = Driver::format(*out);
    EXPECT_NE(line.find("\"ok\":true"), std::string::npos);
}

}  // namespace
}  // namespace app
