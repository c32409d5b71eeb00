// SPDX-License-Identifier: MIT
// Checks of what a player types into a form: trimming, and the patterns an
// entry must match as a whole. The patterns are RE2 expressions, matched in
// time linear in the text, so no typed text can make a check slow.
//
// The e-mail pattern is the one every form of the game and of the reward layer
// asks for: word characters with single '-', '+' or '.' between runs, an '@',
// and a dotted domain.
//
// formatPlaces fills the numbered places of a display pattern ("{0} days
// remaining") the way the language sheets write them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace catmerge::text_patterns {

inline constexpr std::string_view kEmailPattern = R"(^\w+([-+.]\w+)*@\w+([-.]\w+)*\.\w+([-.]\w+)*$)";
// A game account ID: 1 to 32 ASCII letters and digits.
inline constexpr std::string_view kGameIdPattern = R"(^[A-Za-z0-9]{1,32}$)";

// The text without white space (ASCII blanks, tabs, line breaks) at both ends.
std::string trimmed(std::string_view text);

// `pattern` with each "{N}" replaced by args[N] ("Day {0}" with {"3"} is
// "Day 3"); a place without an argument stays as written.
std::string formatPlaces(std::string_view pattern, std::initializer_list<std::string_view> args);

bool isEmail(std::string_view text);
bool isGameId(std::string_view text);

}  // namespace catmerge::text_patterns
