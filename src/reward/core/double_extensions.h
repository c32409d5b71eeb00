// SPDX-License-Identifier: MIT
// DoubleExtensions: the one money formatter of the reward texts.
//
// Amounts are cut (toward zero) to the band's decimals and written without
// trailing zeros, with a band suffix: 0.0056 -> "0.005", 1234 -> "1.23K",
// 1.5e6 -> "1.5M". Players whose currency is IDR get the rupiah form
// (ToIDRString: "15,000", "2.5juta", "1.2milyar"). The texts use "." as the
// decimal separator and "," between groups of thousands.
#pragma once

#include <string>

namespace catmerge {

struct DoubleExtensions {
    // With isAdjust, the IDR form for a player whose currency is "IDR".
    static std::string ToCurrencyString(double amount, bool isAdjust);
    static std::string ToIDRString(double amount);
};

}  // namespace catmerge
