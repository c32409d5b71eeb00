// SPDX-License-Identifier: MIT
#include "backend/amount.h"

#include <charconv>
#include <limits>

namespace backend {
namespace {

constexpr int kScaleDigits = 4;
// More digits than any representable amount can carry; longer texts are refused
// before any arithmetic, so hostile input costs nothing.
constexpr std::size_t kMaxTextLength = 64;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

Error badAmount(std::string_view text, std::string_view why) {
    std::string shown(text.substr(0, 40));
    return fail(codes::kBadRequest, "bad amount \"" + shown + "\": " + std::string(why));
}

}  // namespace

Result<std::int64_t> parseAmount(std::string_view text) {
    const std::string_view original = text;
    if (text.empty()) return badAmount(original, "empty");
    if (text.size() > kMaxTextLength) return badAmount(original, "too long");
    if (text.front() == '+') return badAmount(original, "a plus sign is not accepted");

    const bool negative = text.front() == '-';
    if (negative) text.remove_prefix(1);

    // Digits of the mantissa without the separator, and how many stand before it.
    std::string digits;
    long pointPos = -1;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (isDigit(c)) {
            digits.push_back(c);
        } else if ((c == '.' || c == ',') && pointPos < 0) {
            pointPos = static_cast<long>(digits.size());
        } else {
            break;
        }
    }
    if (digits.empty()) return badAmount(original, "no digits");
    if (pointPos < 0) pointPos = static_cast<long>(digits.size());

    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E') return badAmount(original, "not a decimal number");
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            expNegative = text[i] == '-';
            ++i;
        }
        if (i >= text.size()) return badAmount(original, "exponent without digits");
        long exponent = 0;
        for (; i < text.size(); ++i) {
            if (!isDigit(text[i])) return badAmount(original, "not a decimal number");
            exponent = exponent * 10 + (text[i] - '0');
            if (exponent > 100) return badAmount(original, "out of range");
        }
        pointPos += expNegative ? -exponent : exponent;
    }

    // Drop leading zeros (each one moves the separator left) and trailing ones.
    std::size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0') ++lead;
    digits.erase(0, lead);
    pointPos -= static_cast<long>(lead);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (digits.empty()) {
        if (negative) return badAmount(original, "negative zero");
        return std::int64_t{0};
    }

    // The units are the digits left of the separator moved kScaleDigits places right;
    // a digit beyond them is a fraction of a unit, which no balance can hold.
    const long unitDigits = pointPos + kScaleDigits;
    if (unitDigits < static_cast<long>(digits.size())) {
        return badAmount(original, "more than " + std::to_string(kScaleDigits) + " decimals");
    }
    if (unitDigits > 19) return badAmount(original, "out of range");
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t units = 0;
    for (long d = 0; d < unitDigits; ++d) {
        int digit = d < static_cast<long>(digits.size()) ? digits[static_cast<std::size_t>(d)] - '0' : 0;
        if (units > (kMax - digit) / 10) return badAmount(original, "out of range");
        units = units * 10 + digit;
    }
    return negative ? -units : units;
}

Result<std::int64_t> amountFromJson(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            auto u = value.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() / kAmountScale)) {
                return fail(codes::kBadRequest, "bad amount: out of range");
            }
            return static_cast<std::int64_t>(u) * kAmountScale;
        }
        auto v = value.get<std::int64_t>();
        constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / kAmountScale;
        if (v > kLimit || v < -kLimit) return fail(codes::kBadRequest, "bad amount: out of range");
        return v * kAmountScale;
    }
    if (value.is_number_float()) {
        // The shortest text that reads back as the same double: what the sender wrote
        // for any amount with up to 15 significant digits.
        return parseAmount(nlohmann::json(value.get<double>()).dump());
    }
    if (value.is_string()) return parseAmount(value.get_ref<const std::string&>());
    return fail(codes::kBadRequest, "bad amount: not a number or decimal text");
}

std::string formatAmount(std::int64_t units) {
    const bool negative = units < 0;
    // Work in unsigned so that the most negative value has a magnitude.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    std::string out = std::to_string(magnitude / kAmountScale);
    std::uint64_t frac = magnitude % kAmountScale;
    if (frac != 0) {
        std::string f = std::to_string(frac);
        f.insert(0, kScaleDigits - f.size(), '0');
        while (!f.empty() && f.back() == '0') f.pop_back();
        out += '.';
        out += f;
    }
    if (negative) out.insert(0, "-");
    return out;
}

nlohmann::ordered_json amountJson(std::int64_t units) {
    if (units % kAmountScale == 0) return units / kAmountScale;
    const std::string text = formatAmount(units);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

bool addAmounts(std::int64_t a, std::int64_t b, std::int64_t& sum) { return !__builtin_add_overflow(a, b, &sum); }

}  // namespace backend
