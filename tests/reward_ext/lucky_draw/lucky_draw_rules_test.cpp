// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "reward_ext/lucky_draw/lucky_draw_records.h"

namespace catmerge {
namespace {

using namespace lucky_draw;

// These tests check the rules of the lucky draw without any page or server. A draw runs in steps:
// candidates() lists the indexes of the cells that may still be won given the two key counts,
// weightTotal() adds up their chances, and pick() turns a number below that total into a cell
// index. The rest covers reading the campaign JSON and the partner's answer, the date arithmetic
// and the cell where the guide's spin lands. The helper here builds one cell for the tables.
LotteryProbability cell(LuckyDrawRewardType type, int chance, int count = 1) {
    LotteryProbability c;
    c.RewardType = static_cast<std::int32_t>(type);
    c.Chance = chance;
    c.RewardCount = count;
    return c;
}

constexpr auto kKeys = LuckyDrawRewardType::DrawKeys;
constexpr auto kPhone = LuckyDrawRewardType::PhoneKeys;
constexpr auto kPartner = LuckyDrawRewardType::PartnerKeys;
constexpr auto kNothing = LuckyDrawRewardType::Nothing;

TEST(LuckyDrawPick, EachCandidateOwnsAsManyValuesAsItsWeight) {
    const std::vector<LotteryProbability> cells{cell(kKeys, 5), cell(kNothing, 5), cell(kKeys, 0)};
    const auto all = candidates(cells, 0, 0);
    ASSERT_EQ(weightTotal(cells, all), 10);
    std::vector<int> drawn;
    // Runs through each value below the total: 0 to 4 fall to cell 0 and 5 to 9 to cell 1, while
    // cell 2 with weight 0 gets none.
    for (int r = 0; r < 10; ++r) drawn.push_back(pick(cells, all, r));
    EXPECT_EQ(drawn, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1}));
}

TEST(LuckyDrawPick, WeightlessTablesTakeTheFirstCandidateAndEmptyOnesNone) {
    const std::vector<LotteryProbability> zeros{cell(kNothing, 0), cell(kKeys, 0)};
    // With a total of 0 no value belongs to any cell, so the first candidate is taken.
    EXPECT_EQ(pick(zeros, candidates(zeros, 0, 0), 0), 0);
    // A negative weight counts as none rather than shrinking the total.
    const std::vector<LotteryProbability> negative{cell(kKeys, -5), cell(kNothing, 3)};
    // Added as it stands, -5 would give a total of -2. It counts as 0, which leaves 3, and the
    // draw of 0 goes to cell 1.
    EXPECT_EQ(weightTotal(negative, candidates(negative, 0, 0)), 3);
    EXPECT_EQ(pick(negative, candidates(negative, 0, 0), 0), 1);
    const std::vector<LotteryProbability> phones{cell(kPhone, 10)};
    EXPECT_TRUE(candidates(phones, 9, 0).empty());
    // With 9 phone keys the only cell drops out, and -1 says that there is nothing to win.
    EXPECT_EQ(pick(phones, candidates(phones, 9, 0), 0), -1);
}

TEST(LuckyDrawPick, KeyCellsLeaveTheCandidatesNearTheirGoals) {
    const std::vector<LotteryProbability> cells{cell(kPhone, 1), cell(kPartner, 1), cell(kKeys, 1), cell(kNothing, 1),
                                                cell(static_cast<LuckyDrawRewardType>(4), 1)};
    // The phone cell leaves at 9 keys and the partner cell at 19, each by its own count; at 30 and
    // 30 both are gone. The last cell, of type 4, is a candidate in none of the cases.
    struct Case {
        int phonekey, lazadakey;
        std::vector<int> expected;
    };
    for (const Case& c :
         {Case{8, 18, {0, 1, 2, 3}}, Case{9, 18, {1, 2, 3}}, Case{8, 19, {0, 2, 3}}, Case{30, 30, {2, 3}}}) {
        EXPECT_EQ(candidates(cells, c.phonekey, c.lazadakey), c.expected)
            << "phone " << c.phonekey << ", partner " << c.lazadakey;
    }
}

