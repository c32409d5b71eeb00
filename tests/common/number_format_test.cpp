// SPDX-License-Identifier: MIT
#include "common/number_format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace catmerge {
namespace {

// Pins number text to exact strings: formatNumber rounds by a pattern, starting from the shortest
// decimal, so 1.005 gives 1.01 although its binary value lies just below, while floatText picks
// the shortest text that reads back as the same float.
TEST(NumberFormat, PatternsRoundHalfAwayFromZeroFromTheShortestDecimal) {
    struct Case {
        double num;
        const char* pattern;
        // A # drops a needless zero, even before the point, where 0 keeps it. A negative number
        // that rounds to zero loses its sign.
        const char* text;
    } cases[] = {{12.5, "0.##", "12.5"},    {0.1f, "0.##", "0.1"},    {2.345, "0.##", "2.35"},
                 {-2.345, "0.##", "-2.35"}, {1.005, "#0.00", "1.01"}, {0.25, "#.##", ".25"},
                 {0.5, "0", "1"},           {-0.001, "0.##", "0"},    {999.999, "0.##", "1000"},
                 {7, "000", "007"},         {NAN, "0.##", "NaN"},     {-INFINITY, "0", "-Infinity"}};
    for (const auto& c : cases) EXPECT_EQ(formatNumber(c.num, c.pattern), c.text) << c.num << " " << c.pattern;
    // A float is read as the decimal it was written as, not as its binary value.
    EXPECT_EQ(formatNumber(0.1f, "0.00000000000"), "0.10000000000");
}

TEST(NumberFormat, FloatTextIsTheShortestTextThatReadsBack) {
    // 0.0001 stays plain, while 0.00001 switches to an exponent.
    struct Text {
        float num;
        const char* text;
    } texts[] = {{3.0f, "3"},         {0.1f, "0.1"},    {-2.5f, "-2.5"},        {0.0001f, "0.0001"},
                 {0.00001f, "1E-05"}, {1e20f, "1E+20"}, {123456.7f, "123456.7"}};
    for (const auto& t : texts) EXPECT_EQ(floatText(t.num), t.text) << t.num;
}

}  // namespace
}  // namespace catmerge
