// SPDX-License-Identifier: MIT
#include "framework/node/utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "engine/browser.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace catmerge {
namespace {

// Checks the static Utils helpers, mostly by running a table of inputs and expected results and
// streaming the input when a row fails. The random generator, the log echo and the list of opened
// addresses are reached through static calls, so a test that depends on one of them seeds or
// clears it first. The time test builds its own engine, because the helpers take no clock argument
// and read the wall clock of that engine.
class UtilsTest : public ::testing::Test {
protected:
    UtilsTest() { engine::Log::setEcho(false); }
};

TEST_F(UtilsTest, IntegerRangeIncludesBothBoundsAndRepeatsWithItsSeed) {
    Utils::SetSeed(42);
    std::set<int> seen;
    std::vector<int> first;
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(Utils::RandomRange(3, 3), 3);
        int v = Utils::RandomRange(0, 1);
        seen.insert(v);
        first.push_back(v);
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1}));

    Utils::SetSeed(42);
    std::vector<int> again;
    // The (3, 3) call stays in so that both loops make the same calls in the same order. If a
    // range with equal bounds consumes a step of the generator, dropping it would shift the
    // replayed values.
    for (int i = 0; i < 200; ++i) {
        (void)Utils::RandomRange(3, 3);
        again.push_back(Utils::RandomRange(0, 1));
    }
    EXPECT_EQ(first, again);
    // A reversed range has a defined answer instead of undefined behaviour.
    EXPECT_EQ(Utils::RandomRange(5, 2), 5);
    // The float overload is checked as half-open, 1.5 <= f < 2.5, whereas the integer one must
    // also return its upper bound.
    for (int i = 0; i < 100; ++i) {
        float f = Utils::RandomRange(1.5f, 2.5f);
        EXPECT_GE(f, 1.5f);
        EXPECT_LT(f, 2.5f);
    }
}

TEST_F(UtilsTest, FormatDateCounter) {
    // Hours take at least two digits and then grow: 360000 / 3600 = 100 hours. A negative time
    // reads as zero.
    struct Case {
        int time;
        const char* text;
    } cases[] = {{0, "00:00:00"},     {59, "00:00:59"},    {3599, "00:59:59"},    {3661, "01:01:01"},
                 {35999, "09:59:59"}, {36000, "10:00:00"}, {360000, "100:00:00"}, {-5, "00:00:00"}};
    for (const auto& c : cases) EXPECT_EQ(Utils::FormatDateCounter(c.time), c.text) << c.time;
}

TEST_F(UtilsTest, TransSeconds2mmssDropsHours) {
    // 3725 s is 1 h 2 min 5 s; the hour is discarded, which leaves 02:05.
    struct Case {
        int seconds;
        const char* text;
    } cases[] = {{0, "00:00"}, {-3, "00:00"}, {9, "00:09"}, {600, "10:00"}, {3725, "02:05"}, {3599, "59:59"}};
    for (const auto& c : cases) EXPECT_EQ(Utils::TransSeconds2mmss(c.seconds), c.text) << c.seconds;
}

