// SPDX-License-Identifier: MIT
// What the withdraw endpoints accept: the business codes, the wallets a
// payout account may be bound to, and the patterns of payee details and
// e-mail addresses.
//
// The business codes are the reward layer's member names. Every wallet has a
// pattern for the payee account, and the two-field wallets of Indonesia one for
// the payee name; the single-field wallets take no name. These are the same
// patterns the game's wallet forms check (a DANA number arrives as the form
// binds it, "08..."), matched here on RE2 (linear time, whatever a client
// sends) against the whole text as sent: the server does not trim.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "backend/result.h"

namespace backend {

inline constexpr std::array<std::string_view, 10> kBusinessCodes = {
    "invitation",    "daily_task",  "new_user_envelope", "ad_rebate",       "bonus_pool",
    "newcomer_task", "daily_bonus", "old_invited",       "new_lucky_wheel", "coin_wall",
};

bool isBusinessCode(std::string_view code);

// The parts of a comma-separated list, empty parts left out ("a,,b" is a, b).
std::vector<std::string> splitCodes(std::string_view text);

// The wallet a card payout is applied for; never bound.
inline constexpr std::string_view kCardWallet = "CreditCard";

// A wallet paid to the account's e-mail address (a prize page names it; the
// e-mail page applies with it): like the empty wallet, it needs the e-mail.
inline constexpr std::string_view kPaypalWallet = "Paypal";
inline bool isEmailWallet(std::string_view wallet) { return wallet == kPaypalWallet; }

// A wallet accounts can be bound to.
bool isBindableWallet(std::string_view wallet);

// Checks a payee's details for `wallet` (code 400 with a message that never
// repeats them).
Status checkPayee(std::string_view wallet, std::string_view account, std::string_view name);

bool isEmail(std::string_view address);

}  // namespace backend
