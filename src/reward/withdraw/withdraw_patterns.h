// SPDX-License-Identifier: MIT
// What a wallet form accepts as a payout account, a payee name or an e-mail.
//
// Every check takes the text as the player typed it, trims white space at both
// ends, and matches the whole trimmed text. The patterns run on RE2, whose time
// is linear in the text's length: a long or hostile entry cannot make a check
// run away, as a backtracking matcher could on the e-mail pattern's nested
// repetitions. The back end checks the same patterns on its side.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace catmerge::withdraw_patterns {

enum class Field {
    Email,           // the e-mail page and PagBank
    IdrAccount,      // DANA and OVO phone numbers: "08" + 7..12 digits or "8" + 8..13
    IdrDana,         // how a DANA number is bound: "08" + 7..12 digits
    PayeeName,       // DANA and OVO payee names: 3..45 letters and spaces
    TrueMoney,       // "0" + 9 digits
    YooMoney,        // 11..20 digits
    CarrierBilling,  // "234" + 10 digits
};

// The pattern's text, anchors included.
std::string_view patternOf(Field field);

// White space (ASCII blanks, tabs, line breaks) cut from both ends.
std::string trim(std::string_view text);

// Whether the trimmed text matches the field's pattern.
bool matches(Field field, std::string_view text);

// How a DANA account is bound: the trimmed number when it already reads
// "08...", else "0" + the number, provided that result is a DANA number;
// nothing when it is not (a longer "8..." number gets no 0 that would make it
// too long).
std::optional<std::string> danaAccount(std::string_view number);

}  // namespace catmerge::withdraw_patterns
