// SPDX-License-Identifier: MIT
#include "reward/core/double_extensions.h"

#include <memory>

#include "core_fixture.h"

namespace rewardtest {
namespace {

using catmerge::DoubleExtensions;

struct Case {
    double amount;
    const char* text;
};

TEST(ToCurrencyString, EveryBand) {
    const Case cases[] = {
        // below 0.001 (negatives too): up to six decimals, rounded
        {0, "0"},
        {0.0001234, "0.000123"},
        {0.00000049, "0"},
        {-0.0056, "-0.0056"},
        {-1234.5, "-1234.5"},
        // below 0.01: cut to three decimals
        {0.001, "0.001"},
        {0.0056, "0.005"},
        {0.0099999, "0.009"},
        // below 1000: cut to two decimals, no trailing zeros
        {0.01, "0.01"},
        {0.29, "0.29"},  // cut on the decimal digits, not on 0.28999...
        {1, "1"},
        {12.5, "12.5"},
        {999.999, "999.99"},
        // thousands and up: cut to two decimals with a suffix
        {1000, "1K"},
        {1234, "1.23K"},
        {2000, "2K"},
        {999999, "999.99K"},
        {1.5e6, "1.5M"},
        {123456789, "123.45M"},
        {1e9, "1B"},
        {4.567891e12, "4.56T"},
        {1e15, "1q"},
        {9.99999e17, "999.99q"},
        // 1e18 and more: rounded, not cut
        {1e18, "1Q"},
        {1.236e18, "1.24Q"},
    };
    for (const auto& c : cases) EXPECT_EQ(DoubleExtensions::ToCurrencyString(c.amount, false), c.text) << c.amount;
}

TEST(ToIDRString, EveryBand) {
    const Case cases[] = {
        {0.5, "0.5"},     {0.1234567, "0.123457"}, {1, "1"},
        {999.9, "999"},   {15000, "15,000"},       {999999.99, "999,999"},
        {1e6, "1juta"},   {2.5e6, "2.5juta"},      {123456789, "123.45juta"},
        {1e9, "1milyar"}, {1.239e9, "1.23milyar"}, {2.5e12, "2500milyar"},
    };
    for (const auto& c : cases) EXPECT_EQ(DoubleExtensions::ToIDRString(c.amount), c.text) << c.amount;
}

class AdjustedCurrency : public RewardCoreTest {};

TEST_F(AdjustedCurrency, TheIdrFormFollowsThePlayersCurrency) {
    EXPECT_EQ(DoubleExtensions::ToCurrencyString(1.5e6, true), "1.5M");  // no login yet
    catmerge::FrameConst::loginInfo = std::make_shared<catmerge::LoginInfo>();
    catmerge::FrameConst::loginInfo->accountDto.currency = "IDR";
    EXPECT_EQ(DoubleExtensions::ToCurrencyString(1.5e6, true), "1.5juta");
    EXPECT_EQ(DoubleExtensions::ToCurrencyString(1.5e6, false), "1.5M");
    catmerge::FrameConst::loginInfo->accountDto.currency = "BRL";
    EXPECT_EQ(DoubleExtensions::ToCurrencyString(1.5e6, true), "1.5M");
}

}  // namespace
}  // namespace rewardtest
