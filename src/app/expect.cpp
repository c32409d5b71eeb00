// SPDX-License-Identifier: MIT
#include "app/expect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace app {

namespace {

// Evaluates one scripted expectation: a JSON value is looked up by pointer, compared with an
// expected value under an operator, and the outcome is returned with a readable message. The
// operator text and the VALUE text are parsed separately, and their results are what the check
// takes. Equality and `contains` on arrays share one loose comparison, while ordering reduces two
// numbers or two texts to -1, 0 or 1. Bad pointers, missing values and unsuitable types come back
// as failed outcomes, whereas an unusable VALUE throws while it is being parsed. No state is kept
// between calls.
constexpr std::size_t kShownChars = 200;
// The tolerance is absolute. From about 8.6e9 upwards neighbouring doubles lie further apart than
// this, so there it amounts to exact equality.
constexpr double kNumberTolerance = 1e-6;

// The replace handler matters: the default one throws on invalid UTF-8, which would turn a failure
// message into an exception.
std::string show(const Json& value) {
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() > kShownChars) text = text.substr(0, kShownChars) + "...";
    return text;
}

// Integers exactly (a pointer's 5 reads as unsigned, a command's 5 as signed).
__int128 wide(const Json& n) {
    // A 128-bit integer holds both the full unsigned and the full signed 64-bit range, so no value
    // wraps before it is compared.
    return n.is_number_unsigned() ? static_cast<__int128>(n.get<std::uint64_t>())
                                  : static_cast<__int128>(n.get<std::int64_t>());
}

bool numbersClose(const Json& a, const Json& b) {
    // Two integers skip the conversion to double, which would make 9007199254740992 and
    // 9007199254740993 equal.
    if (a.is_number_integer() && b.is_number_integer()) return wide(a) == wide(b);
    return std::fabs(a.get<double>() - b.get<double>()) <= kNumberTolerance;
}

// -1, 0, 1 for two numbers.
int compareNumbers(const Json& a, const Json& b) {
    // Closeness is tested first so that ordering agrees with equality: 1.0000005 against 1 gives
    // 0, so `<=` and `>=` pass while `<` and `>` fail.
    if (numbersClose(a, b)) return 0;
    if (a.is_number_integer() && b.is_number_integer()) return wide(a) < wide(b) ? -1 : 1;
    return a.get<double>() < b.get<double>() ? -1 : 1;
}

}  // namespace

std::optional<CompareOp> parseCompareOp(std::string_view text) {
    if (text == "==") return CompareOp::Equal;
    if (text == "!=") return CompareOp::NotEqual;
    if (text == "<") return CompareOp::Less;
    if (text == "<=") return CompareOp::LessEqual;
    if (text == ">") return CompareOp::Greater;
    if (text == ">=") return CompareOp::GreaterEqual;
    if (text == "contains") return CompareOp::Contains;
    return std::nullopt;
}

std::string_view toString(CompareOp op) {
    switch (op) {
    case CompareOp::Equal: return "==";
    case CompareOp::NotEqual: return "!=";
    case CompareOp::Less: return "<";
    case CompareOp::LessEqual: return "<=";
    case CompareOp::Greater: return ">";
    case CompareOp::GreaterEqual: return ">=";
    case CompareOp::Contains: return "contains";
    }
    return "?";
}

bool jsonEquivalent(const Json& a, const Json& b) {
    if (a.is_number() && b.is_number()) return numbersClose(a, b);
    // Numbers were handled above because 1 and 1.0 carry different type tags; from here on a
    // differing type means unequal.
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        // Members are looked up by key because the ordered JSON type compares objects in member
        // order. With equal sizes, finding each member of `a` in `b` is enough.
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !jsonEquivalent(it.value(), *other)) return false;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!jsonEquivalent(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

Json parseExpectedValue(std::string_view raw, std::span<const Token> tokens) {
    if (tokens.empty()) throw std::invalid_argument("missing VALUE");
    // With exceptions off, bad JSON yields a discarded value. So `true` becomes a boolean,
    // `no_coins` falls through to a text, and `no coins` throws below.
    Json parsed = Json::parse(raw.begin(), raw.end(), nullptr, false);
    if (!parsed.is_discarded()) return parsed;
    if (tokens.size() == 1) return Json(tokens[0].text);
    throw std::invalid_argument("VALUE is neither JSON nor a single word: " + std::string(raw));
}

ExpectOutcome checkExpectation(const Json& subject, std::string_view pointer, CompareOp op, const Json& expected) {
    ExpectOutcome out;
    const std::string path(pointer);
    const std::string what = path + " " + std::string(toString(op)) + " " + show(expected);
    Json::json_pointer ptr;
    try {
        ptr = Json::json_pointer(path);
    } catch (const nlohmann::json::exception&) {
        out.message = "bad PATH '" + path + "': a JSON pointer starts with '/' (e.g. /result/value)";
        return out;
    }
    const Json* found = nullptr;
    try {
        found = &subject.at(ptr);
    } catch (const nlohmann::json::exception&) {
        found = nullptr;
    }
    // A JSON null stored at the path counts as found. A missing path fails under every operator,
    // `!=` included.
    if (!found) {
        out.message = "expected " + what + ", but there is no value at " + path + " in " + show(subject);
        return out;
    }
    const Json& actual = *found;
    out.actual = actual;

    // A pass reads "/n == 5", a failure "expected /n == 5, actual 4".
    auto verdict = [&](bool ok) {
        out.passed = ok;
        out.message = (ok ? "" : "expected ") + what + (ok ? "" : ", actual " + show(actual));
        return out;
    };

    switch (op) {
    case CompareOp::Equal: return verdict(jsonEquivalent(actual, expected));
    case CompareOp::NotEqual: return verdict(!jsonEquivalent(actual, expected));
    case CompareOp::Less:
    case CompareOp::LessEqual:
    case CompareOp::Greater:
    case CompareOp::GreaterEqual: {
        int c;
        if (actual.is_number() && expected.is_number()) {
            c = compareNumbers(actual, expected);
        } else if (actual.is_string() && expected.is_string()) {
            auto& x = actual.get_ref<const std::string&>();
            auto& y = expected.get_ref<const std::string&>();
            // Texts are ordered by their bytes, so "10" comes before "9".
            c = x < y ? -1 : (x == y ? 0 : 1);
        } else {
            out.message = "expected " + what + ", but " + std::string(actual.type_name()) + " " + show(actual) +
                          " and " + std::string(expected.type_name()) + " cannot be ordered";
            return out;
        }
        bool ok = op == CompareOp::Less        ? c < 0
                  : op == CompareOp::LessEqual ? c <= 0
                  : op == CompareOp::Greater   ? c > 0
                                               : c >= 0;
        return verdict(ok);
    }
    case CompareOp::Contains:
        if (actual.is_string() && expected.is_string())
            return verdict(actual.get_ref<const std::string&>().find(expected.get_ref<const std::string&>()) !=
                           std::string::npos);
        // Elements are compared loosely, so [1, 2] contains 1.0.
        if (actual.is_array())
            return verdict(
                std::any_of(actual.begin(), actual.end(), [&](const Json& e) { return jsonEquivalent(e, expected); }));
        if (actual.is_object() && expected.is_string())
            return verdict(actual.contains(expected.get_ref<const std::string&>()));
        out.message = "expected " + what + ", but contains needs a text (in a text or an object) or an array; found " +
                      std::string(actual.type_name()) + " " + show(actual);
        return out;
    }
    return out;
}

}  // namespace app
