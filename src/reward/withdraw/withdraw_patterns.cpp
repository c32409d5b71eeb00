// SPDX-License-Identifier: MIT
#include "reward/withdraw/withdraw_patterns.h"

#include <re2/re2.h>

#include <array>
#include <memory>

namespace catmerge::withdraw_patterns {

namespace {

// Checks typed wallet entries against fixed patterns and puts a DANA number into the form it is
// bound under. matches() trims the entry and runs the field's regex from a table compiled on the
// first check, and danaAccount() builds on matches() with a single retry. The table is indexed by
// the numeric value of Field, so its entries must stay in the enum's order.
constexpr std::array<std::string_view, 7> kPatterns = {
    R"(^\w+([-+.]\w+)*@\w+([-.]\w+)*\.\w+([-.]\w+)*$)",
    "^08[0-9]{7,12}$|^8[0-9]{8,13}$",
    "^08[0-9]{7,12}$",
    "^[A-Za-z ]{3,45}$",
    "^0[0-9]{9}$",
    "^[0-9]{11,20}$",
    "^234[0-9]{10}$",
};

// Compiled once; RE2 objects are immutable and safe to share.
const RE2& compiled(Field field) {
    static const auto all = [] {
        std::array<std::unique_ptr<RE2>, kPatterns.size()> out;
        RE2::Options options;
        options.set_log_errors(false);
        for (std::size_t i = 0; i < kPatterns.size(); ++i) out[i] = std::make_unique<RE2>(kPatterns[i], options);
        return out;
    }();
    return *all[static_cast<std::size_t>(field)];
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string_view patternOf(Field field) { return kPatterns[static_cast<std::size_t>(field)]; }

std::string trim(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

bool matches(Field field, std::string_view text) {
    std::string trimmed = trim(text);
    return RE2::FullMatch(trimmed, compiled(field));
}

std::optional<std::string> danaAccount(std::string_view number) {
    std::string trimmed = trim(number);
    if (matches(Field::IdrDana, trimmed)) return trimmed;
    // A number typed without its leading 0 gets one more try: "812345678" fails the "08" pattern,
    // becomes "0812345678" and passes with 8 digits after "08".
    std::string withZero = "0" + trimmed;
    if (matches(Field::IdrDana, withZero)) return withZero;
    return std::nullopt;
}

}  // namespace catmerge::withdraw_patterns
