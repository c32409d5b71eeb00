// SPDX-License-Identifier: MIT
#include "common/text_patterns.h"

#include <re2/re2.h>

namespace catmerge::text_patterns {

namespace {

bool matchesWhole(std::string_view text, const RE2& re) {
    return RE2::FullMatch(re2::StringPiece(text.data(), text.size()), re);
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::string trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

// Each pattern is compiled once; an RE2 object is immutable after that.
bool isEmail(std::string_view text) {
    static const RE2 re{re2::StringPiece(kEmailPattern.data(), kEmailPattern.size())};
    return matchesWhole(text, re);
}

bool isGameId(std::string_view text) {
    static const RE2 re{re2::StringPiece(kGameIdPattern.data(), kGameIdPattern.size())};
    return matchesWhole(text, re);
}

}  // namespace catmerge::text_patterns
