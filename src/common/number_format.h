// SPDX-License-Identifier: MIT
// Numbers as texts for people: custom patterns and the shortest float text.
//
// A pattern is made of '0' (a digit always written) and '#' (written when
// significant) around an optional '.', as the designers write them ("0",
// "0.##", "#0.00"). A number is first turned into its shortest decimal text
// (0.1f reads 0.1, not 0.100000001) and then rounded half away from zero to
// the pattern's decimals; '.' is the decimal mark, and there are no group
// separators. Not-a-number and the infinities are written "NaN", "Infinity"
// and "-Infinity" whatever the pattern.
#pragma once

#include <string>
#include <string_view>

namespace catmerge {

std::string formatNumber(double value, std::string_view pattern);
std::string formatNumber(float value, std::string_view pattern);

// Shortest decimal text that reads back as the same float ("3" for 3.0f, "0.1"
// for 0.1f); the exponent form ("1E-05", "1E+20") below 1E-04 and from 15
// integer digits on.
std::string floatText(float value);

}  // namespace catmerge
