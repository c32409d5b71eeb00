// SPDX-License-Identifier: MIT
#include "reward/core/double_extensions.h"

#include <cmath>
#include <string_view>

#include "reward/core/frame_const.h"
#include "reward/core/number_text.h"

namespace catmerge {

namespace {

// Cutting and rounding work on the decimal digits of the shortest text that
// reads back as the value, never on the binary value: 0.29 is cut to two
// decimals as "0.29", where floor(0.29 * 100) / 100 would give 0.28.
struct Digits {
    // Kept apart from the digits, so cutting and rounding work on the magnitude and treat both
    // signs alike.
    bool negative = false;
    std::string whole;
    std::string frac;
};

Digits digitsOf(double value) {
    Digits d;
    // Negative zero counts as plain zero.
    d.negative = std::signbit(value) && value != 0;
    std::string text = number_text::plain(std::fabs(value));
    // "0.29" splits into whole "0" and frac "29"; text without a point goes entirely into whole.
    auto dot = text.find('.');
    d.whole = text.substr(0, dot);
    if (dot != std::string::npos) d.frac = text.substr(dot + 1);
    return d;
}

void cut(Digits& d, std::size_t decimals) {
    if (d.frac.size() > decimals) d.frac.resize(decimals);
}

// Rounds half away from zero. For 9.996 and two decimals the dropped digit is 6, so "999" is
// counted up to "000", a "1" is put in front, and "1000" splits into "10" and "00", which write()
// turns into "10".
void round(Digits& d, std::size_t decimals) {
    if (d.frac.size() <= decimals) return;
    bool up = d.frac[decimals] >= '5';
    d.frac.resize(decimals);
    if (!up) return;
    // Joined into one string so that a carry can pass from the decimals into the whole part.
    std::string all = d.whole + d.frac;
    int i = static_cast<int>(all.size()) - 1;
    for (; i >= 0; --i) {
        char& c = all[static_cast<std::size_t>(i)];
        if (c == '9') {
            c = '0';
        } else {
            ++c;
            break;
        }
    }
    // Reached only when every digit was a 9.
    if (i < 0) all.insert(all.begin(), '1');
    d.whole = all.substr(0, all.size() - decimals);
    d.frac = all.substr(all.size() - decimals);
}

// The custom formats "0.##" / "#.##": no trailing zeros, no point without decimals.
std::string write(Digits d) {
    while (!d.frac.empty() && d.frac.back() == '0') d.frac.pop_back();
    std::string out = d.whole.empty() ? "0" : d.whole;
    if (!d.frac.empty()) out += "." + d.frac;
    // A small negative amount rounded to nothing is written "0", not "-0".
    if (d.negative && out != "0") out.insert(out.begin(), '-');
    return out;
}

std::string truncated(double value, std::size_t decimals) {
    Digits d = digitsOf(value);
    cut(d, decimals);
    return write(d);
}

std::string rounded(double value, std::size_t decimals) {
    Digits d = digitsOf(value);
    round(d, decimals);
    return write(d);
}

// "N0": whole number with "," between groups of thousands.
std::string grouped(double value) {
    Digits d = digitsOf(value);
    std::string out;
    int n = 0;
    for (auto it = d.whole.rbegin(); it != d.whole.rend(); ++it) {
        // Counts from the right, so a comma is put in only when another digit follows: 15000 gives
        // "15,000" and 999 stays "999".
        if (n > 0 && n % 3 == 0) out.insert(out.begin(), ',');
        out.insert(out.begin(), *it);
        ++n;
    }
    if (out.empty()) out = "0";
    if (d.negative && out != "0") out.insert(out.begin(), '-');
    return out;
}

}  // namespace

std::string DoubleExtensions::ToCurrencyString(double amount, bool isAdjust) {
    if (isAdjust && FrameConst::loginInfo && FrameConst::loginInfo->accountDto.currency == "IDR")
        return ToIDRString(amount);
    // Has to come first: NaN fails every comparison below and would fall through to the last
    // return.
    if (std::isnan(amount)) return "0";
    // Takes zero and all negative amounts too. Tiny values are rounded to six decimals, as three
    // would show them as 0: 0.0004567 gives "0.000457".
    if (amount < 0.001) return rounded(amount, 6);
    if (amount < 0.01) return truncated(amount, 3);
    if (amount < 1000) return truncated(amount, 2);
    struct Band {
        double limit;
        double unit;
        const char* suffix;
    };
    static constexpr Band kBands[] = {
        {1e6, 1e3, "K"}, {1e9, 1e6, "M"}, {1e12, 1e9, "B"}, {1e15, 1e12, "T"}, {1e18, 1e15, "q"},
    };
    // The first limit above the amount decides. Cutting keeps the text within its band: 999999
    // gives "999.99K", where rounding would give "1000K". Suffix case matters: 2e15 is "2q", 2e18
    // is "2Q".
    for (const Band& b : kBands)
        if (amount < b.limit) return truncated(amount / b.unit, 2) + b.suffix;
    if (std::isinf(amount)) return "0";
    return rounded(amount / 1e18, 2) + "Q";
}

std::string DoubleExtensions::ToIDRString(double amount) {
    if (std::isnan(amount)) return "0";
    if (amount < 1) return rounded(amount, 6);
    // Decimals are dropped from 1 upwards: 15000.75 gives "15,000".
    if (amount < 1e6) return grouped(std::trunc(amount));
    if (amount < 1e9) return truncated(amount / 1e6, 2) + "juta";
    if (std::isinf(amount)) return "0";
    return truncated(amount / 1e9, 2) + "milyar";
}

}  // namespace catmerge
