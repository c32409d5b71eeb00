// SPDX-License-Identifier: MIT
#include "common/text_patterns.h"

#include <re2/re2.h>

namespace catmerge::text_patterns {

namespace {

// FullMatch succeeds only if the pattern covers the entire text, so a valid entry followed by
// extra characters fails. Passing the size means the view need not end in a null.
bool matchesWhole(std::string_view text, const RE2& re) {
    return RE2::FullMatch(re2::StringPiece(text.data(), text.size()), re);
}

// A fixed ASCII set keeps the answer independent of the locale, and bytes of multi-byte UTF-8
// characters never count as blank.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// Only the view shrinks until the final copy; text made up entirely of blanks ends as an empty
// string.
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

std::string formatPlaces(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern[i] == '{') {
            const std::size_t close = pattern.find('}', i + 1);
            // Accepts one to three characters between the braces, so "{}" stays as written and the
            // index cannot exceed 999 or overflow.
            if (close != std::string_view::npos && close > i + 1 && close - i <= 4) {
                std::size_t index = 0;
                bool digits = true;
                for (std::size_t k = i + 1; k < close; ++k) {
                    if (pattern[k] < '0' || pattern[k] > '9')
                        digits = false;
                    else
                        index = index * 10 + static_cast<std::size_t>(pattern[k] - '0');
                }
                if (digits && index < args.size()) {
                    out += *(args.begin() + index);
                    // Resumes after the closing brace without rescanning the inserted argument, so
                    // an argument that itself contains "{0}" appears literally.
                    i = close + 1;
                    continue;
                }
            }
        }
        // Copies one character only, so a place nested in a failed one is still found: "{x{0}"
        // keeps "{x" and then fills "{0}".
        out += pattern[i++];
    }
    return out;
}

}  // namespace catmerge::text_patterns
