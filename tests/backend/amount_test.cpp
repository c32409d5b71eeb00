// SPDX-License-Identifier: MIT
#include "backend/amount.h"

#include <gtest/gtest.h>

#include <limits>

namespace backend {
namespace {

// Checks the conversion between decimal amounts and whole int64 units of one ten-thousandth.
// Parsing accepts the different spellings of a number but refuses whatever would need rounding,
// and formatting gives the shortest text that reads back to the same units. The JSON forms and the
// overflow check are tested on top of that.
TEST(ParseAmount, ReadsTheFormsClientsWrite) {
    struct Case {
        const char* text;
        std::int64_t units;
    };
    // Units are the amount times 10000, so 2.5 becomes 25000. A comma also serves as the decimal
    // point, and an exponent shifts it: 12345e-4 is 1.2345, or 12345 units. 1E+14 gives 10^18
    // units, which still fits.
    const Case cases[] = {
        {"0", 0},
        {"3", 30000},
        {"2.5", 25000},
        {"2,5", 25000},
        {"-0.25", -2500},
        {".5", 5000},
        {"5.", 50000},
        {"0.0001", 1},
        {"0.000100", 1},  // zeros below the last kept decimal change nothing
        {"0.00", 0},
        {"1E+14", 1000000000000000000LL},
        {"1.5e-3", 15},
        {"1e-4", 1},
        {"12345e-4", 12345},
        {"000123.4500", 1234500},
        {"922337203685477.5807", std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& c : cases) {
        auto r = parseAmount(c.text);
        ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().message;
        EXPECT_EQ(*r, c.units) << c.text;
    }
}

TEST(ParseAmount, RefusesWhatIsNotAnAmount) {
    // 922337203685477.5808 is one unit above the int64 maximum, and 1e16 would need 10^20 units.
    // 1.23456e-1 looks short but is 0.123456, with six decimals where four are kept.
    for (const char* text : {"", " ", "abc", "1.2.3", "1,2.3", "--1", "1e", "1e+", "0x10", "1 2", "NaN", "inf",
                             "922337203685477.5808", "1e16", "1e999", "99999999999999999999999",
                             // Blanks, a plus sign, a negative zero, and digits a balance cannot hold:
                             // each once rounded or trimmed into an amount nobody asked for.
                             " 7", "7 ", "\t7", "+1", "-0", "-0.000", "-0e5", "-.0", "0.00001", "0.00005", "0.000049",
                             "0.30000000000000004", "1.23456e-1", "1e-5"}) {
        auto r = parseAmount(text);
        EXPECT_FALSE(r.ok()) << text;
        // error() may be read only from a failed result, so an amount accepted by mistake fails
        // the line above and skips these checks.
        if (!r.ok()) {
            EXPECT_EQ(r.error().code, codes::kBadRequest);
            EXPECT_NE(r.error().message.find("bad amount"), std::string::npos) << r.error().message;
        }
    }
    // Too many decimals get a message of their own, so the sender learns why a well-formed number
    // was refused.
    EXPECT_NE(parseAmount("0.00001").error().message.find("more than 4 decimals"), std::string::npos);
    EXPECT_FALSE(parseAmount(std::string(65, '1')).ok());
}

TEST(AmountFromJson, TakesNumbersAndDecimalTexts) {
    EXPECT_EQ(*amountFromJson(nlohmann::json(2.5)), 25000);
    // A double cannot hold 0.1 exactly, yet it has to count as exactly 1000 units and not as a
    // number with too many decimals.
    EXPECT_EQ(*amountFromJson(nlohmann::json(0.1)), 1000);
    EXPECT_EQ(*amountFromJson(nlohmann::json(12)), 120000);
    EXPECT_EQ(*amountFromJson(nlohmann::json("900000000000.1234")), 9000000000001234LL);
    EXPECT_FALSE(amountFromJson(nlohmann::json(0.00001)).ok());
    // Negative zero is refused as a number just as it is as text.
    EXPECT_FALSE(amountFromJson(nlohmann::json(-0.0)).ok());
    EXPECT_FALSE(amountFromJson(nlohmann::json(true)).ok());
    EXPECT_FALSE(amountFromJson(nlohmann::json::array()).ok());
    // An unsigned value above the int64 range must be refused and not wrap round to a negative
    // amount.
    EXPECT_FALSE(amountFromJson(nlohmann::json(std::numeric_limits<std::uint64_t>::max())).ok());
}

TEST(FormatAmount, WritesTheShortestExactText) {
    EXPECT_EQ(formatAmount(0), "0");
    EXPECT_EQ(formatAmount(30000), "3");
    EXPECT_EQ(formatAmount(25000), "2.5");
    EXPECT_EQ(formatAmount(1), "0.0001");
    EXPECT_EQ(formatAmount(-2500), "-0.25");
    EXPECT_EQ(formatAmount(std::numeric_limits<std::int64_t>::max()), "922337203685477.5807");
    // The minimum has no positive counterpart in int64, so formatting cannot simply flip the sign
    // and print the rest.
    EXPECT_EQ(formatAmount(std::numeric_limits<std::int64_t>::min()), "-922337203685477.5808");
    // Round trip through text for the smallest unit, for 12345.6789 and for a value of 17 digits.
    for (std::int64_t units : {std::int64_t{1}, std::int64_t{123456789}, std::int64_t{18000000000002468}}) {
        EXPECT_EQ(*parseAmount(formatAmount(units)), units);
    }
}

TEST(AmountJson, IsExactForWholeAmountsOfAnySize) {
    // Near the top of the range: the reply must not round through a double.
    const std::int64_t whole = 900719925474099LL * kAmountScale;
    // Whole amounts are written as JSON integers, so no digit depends on the precision of a
    // double. The value is close to 9.007 x 10^18 units, just inside int64.
    EXPECT_TRUE(amountJson(whole).is_number_integer());
    EXPECT_EQ(amountJson(whole).get<std::int64_t>(), whole / kAmountScale);
    // Amounts with a fraction still print as short decimals, without a tail of binary rounding
    // digits.
    EXPECT_EQ(amountJson(25000).dump(), "2.5");
    EXPECT_EQ(amountJson(1).dump(), "0.0001");
}

TEST(AddAmounts, DetectsOverflow) {
    std::int64_t sum = 0;
    EXPECT_TRUE(addAmounts(1, 2, sum));
    EXPECT_EQ(sum, 3);
    // Signed overflow is undefined in C++, so the caller has to look at the returned flag before
    // using sum.
    EXPECT_FALSE(addAmounts(std::numeric_limits<std::int64_t>::max(), 1, sum));
}

}  // namespace
}  // namespace backend
