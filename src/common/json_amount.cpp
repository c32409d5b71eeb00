// SPDX-License-Identifier: MIT
#include "common/json_amount.h"

#include <charconv>
#include <cmath>
#include <string>

namespace catmerge {

// Reads a JSON number, or a text that is a number from end to end, as a finite double, and gives
// nothing for other input; amountOf adds the lookup by member name.
std::optional<double> amountValue(const nlohmann::ordered_json& value) {
    if (value.is_number()) {
        const double v = value.get<double>();
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }
    if (!value.is_string()) return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end check refuses "1.5x", whose prefix parses; the finite check refuses "inf", which
    // from_chars accepts.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<double> amountOf(const nlohmann::ordered_json& data, const char* name) {
    if (!data.is_object()) return std::nullopt;
    auto it = data.find(name);
    if (it == data.end()) return std::nullopt;
    return amountValue(*it);
}

}  // namespace catmerge
