// SPDX-License-Identifier: MIT
// The derived values the bonus-pool family of pages shows: what is
// withdrawable, the masked leader names, the rank's per cent, the amounts of
// the replies and the record states.
#include <gtest/gtest.h>

#include <clocale>

#include "reward/core/player_info.h"
#include "reward_ext/bonus_pool/campaign_request.h"
#include "reward_ext/bonus_pool/qz_bonus_pool_model.h"
#include "reward_ext/bonus_pool_record/qz_bonus_pool_record.h"
#include "reward_ext/daily_bonus/qz_daily_bonus_model.h"

namespace {

using namespace catmerge;

// Feeds tables of inputs to the pure functions behind the bonus pages and compares the results; no
// page is opened and no request is sent. Records are either filled in field by field or parsed
// from inline JSON, then handed to the function that derives the shown value. The table loops
// stream the input into most failure messages, so a failing row can be told apart. The one shared
// state is the process locale, which a test that changes it has to put back.
TEST(BonusPoolValues, WithdrawableAtTheMinimumNeverWithRateZero) {
    struct Case {
        int take;
        double yesterday;
        int rate;
        double minimum;
        bool withdrawable;
    };
    // 50 at rate 100 is worth 0.5 and meets the minimum, while 49 is worth 0.49 and misses it. A
    // taken bonus, an empty one and a rate of zero or below are refused even when the amount would
    // reach the minimum.
    for (const Case& c : {Case{0, 50, 100, 0.5, true},  // exactly the minimum
                          Case{0, 49, 100, 0.5, false}, Case{1, 50, 100, 0.5, false}, Case{0, 0, 100, 0, false},
                          Case{0, 50, 0, 0, false}, Case{0, 50, -1, 0, false}}) {
        QZAdRebateCoinInfo info;
        info.take = c.take;
        info.yesterdayBonus = c.yesterday;
        info.rate = c.rate;
        info.minAmount = c.minimum;
        EXPECT_EQ(isWithdrawable(info), c.withdrawable) << c.yesterday << " / " << c.rate;
        // In floating point 50 / 0 is infinity, so the amount has to stay finite for the zero-rate
        // row as well.
        EXPECT_TRUE(std::isfinite(bonusMoney(c.yesterday, info)));
    }
}

TEST(BonusPoolValues, AmountsReadAsNumbersOrPlainDecimalTextWhateverTheLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the text the returned pointer refers to.
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // a decimal-comma culture, where installed
    auto info = parseAdRebateCoinInfo(Json::parse(R"({"todayBonus": "1.5", "yesterdayBonus": 2.25, "rate": 10})"));
    // Restored before the assertions: a failed ASSERT leaves the test at once and would pass the
    // changed locale on to later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_DOUBLE_EQ(info->todayBonus, 1.5);
    EXPECT_DOUBLE_EQ(info->yesterdayBonus, 2.25);
    // The whole text has to be a number, so "1.5x" is refused rather than read as 1.5.
    for (const char* bad : {R"({"todayBonus": "abc"})", R"({"todayBonus": "1,5"})", R"({"todayBonus": ""})",
                            R"({"todayBonus": "1.5x"})", R"({"todayBonus": true})"})
        EXPECT_FALSE(parseAdRebateCoinInfo(Json::parse(bad)).ok()) << bad;
    EXPECT_FALSE(parseDailyBonusConfig(Json::parse(R"({"dailyBonusAmount": "n/a"})")).ok());
}

TEST(DailyBonusValues, NamesAreMaskedWithoutReadingPastAShortOne) {
    struct Case {
        const char* name;
        const char* shown;
    };
    // From five characters up the first two and last two show; shorter names show only their
    // first. Ä and é take two bytes each in UTF-8, so the last row fails if bytes are counted.
    for (const Case& c : {Case{"abcdef", "IDab**ef"}, Case{"abcde", "IDab**de"}, Case{"abcd", "IDa**"},
                          Case{"a", "IDa**"}, Case{"", "ID**"}, Case{"ÄbcdéF", "IDÄb**éF"}})
        EXPECT_EQ(maskedName(c.name), c.shown) << c.name;
}

TEST(DailyBonusValues, TheRankPercentIsTruncatedToOneDecimal) {
    EXPECT_EQ(rankPercent(0.12345), "12.3");
    // 99.99 is cut to 99.9; rounding would claim a full 100.
    EXPECT_EQ(rankPercent(0.9999), "99.9");
    EXPECT_EQ(rankPercent(1), "100");
    EXPECT_EQ(rankPercent(0), "0");
}

TEST(DailyBonusValues, NothingToTakeOnlyOnceTheEnvelopeIsTaken) {
    QZDailyBonusConfigModel r;
    r.dailyBonusAmount = 0;
    EXPECT_FALSE(nothingToTake(r)) << "the envelope is untaken, even with no bonus";
    r.isTakeEnvelope = 1;
    EXPECT_TRUE(nothingToTake(r));
    r.dailyBonusAmount = 0.2;
    EXPECT_FALSE(nothingToTake(r));
    r.isTakeBonus = 1;
    EXPECT_TRUE(nothingToTake(r));
    r = {};
    r.dailyBonusAmount = r.minWithdrawAmount = 0.2;
    EXPECT_TRUE(isBonusWithdrawable(r));
}

TEST(WithdrawRecordValues, StatesCountsAndColours) {
    struct Case {
        int status;
        std::string key;
    };
    // A status outside 0 to 5 gets an empty key instead of borrowing a known state.
    for (const Case& c : {Case{0, "under review"}, Case{1, "under review"}, Case{5, "under review"}, Case{2, "Success"},
                          Case{3, "failed"}, Case{4, "failed"}, Case{6, ""}, Case{-1, ""}})
        EXPECT_EQ(recordStateOf(c.status).key, c.key) << c.status;
    EXPECT_EQ(htmlColour(recordStateOf(3).colour), (engine::Color{1, 75.0f / 255, 75.0f / 255, 1}));
    EXPECT_EQ(htmlColour("red"), (engine::Color{0, 0, 0, 0}));
    EXPECT_EQ(recordCountText("$", "12.50"), "+$12.5");
    EXPECT_EQ(recordCountText("$", "abc"), std::nullopt);
}

TEST(CampaignTexts, OnlyIndexedPlaceholdersAreFilled) {
    EXPECT_EQ(fillPlaceholders("{0}{1} and {2} {x} {}", {"Rp", "0.5"}), "Rp0.5 and {2} {x} {}");
    // 3723.9 seconds are 1 hour, 2 minutes and 3 seconds, with the fraction dropped.
    EXPECT_EQ(countdownText(3723.9), "01:02:03");
    EXPECT_EQ(countdownText(-5), "00:00:00");
}

}  // namespace
