// SPDX-License-Identifier: MIT
// Filling the numbered places of a page text: "{0}", "{1}", ... become the
// given values, in order. Only a place whose number has a value is filled;
// every other brace, a "{2}" without a third value or a "{name}", is shown as
// written, so a configured text never breaks the page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace catmerge {

std::string fillPlaces(std::string_view format, const std::vector<std::string>& values);

// A whole number with "," between the groups of three digits ("1,500,000").
std::string groupedInteger(double value);

}  // namespace catmerge
