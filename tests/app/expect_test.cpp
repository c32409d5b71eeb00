// SPDX-License-Identifier: MIT
#include "app/expect.h"

#include <gtest/gtest.h>

namespace app {
namespace {

// Checks how an expect command reads its expected value and compares it with a JSON subject. This
// helper hands over both the raw text and its tokens, because the parser needs the first to try
// JSON and the second to recognise a single word. The comparison table feeds its values through
// it, then combines a path, an operator and the value in checkExpectation. The last tests look at
// the failure messages and at operators that must be refused.
Json value(std::string_view raw) { return parseExpectedValue(raw, tokenize(raw)); }

TEST(Expect, ValueIsJsonOrABareWord) {
    // An unquoted 5 is a number and a quoted one is a string; the table below relies on the two
    // being unequal.
    EXPECT_EQ(value("5"), Json(5));
    EXPECT_EQ(value("\"5\""), Json("5"));
    EXPECT_EQ(value("true"), Json(true));
    EXPECT_EQ(value("null"), Json(nullptr));
    EXPECT_EQ(value("hello"), Json("hello"));
    // Starts like a number but is not valid JSON, so the whole word is kept as a string.
    EXPECT_EQ(value("1.2.3"), Json("1.2.3"));
    EXPECT_EQ(value("\"a b\""), Json("a b"));
    EXPECT_EQ(value("[1, 2]"), Json::parse("[1,2]"));
    EXPECT_EQ(value("{\"a\": [true]}"), Json::parse(R"({"a":[true]})"));
    EXPECT_EQ(value(R"("C:\dir")"), Json(R"(C:\dir)"));  // not JSON, but one quoted word
    // Text that is neither JSON nor one word has no reading, so it throws, and so does empty text.
    EXPECT_THROW(value("two words"), std::invalid_argument);
    EXPECT_THROW(parseExpectedValue("", {}), std::invalid_argument);
}

TEST(Expect, ComparisonTable) {
    // The values sit at the edges of the comparisons: time is about 5e-8 above 1, well within the
    // 1e-6 tolerance, so it equals 1 and is not greater. The number big is the largest unsigned
    // 64-bit value; read as signed it would be -1 and lose against 9223372036854775807.
    const Json subject = Json::parse(R"({
        "ok": true, "cmd": "advance",
        "result": {"time": 1.0000000521540642, "frames": 60, "big": 18446744073709551615,
                   "neg": -3, "name": "Tom Cat", "list": [1, "two", {"b": 2, "a": 1}],
                   "map": {"x": 1, "y": 2}, "none": null}
    })");
    // Each row is judged by passes alone, so a refused comparison and an untrue one look the same
    // here. Tom Cat sorts after Tom because a text follows its own prefix.
    struct Case {
        const char* path;
        const char* op;
        const char* value;
        bool passes;
    } cases[] = {
        {"/ok", "==", "true", true},
        {"/result/frames", "==", "60", true},
        {"/result/frames", "==", "60.0", true},
        {"/result/frames", "!=", "61", true},
        {"/result/frames", "==", "\"60\"", false},  // a text is not a number
        {"/result/time", "==", "1", true},          // frame sums agree within 1e-6
        {"/result/time", "==", "1.001", false},
        {"/result/time", ">", "1", false},
        {"/result/time", ">=", "1", true},
        {"/result/frames", "<", "61", true},
        {"/result/frames", "<=", "59", false},
        {"/result/neg", "<", "0", true},
        {"/result/neg", "<", "18446744073709551615", true},
        {"/result/big", ">", "9223372036854775807", true},
        {"/result/big", "==", "18446744073709551615", true},
        {"/result/name", "==", "\"Tom Cat\"", true},
        {"/result/name", "<", "Tom", false},
        {"/result/name", ">", "Tom", true},
        {"/result/name", "contains", "Cat", true},
        {"/result/name", "contains", "cat", false},
        {"/result/list", "contains", "two", true},
        {"/result/list", "contains", "{\"a\": 1, \"b\": 2}", true},  // member order does not matter
        {"/result/list", "contains", "3", false},
        {"/result/list/0", "==", "1", true},
        {"/result/map", "contains", "y", true},
        {"/result/map", "contains", "z", false},
        {"/result/map", "==", "{\"y\": 2, \"x\": 1}", true},
        {"/result/map", "==", "{\"x\": 1}", false},
        {"/result/none", "==", "null", true},
        {"/result/frames", "contains", "6", false},  // numbers do not contain
        {"/result/map", "<", "1", false},            // objects do not order
        {"/result/missing", "!=", "1", false},       // a missing value never passes
        {"/result/list/9", "==", "1", false},
        {"result", "==", "1", false},  // not a pointer
    };
    for (auto& c : cases) {
        // Asserted first because the optional is dereferenced in the call below.
        auto op = parseCompareOp(c.op);
        ASSERT_TRUE(op) << c.op;
        auto outcome = checkExpectation(subject, c.path, *op, value(c.value));
        EXPECT_EQ(outcome.passed, c.passes) << c.path << " " << c.op << " " << c.value << ": " << outcome.message;
    }
}

TEST(Expect, FailureMessageShowsActualAndExpected) {
    const Json subject = Json::parse(R"({"result": {"value": 4}})");
    auto outcome = checkExpectation(subject, "/result/value", CompareOp::Equal, Json(5));
    ASSERT_FALSE(outcome.passed);
    EXPECT_EQ(outcome.message, "expected /result/value == 5, actual 4");

    // With no value at the path there is nothing to show as actual, so the message names the path
    // instead.
    outcome = checkExpectation(subject, "/result/other", CompareOp::Equal, Json(5));
    EXPECT_NE(outcome.message.find("no value at /result/other"), std::string::npos) << outcome.message;
}

TEST(Expect, UnknownOperatorIsRejected) {
    EXPECT_FALSE(parseCompareOp("="));
    EXPECT_FALSE(parseCompareOp("eq"));
    EXPECT_FALSE(parseCompareOp(""));
}

}  // namespace
}  // namespace app
