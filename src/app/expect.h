// SPDX-License-Identifier: MIT
// The checks behind the script driver's `expect PATH OP VALUE`.
//
// PATH is a JSON pointer into the output line of the command checked, VALUE a
// JSON literal or a bare word read as a text. Comparisons are meant for people
// writing scenarios, not for byte equality: integers are equal when they are the
// same number, other numbers when they differ by at most 1e-6 (1 == 1.0, and a
// time summed from a second of frames of 1/60 s equals 1), and objects are equal
// whatever the order of their members. Ordering (< <= > >=) compares two numbers or two texts; `contains`
// looks for a substring in a text, an equal element in an array, or a member name
// in an object.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/script.h"

namespace app {

using Json = nlohmann::ordered_json;

enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Contains };

std::optional<CompareOp> parseCompareOp(std::string_view text);
std::string_view toString(CompareOp op);

// Loose equality described above.
bool jsonEquivalent(const Json& a, const Json& b);

// VALUE of an expectation: `raw` is the rest of the line after OP and `tokens` its
// tokens. JSON text wins ("5" is a text, 5 a number, [1, 2] an array); otherwise
// a single (bare or quoted) word is a text. Throws std::invalid_argument otherwise.
Json parseExpectedValue(std::string_view raw, std::span<const Token> tokens);

struct ExpectOutcome {
    bool passed = false;
    std::string message;  // what was compared, and how it failed
    Json actual;          // value found at the path (null when none)
};

ExpectOutcome checkExpectation(const Json& subject, std::string_view pointer, CompareOp op, const Json& expected);

}  // namespace app