TEST_F(UtilsTest, FormatCatCoin) {
    // Each unit is 1000 times the one before. The unit is chosen before rounding, so 999999
    // becomes 999.999k and prints as 1000.00k, not 1.00m. Amounts below 1000, negative ones
    // included, print without a unit.
    struct Case {
        std::int64_t coin;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1.00k"},
        {1234, "1.23k"},
        {999999, "1000.00k"},
        {2500000, "2.50m"},
        {1000000000LL, "1.00b"},
        {1234567890123LL, "1.23t"},
        {1000000000000000LL, "1.00aa"},
        {10000000000000000LL, "10.00aa"},
        {-50, "-50"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utils::FormatCatCoin(c.coin), c.text) << c.coin;
}

TEST_F(UtilsTest, ConvertNumToStrAndPatterns) {
    // 99999 prints in full and 100000 switches to K, while 5000000 still uses K and 10000000 uses
    // M. Halves round up on the decimal text: the float 1.005f lies slightly below 1.005, yet must
    // give 1.01. A leading # drops the zero before the point.
    struct Case {
        float num;
        const char* format;
        const char* text;
    } cases[] = {
        {99999, "0", "99999"},    {100000, "0", "100K"}, {10000000, "0", "10M"},    {5000000, "0", "5000K"},
        {12.5f, "0.##", "12.5"},  {0.1f, "0.##", "0.1"}, {3.0f, "0.##", "3"},       {1234567, "0.##", "1234.57K"},
        {2.345f, "0.##", "2.35"}, {0.5f, "0", "1"},      {1.005f, "#0.00", "1.01"}, {0.25f, "#.##", ".25"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utils::convertNumToStr(c.num, c.format), c.text) << c.num << " " << c.format;
}

TEST_F(UtilsTest, DecimalExactArithmetic) {
    // The float nearest the decimal result, where plain float arithmetic drifts.
    EXPECT_EQ(Utils::CalcAccurateMultiply(1.1f, 3.0f), 3.3f);
    // Shows that the plain product really drifts, so the exact check above cannot pass by
    // accident.
    EXPECT_NE(1.1f * 3.0f, 3.3f);
    EXPECT_EQ(Utils::CalcAccurateBetween(5.1f, 4.9f), 0.2f);
    EXPECT_NE(5.1f - 4.9f, 0.2f);
    EXPECT_EQ(Utils::CalcAccurateAdd(0.1f, 0.2f), 0.3f);
    EXPECT_EQ(Utils::CalcAccurateMultiply(1.0f, 2.5f), 2.5f);
    EXPECT_EQ(Utils::CalcAccurateMultiply(-1.5f, 2.0f), -3.0f);
    EXPECT_EQ(Utils::CalcAccurateAdd(1e20f, 1e-20f), 1e20f);
    // Out of the decimal range: the plain operation.
    EXPECT_EQ(Utils::CalcAccurateMultiply(1e30f, 2.0f), 2e30f);
    EXPECT_TRUE(std::isinf(Utils::CalcAccurateAdd(INFINITY, 1.0f)));

    struct Case {
        float num;
        int digits;
    } cases[] = {{3.0f, 0}, {3.14f, 2}, {0.5f, 1}, {12.125f, 3}, {-1.25f, 2}, {2.00001f, 0}};
    for (const auto& c : cases) EXPECT_EQ(Utils::GetDecimalNum(c.num), c.digits) << c.num;
}

TEST_F(UtilsTest, LanguagesAndExchangeRate) {
    // Codes without a value of their own share the 10 of "en".
    struct Case {
        const char* code;
        int value;
    } cases[] = {{"vi", 39},  {"th", 36}, {"es", 34}, {"ru", 30}, {"fr", 14}, {"de", 15}, {"pt", 28},
                 {"idn", 20}, {"en", 10}, {"ms", 10}, {"hi", 10}, {"in", 10}, {"", 10}};
    for (const auto& c : cases) EXPECT_EQ(Utils::TransformLanguage(c.code), c.value) << c.code;
    // 2 * 14000 = 28000. The code is matched by case, and an unmatched code leaves the amount
    // unchanged.
    EXPECT_EQ(Utils::ConvertExchangeRate(2.0f, "idn"), 28000.0f);
    EXPECT_EQ(Utils::ConvertExchangeRate(2.0f, "IDN"), 2.0f);
    EXPECT_EQ(Utils::ConvertExchangeRate(2.0f, "usd"), 2.0f);
}

TEST_F(UtilsTest, TimeStampsFollowTheEngineWallClock) {
    engine::Engine eng;
    auto& clock = eng.wallClock();
    clock.set(1767225600.0 + 3 * 3600 + 25);  // 2026-01-01 03:00:25 UTC
    clock.setUtcOffsetSeconds(7 * 3600);
    EXPECT_EQ(Utils::CurrentTimestamp(), 1767225600 + 3 * 3600 + 25);
    EXPECT_EQ(Utils::CurrentTimeStr(), "2026-01-01 10:00:25");
    // Local midnight expressed in Unix time: at UTC+7 the day began seven hours before midnight
    // UTC.
    EXPECT_EQ(Utils::CurrentDayTimestamp(), 1767225600 - 7 * 3600);

    clock.setUtcOffsetSeconds(-5 * 3600);  // still 2025-12-31 locally
    EXPECT_EQ(Utils::CurrentTimeStr(), "2025-12-31 22:00:25");
    // At UTC-5 the local date is still the day before, and that day began at 05:00 UTC, hence
    // minus 86400 plus 5 * 3600.
    EXPECT_EQ(Utils::CurrentDayTimestamp(), 1767225600 - 86400 + 5 * 3600);

    // Eight hours behind Unix time, rounded to the nearest second with ties to even.
    EXPECT_EQ(Utils::GetTimeStamp(1767225600.4), 1767225600 - 28800);
    EXPECT_EQ(Utils::GetTimeStamp(1767225600.5), 1767225600 - 28800);
    EXPECT_EQ(Utils::GetTimeStamp(1767225601.5), 1767225602 - 28800);
}

TEST_F(UtilsTest, DeepCopySharesNothing) {
    struct Rec {
        int a = 0;
        std::vector<int> list;
    };
    auto src = std::make_shared<Rec>(Rec{1, {1, 2}});
    std::vector<std::shared_ptr<Rec>> many{src, nullptr};
    auto copy = Utils::DeepCopy(many);
    ASSERT_EQ(copy.size(), 2u);
    ASSERT_NE(copy[0], nullptr);
    EXPECT_NE(copy[0].get(), src.get());
    EXPECT_EQ(copy[1], nullptr);
    // Changing the source after the copy exposes a shared list, which comparing pointers alone
    // would miss.
    src->list.push_back(3);
    EXPECT_EQ(copy[0]->list, (std::vector<int>{1, 2}));
}

TEST_F(UtilsTest, OpenBrowserRecordsTheAddress) {
    // The record is static, so it is cleared before use and again afterwards for later tests.
    engine::Browser::clear();
    Utils::OpenBrowser("https://example.org/terms");
    Utils::OpenBrowser("");
    EXPECT_EQ(engine::Browser::opened(), (std::vector<std::string>{"https://example.org/terms"}));
    engine::Browser::clear();
    EXPECT_FALSE(Utils::IsBlocked());
}

}  // namespace
}  // namespace catmerge
