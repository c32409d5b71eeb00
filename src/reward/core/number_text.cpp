// SPDX-License-Identifier: MIT
#include "reward/core/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace catmerge::number_text {

// Turns numbers into text with std::to_chars and std::to_string. fixed2 works on the digits that
// plain gives for the magnitude, rounds them as characters and puts the sign back last.
std::string fixed2(double value) {
    if (!std::isfinite(value)) return "0.00";
    // Round on the decimal digits of the shortest round-trip text, not on the
    // binary value: 1.005 is written "1.005" and must give "1.01", as a person
    // reading the number would round it.
    std::string digits = plain(std::fabs(value));
    auto dot = digits.find('.');
    std::string whole = dot == std::string::npos ? digits : digits.substr(0, dot);
    std::string frac = dot == std::string::npos ? std::string() : digits.substr(dot + 1);
    // The third decimal alone decides and has to be read before the resize cuts it off: 1.005 has
    // the decimals "005", so it rounds up.
    bool roundUp = frac.size() > 2 && frac[2] >= '5';
    // Pads as well as cuts: "5" becomes "50", and no decimals become "00".
    frac.resize(2, '0');
    std::string all = whole + frac;
    if (roundUp) {
        int i = static_cast<int>(all.size()) - 1;
        while (i >= 0) {
            if (all[static_cast<std::size_t>(i)] == '9') {
                all[static_cast<std::size_t>(i)] = '0';
                --i;
            } else {
                ++all[static_cast<std::size_t>(i)];
                break;
            }
        }
        // The carry ran through every digit: 9.995 gives "999", then "000", then "1000", which is
        // written "10.00".
        if (i < 0) all.insert(all.begin(), '1');
    }
    std::string out = all.substr(0, all.size() - 2) + "." + all.substr(all.size() - 2);
    // A value that rounds to nothing gets no minus sign: -0.001 gives "0.00".
    bool zero = out.find_first_not_of("0.") == std::string::npos;
    if (value < 0 && !zero) out.insert(out.begin(), '-');
    return out;
}

std::string plain(double value) {
    if (!std::isfinite(value)) return "0";
    // Also catches negative zero, which would otherwise be written "-0".
    if (value == 0) return "0";
    // Fixed notation can be long: 5e-324 takes 326 characters.
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

std::string integer(std::int64_t value) { return std::to_string(value); }

}  // namespace catmerge::number_text