TEST(LuckyDrawRecords, TheCampaignTextMustBeAnObjectWithCells) {
    auto good = readLuckyDrawPhone(
        R"({"title": "T", "phoneTitle": "P", "lotteryProbabilities": [{"Des": "d", "RewardType": 1, "RewardCount": 3, "Chance": 7}]})");
    // Stops here on failure, since the lines below read value().
    ASSERT_TRUE(good.ok()) << good.error();
    EXPECT_EQ(good.value().title, "T");
    ASSERT_EQ(good.value().lotteryProbabilities.size(), 1u);
    EXPECT_EQ(good.value().lotteryProbabilities[0].RewardCount, 3);
    EXPECT_EQ(good.value().lotteryProbabilities[0].Chance, 7);

    // Covers text that is no JSON, a root that is no object, missing or empty cells, a chance
    // given as text and a title given as a number. A wrong type fails the whole read instead of
    // falling back to a default.
    for (const char* bad :
         {"not json", "[1, 2]", R"({"title": "T"})", R"({"lotteryProbabilities": []})",
          R"({"lotteryProbabilities": [{"Chance": "5"}]})", R"({"title": 3, "lotteryProbabilities": [{}]})"})
        EXPECT_FALSE(readLuckyDrawPhone(bad).ok()) << bad;
}

TEST(LuckyDrawRecords, OnlyAnIntegerOneAsksThePartner) {
    EXPECT_TRUE(luckyDrawAsksPartner(R"({"showLazada": 1})"));
    // The text "1", the number 2 and true are all a no, and so is text that cannot be parsed.
    for (const char* no : {R"({"showLazada": "1"})", R"({"showLazada": 2})", R"({"showLazada": true})", "{}", "x"})
        EXPECT_FALSE(luckyDrawAsksPartner(no)) << no;
}

TEST(LuckyDrawRecords, ThePartnerCheckReadsWholeNumbersAsNumberOrText) {
    // An empty optional means unreadable, which is not the same as a readable 0. 2.0 passes
    // because it is whole; 1.5 does not, and neither does " 1", since spaces are not trimmed.
    struct Case {
        Json data;
        std::optional<std::int64_t> expected;
    };
    const std::vector<Case> cases{{Json(1), 1},
                                  {Json("1"), 1},
                                  {Json("0"), 0},
                                  {Json(2.0), 2},
                                  {Json("-3"), -3},
                                  {Json("1.5"), std::nullopt},
                                  {Json("1,0"), std::nullopt},
                                  {Json("abc"), std::nullopt},
                                  {Json(""), std::nullopt},
                                  {Json(" 1"), std::nullopt},
                                  {Json(1.5), std::nullopt},
                                  {Json(), std::nullopt},
                                  {Json::object(), std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(readPartnerDone(c.data), c.expected) << c.data.dump();
}

TEST(LuckyDrawDates, DaysCarryOverMonthsAndYears) {
    EXPECT_EQ(addDays({2026, 12, 31}, 7), (LocalDate{2027, 1, 7}));
    // 2028 is a leap year, so the day after 28 February is the 29th.
    EXPECT_EQ(addDays({2028, 2, 28}, 1), (LocalDate{2028, 2, 29}));
    EXPECT_EQ(addDays({2027, 1, 7}, -1), (LocalDate{2027, 1, 6}));
    // Month and day are written without leading zeros.
    EXPECT_EQ(dotted({2027, 1, 6}), "2027.1.6");
    EXPECT_LT((LocalDate{2026, 12, 31}), (LocalDate{2027, 1, 1}));
    // Year counts before month and month before day: 31 January is earlier than 1 February
    // although its day is larger.
    EXPECT_LT((LocalDate{2026, 1, 31}), (LocalDate{2026, 2, 1}));
}

TEST(LuckyDrawGuide, TheGuideSpinLandsOnCellSixOrTheLast) {
    // The index counts from zero, so cell six is 5. With three cells it is the last one, 2, and
    // with none the answer is -1.
    EXPECT_EQ(guideCell(8), 5);
    EXPECT_EQ(guideCell(6), 5);
    EXPECT_EQ(guideCell(3), 2);
    EXPECT_EQ(guideCell(0), -1);
}

}  // namespace
}  // namespace catmerge
