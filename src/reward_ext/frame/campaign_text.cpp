// SPDX-License-Identifier: MIT
#include "reward_ext/frame/campaign_text.h"

#include <cmath>
#include <cstdint>

namespace catmerge {

// Formats page texts: fillPlaces fills numbered places in one pass from left to right, and
// groupedInteger writes a rounded number with commas. Inserted values are not scanned again, so a
// value holding "{0}" appears as written.
std::string fillPlaces(std::string_view format, const std::vector<std::string>& values) {
    std::string out;
    out.reserve(format.size());
    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i] == '{') {
            std::size_t j = i + 1;
            std::size_t index = 0;
            // Takes at most four digits, which keeps index below 10000. "{12345}" stops before the
            // 5, finds no closing brace and is copied as text.
            while (j < format.size() && j - i <= 4 && format[j] >= '0' && format[j] <= '9')
                index = index * 10 + static_cast<std::size_t>(format[j++] - '0');
            if (j > i + 1 && j < format.size() && format[j] == '}' && index < values.size()) {
                out += values[index];
                i = j + 1;
                continue;
            }
        }
        out += format[i++];
    }
    return out;
}

std::string groupedInteger(double value) {
    if (!std::isfinite(value)) return "0";
    const auto whole = static_cast<std::int64_t>(std::llround(value));
    std::string digits = std::to_string(whole < 0 ? -whole : whole);
    std::string out;
    for (std::size_t k = 0; k < digits.size(); ++k) {
        // A comma goes where the digits left are a multiple of three: in 1500000 before k = 1 and
        // k = 4.
        if (k > 0 && (digits.size() - k) % 3 == 0) out += ',';
        out += digits[k];
    }
    return whole < 0 ? "-" + out : out;
}

}  // namespace catmerge
