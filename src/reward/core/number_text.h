// SPDX-License-Identifier: MIT
// Numbers written as text for machines: analytics parameters and the amounts
// of coin calls.
//
// These texts are read by other programs (the analytics pipeline, the coin
// service), so they never follow the device's culture: the decimal separator
// is always ".", there are no group separators and no exponent. A reader on a
// decimal-comma device therefore sees exactly what one on any other device
// sees.
#pragma once

#include <cstdint>
#include <string>

namespace catmerge::number_text {

// Exactly two decimals, rounded half away from zero: 1.5 -> "1.50",
// 1234.567 -> "1234.57". Not-a-number and infinities give "0.00".
std::string fixed2(double value);

// The shortest text that reads back as the same double, in plain decimal
// notation: 2.5 -> "2.5", 1e6 -> "1000000", 0.0001 -> "0.0001". Not-a-number
// and infinities give "0".
std::string plain(double value);

std::string integer(std::int64_t value);

}  // namespace catmerge::number_text
