// SPDX-License-Identifier: MIT
#include "common/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace catmerge {

namespace {

// A finite number as decimal digits (no leading zeros, at least one digit) and
// the power of ten of the first digit: value = 0.d1d2d3... * 10^(point).
struct Digits {
    bool negative = false;
    std::string digits;  // "0" for zero
    // Can be zero or negative: 12.5 is "125" with point 2, and 0.05 is "5" with point -1.
    int point = 1;       // digits before the decimal point
};

// A template so that a float is shortened as a float; widened to double first, 0.1f would bring in
// the digits of 0.10000000149. The value must be finite, since the parsing below relies on an
// exponent being present.
template <class F>
Digits shortestDigits(F value) {
    Digits d;
    char buf[64];
    // Without a precision, to_chars writes the fewest digits that read back as the same value.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string s(buf, res.ptr);
    if (!s.empty() && s[0] == '-') {
        d.negative = true;
        s.erase(0, 1);
    }
    auto e = s.find('e');
    std::string mant = s.substr(0, e);
    // For 12.5 the text is "1.25e+01": atoi reads +01 as 1, and point becomes 2 because one digit
    // stands before the mark in scientific form.
    int exp = std::atoi(s.c_str() + e + 1);
    std::string digits;
    for (char c : mant)
        if (c != '.') digits.push_back(c);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    d.digits = digits;
    d.point = exp + 1;
    // Negative zero loses its sign here.
    if (digits == "0") {
        d.point = 1;
        d.negative = false;
    }
    return d;
}

struct Pattern {
    int minInt = 0;
    int minFrac = 0;
    int maxFrac = 0;
};

// Before the dot only '0' counts, and '#' has no effect; after it both raise the maximum but only
// '0' raises the minimum. So "#0.00" gives 1, 2, 2 and "0.##" gives 1, 0, 2.
Pattern parsePattern(std::string_view pattern) {
    Pattern p;
    auto dot = pattern.find('.');
    std::string_view intPart = pattern.substr(0, dot);
    for (char c : intPart)
        if (c == '0') ++p.minInt;
    if (dot != std::string_view::npos) {
        for (char c : pattern.substr(dot + 1)) {
            if (c == '0') {
                ++p.minFrac;
                ++p.maxFrac;
            } else if (c == '#') {
                ++p.maxFrac;
            }
        }
    }
    return p;
}

// Writes decimal digits with a pattern; rounding is half away from zero.
std::string applyPattern(Digits d, const Pattern& p) {
    // Integer and fraction digits as plain strings.
    std::string intDigits;
    std::string fracDigits;
    if (d.point > 0) {
        // All digits lie before the mark, and zeros fill the gap: "15" with point 4 becomes 1500.
        if (static_cast<int>(d.digits.size()) <= d.point) {
            intDigits = d.digits + std::string(static_cast<std::size_t>(d.point) - d.digits.size(), '0');
        } else {
            intDigits = d.digits.substr(0, static_cast<std::size_t>(d.point));
            fracDigits = d.digits.substr(static_cast<std::size_t>(d.point));
        }
    } else {
        // Restores the zeros after the mark: 0.05 (point -1) gives the fraction "05" and no
        // integer digits.
        fracDigits = std::string(static_cast<std::size_t>(-d.point), '0') + d.digits;
    }
    // Round to maxFrac decimals.
    if (static_cast<int>(fracDigits.size()) > p.maxFrac) {
        // The first dropped digit alone decides; the sign is kept apart, so rounding up always
        // moves away from zero.
        bool up = fracDigits[static_cast<std::size_t>(p.maxFrac)] >= '5';
        fracDigits.resize(static_cast<std::size_t>(p.maxFrac));
        if (up) {
            // Joined so that a carry can cross the decimal mark. 9.99 with one decimal is cut to
            // "99", the carry turns it into "00", a leading 1 makes "100", and the split gives
            // "10" and "0". With 0.5 and no decimals the joined text is empty, and the inserted 1
            // is the whole result.
            std::string all = intDigits + fracDigits;
            int i = static_cast<int>(all.size()) - 1;
            while (i >= 0 && all[static_cast<std::size_t>(i)] == '9') {
                all[static_cast<std::size_t>(i)] = '0';
                --i;
            }
            if (i >= 0) {
                all[static_cast<std::size_t>(i)] += 1;
            } else {
                all.insert(all.begin(), '1');
            }
            std::size_t intLen = all.size() - fracDigits.size();
            intDigits = all.substr(0, intLen);
            fracDigits = all.substr(intLen);
        }
    }
    while (static_cast<int>(fracDigits.size()) > p.minFrac && !fracDigits.empty() && fracDigits.back() == '0')
        fracDigits.pop_back();
    if (static_cast<int>(fracDigits.size()) < p.minFrac)
        fracDigits.append(static_cast<std::size_t>(p.minFrac) - fracDigits.size(), '0');
    // Leading zeros are stripped first so that minInt alone decides how many appear: 0.5 reads
    // "0.5" with "0.#" but ".5" with "#.#".
    std::size_t nz = intDigits.find_first_not_of('0');
    intDigits = nz == std::string::npos ? std::string() : intDigits.substr(nz);
    if (static_cast<int>(intDigits.size()) < p.minInt)
        intDigits.insert(0, static_cast<std::size_t>(p.minInt) - intDigits.size(), '0');
    // Tested after rounding, so -0.001 with "0.00" reads "0.00" without a minus sign.
    bool allZero =
        intDigits.find_first_not_of('0') == std::string::npos && fracDigits.find_first_not_of('0') == std::string::npos;
    std::string out;
    if (d.negative && !allZero) out.push_back('-');
    out += intDigits;
    if (!fracDigits.empty()) {
        out.push_back('.');
        out += fracDigits;
    }
    // A pattern without any '0' leaves nothing of a zero value; it still reads "0".
    if (out.empty() || out == "-") out = "0";
    return out;
}

std::string nonFinite(double value) { return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity"); }

}  // namespace

std::string formatNumber(double value, std::string_view pattern) {
    if (!std::isfinite(value)) return nonFinite(value);
    return applyPattern(shortestDigits(value), parsePattern(pattern));
}

std::string formatNumber(float value, std::string_view pattern) {
    if (!std::isfinite(value)) return nonFinite(value);
    return applyPattern(shortestDigits(value), parsePattern(pattern));
}

std::string floatText(float value) {
    if (!std::isfinite(value)) return nonFinite(value);
    Digits d = shortestDigits(value);
    int exp10 = d.point - 1;
    // Fixed notation from 1E-04 up to 15 integer digits, as the general numeric format.
    if (d.digits == "0" || (exp10 > -5 && exp10 < 15)) {
        Pattern p;
        p.minInt = 1;
        // More decimals than this branch can produce, so applyPattern never rounds here: a float's
        // shortest text has at most 9 digits, behind at most 3 zeros.
        p.maxFrac = 64;
        return applyPattern(d, p);
    }
    std::string out = d.negative ? "-" : "";
    out += d.digits.substr(0, 1);
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    std::string e = std::to_string(exp10 < 0 ? -exp10 : exp10);
    // The exponent has at least two digits, as in "1E-05".
    if (e.size() < 2) e.insert(0, "0");
    out += exp10 < 0 ? "E-" : "E+";
    out += e;
    return out;
}

}  // namespace catmerge
