// SPDX-License-Identifier: MIT
// Amounts in replies: the back end sends a money or coin amount as a JSON
// number or as a number in text form ("1.5"). Both are read the same way on
// every device: the text is read without the device's culture ("." is the
// decimal mark, no group separators, no blanks), and must be a finite number
// as a whole. Any other text, a boolean or an object is no amount at all,
// which the caller treats as a failed reply rather than as 0.
#pragma once

#include <optional>

#include <nlohmann/json.hpp>

namespace catmerge {

std::optional<double> amountValue(const nlohmann::ordered_json& value);
// The member `name` of `data` read as an amount; nothing when it is missing or not one.
std::optional<double> amountOf(const nlohmann::ordered_json& data, const char* name);

}  // namespace catmerge
