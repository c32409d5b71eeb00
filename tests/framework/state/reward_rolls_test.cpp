// SPDX-License-Identifier: MIT
#include "framework/state/reward_rolls.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/resources.h"
#include "framework/node/utils.h"

namespace catmerge {
namespace {

// Tables parsed from text and balances held in a map the test sets.
class RewardRollsTest : public ::testing::Test {
protected:
    // The callback reads the map on each call, so a balance set in the middle of a test counts
    // from the next roll on. A type that was never set reads as 0, because operator[] creates it.
    // The fixed seed makes the draws repeatable.
    RewardRollsTest() : rolls(tables, [this](int type) { return balances[type]; }) { Utils::SetSeed(7); }

    void weights(const std::string& text) { parse(text, tables.m_weightmeta); }
    void rewards(const std::string& text) { parse(text, tables.m_rewardmeta); }
    void items(const std::string& text) { parse(text, tables.m_itemmeta); }
    void rates(const std::string& text) { parse(text, tables.m_ratemeta); }
    void consts(const std::string& text) { parse(text, tables.m_constvaluemeta); }

    template <class T>
    void parse(const std::string& text, ConfigTable<T>& out) {
        engine::Status st = parseTable(text, "test", out);
        // A failed assertion only returns from this helper; the calling test goes on with the
        // table as it is.
        ASSERT_TRUE(st) << st.error();
        // Run again after each table, so a test never has to call it itself.
        tables.convertDataOfWeight();
    }

    // Must stay declared before rolls: members are built in declaration order, and the constructor
    // of rolls receives the tables.
    DesignTables tables;
    std::map<int, float> balances;
    RewardRolls rolls;
};

TEST_F(RewardRollsTest, WeightedPickFollowsTheWeights) {
    int zeros = 0;
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
        // Each pair is a weight and the position to return. Here position 0 has 1 of 4 shares, so
        // about 1000 of the 4000 draws, and the check below allows 200 either way.
        int pos = RewardRolls::randomByWeight({{1, 0}, {3, 1}});
        ASSERT_TRUE(pos == 0 || pos == 1);
        zeros += pos == 0;
    }
    EXPECT_NEAR(zeros, n / 4, n / 20);

    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(RewardRolls::randomByWeight({{5, 0}}), 0);
        // Entries of weight 0 are never drawn, and the result is the position stored in the pair.
        EXPECT_EQ(RewardRolls::randomByWeight({{0, 0}, {2, 1}, {0, 2}}), 1);
    }
    // -1 means that nothing could be drawn, either because the weights sum to 0 or because the
    // list is empty.
    EXPECT_EQ(RewardRolls::randomByWeight({{0, 0}, {0, 1}}), -1);
    EXPECT_EQ(RewardRolls::randomByWeight({}), -1);
    // A negative weight counts as 0 rather than bending the running sums.
    EXPECT_EQ(RewardRolls::randomByWeight({{-5, 0}, {1, 1}}), 1);
}

TEST_F(RewardRollsTest, WeightRulesTakeTheHighestThresholdReachedAndMultiply) {
    // Each row of val is a threshold and a factor, with thresholds counted in units of
    // attenuation_reference. For "w", 50000 gold is 50 units, which reaches the row at 10 but not
    // the one at 100, so the weight is 1000 * 0.5 = 500.
    weights(R"({
        "w": {"type": 1, "weight": 1000, "attenuation_reference": 1000,
              "weight_attenuation": [{"type": 1, "val": [[0, 1], [10, 0.5], [100, 0.1]]}]},
        "two": {"type": 1, "weight": 1000, "attenuation_reference": 1,
                "weight_attenuation": [{"type": 1, "val": [[0, 0.5]]}, {"type": 2, "val": [[0, 0.5]]}]},
        "high": {"type": 1, "weight": 1000, "attenuation_reference": 1,
                 "weight_attenuation": [{"type": 1, "val": [[10, 0.5]]}]}
    })");
    struct Case {
        float gold;
        // Added to the balance before the thresholds are compared: 99000 + 1000 reaches 100 units,
        // so the weight drops to 100.
        float distributed;
        int weight;
    } cases[] = {
        {0, 0, 1000},     {9999, 0, 1000},    {10000, 0, 500}, {50000, 0, 500},
        {100000, 0, 100}, {99000, 1000, 100}, {1e9f, 0, 100},
    };
    for (const auto& c : cases) {
        balances[1] = c.gold;
        EXPECT_EQ(rolls.getWeightById("w", c.distributed), c.weight) << c.gold << "+" << c.distributed;
    }
    // Both rules apply and their factors multiply: 1000 * 0.5 * 0.5 = 250.
    EXPECT_EQ(rolls.getWeightById("two", 0), 250);
    // Below every row the factor stays 1.
    balances[1] = 5;
    EXPECT_EQ(rolls.getWeightById("high", 0), 1000);
}

TEST_F(RewardRollsTest, AmountRulesReplaceEachOtherAndCardsTruncate) {
    weights(R"({
        "g": {"type": 1, "weight": 1, "attenuation_reference": 1, "default_val": "10",
              "attenuation": [{"type": 1, "val": [[0, 0.5]]}, {"type": 2, "val": [[5, 2]]}]},
        "card": {"type": 1003, "weight": 1, "attenuation_reference": 1, "default_val": "4",
                 "attenuation": [{"type": 1003, "val": [[0, 0.5]]}]},
        "none": {"type": 1, "weight": 0, "default_val": "10"},
        "range": {"type": 1, "weight": 1, "default_val": "3,8"}
    })");
    // With no money the second rule is below its only row, so the 0.5 of the first rule stands. At
    // 5 it is reached and its factor 2 replaces the 0.5; multiplied they would give 1.
    balances[2] = 0;
    EXPECT_FLOAT_EQ(rolls.calcAttenuation("g", 0), 0.5f);
    balances[2] = 5;
    EXPECT_FLOAT_EQ(rolls.calcAttenuation("g", 0), 2.0f);

    balances[2] = 0;
    EXPECT_FLOAT_EQ(rolls.calcRewardItemAmount(Item{1, "g", "", 0}, 0).amount, 5.0f);
    // The factor 0.5 is cut to 0 before it is applied, so the result is 0 and not 4 * 0.5 = 2.
    EXPECT_FLOAT_EQ(rolls.calcRewardItemAmount(Item{1003, "card", "", 0}, 0).amount, 0.0f);
    // A factor is truncated for every type but gold and money.
    EXPECT_FLOAT_EQ(rolls.calcRewardItemAmount(Item{1003, "g", "", 0}, 0).amount, 0.0f);
    // The type of the item passed in decides about truncation, not the type in the weight record:
    // "g" gave 0 for a card and gives 10 * 0.5 = 5 for money.
    EXPECT_FLOAT_EQ(rolls.calcRewardItemAmount(Item{2, "g", "", 0}, 0).amount, 5.0f);
    // A record of weight 0 grants nothing, although its default_val is 10.
    EXPECT_FLOAT_EQ(rolls.calcRewardItemAmount(Item{1, "none", "", 0}, 0).amount, 0.0f);
    EXPECT_FLOAT_EQ(rolls.generateRandomAmountByType("g"), 0.0f);

    std::set<float> seen;
    for (int i = 0; i < 300; ++i) {
        float a = rolls.calcRewardItemAmount(Item{1, "range", "", 0}, 0).amount;
        EXPECT_GE(a, 3.0f);
        EXPECT_LE(a, 8.0f);
        seen.insert(a);
    }
    // "3,8" includes both ends, so the draws must produce six different amounts.
    EXPECT_EQ(seen.size(), 6u);
}

TEST_F(RewardRollsTest, DrawCountsAndDuplicates) {
    items(R"({"ia": {"type": 1001}, "ib": {"type": 1002}, "iz": {"type": 1003}})");
    weights(R"({
        "a": {"type": 5, "itemid": "ia", "weight": 1, "default_val": "1"},
        "b": {"type": 5, "itemid": "ib", "weight": 3, "default_val": "1"},
        "z": {"type": 5, "itemid": "iz", "weight": 0, "default_val": "1"}
    })");
    // Two numbers in count give an inclusive range, one number a fixed count, and a record without
    // count draws nothing.
    rewards(R"({
        "range": {"count": [2, 4], "weight_list": ["a", "b", "z"]},
        "empty": {"weight_list": ["a", "b"]},
        "many": {"count": [5], "weight_list": ["a", "z", "b"]}
    })");
    std::set<std::size_t> sizes;
    for (int i = 0; i < 100; ++i) {
        // The last argument allows duplicates. Only "a" and "b" have weight, so draws of three or
        // four items depend on it.
        auto drawn = rolls.calcRandomItems("range", 0, true);
        sizes.insert(drawn.size());
        for (const Item& item : drawn) {
            EXPECT_NE(item.wid, "z");
            // The candidate carries the item record's type, not the weight record's.
            EXPECT_EQ(item.type, item.wid == "a" ? 1001 : 1002);
            EXPECT_EQ(item.iId, item.wid == "a" ? "ia" : "ib");
        }
    }
    EXPECT_EQ(sizes, (std::set<std::size_t>{2, 3, 4}));
    EXPECT_TRUE(rolls.calcRandomItems("empty", false).empty());

    // Five draws are asked for, but without duplicates the result ends when the two candidates
    // that have weight are used up.
    auto unique = rolls.calcRandomItems("many", 0, false);
    ASSERT_EQ(unique.size(), 2u);
    EXPECT_NE(unique[0].wid, unique[1].wid);
    EXPECT_EQ(rolls.calcRandomItems("many", 5, true).size(), 5u);
    // An unknown reward id raises TableFault instead of returning an empty list, so a caller can
    // tell it from a record that draws nothing.
    EXPECT_THROW(rolls.calcRandomItems("nope", 0, true), TableFault);
}

TEST_F(RewardRollsTest, DrawWithAmountsCountsEarlierItemsOfTheSameType) {
    items(R"({"gold": {"type": 1}, "card": {"type": 1005}})");
    weights(R"({
        "g": {"type": 1, "itemid": "gold", "weight": 1, "attenuation_reference": 1, "default_val": "100",
              "attenuation": [{"type": 1, "val": [[0, 1], [100, 0.1]]}]},
        "c": {"type": 1005, "itemid": "card", "weight": 1, "attenuation_reference": 1, "default_val": "2",
              "attenuation": [{"type": 1005, "val": [[0, 1], [2, 0.5]]}]}
    })");
    rewards(R"({"gg": {"count": [2], "weight_list": ["g"]}, "cc": {"count": [3], "weight_list": ["c"]}})");
    // The first gold sees a balance of 0 and gets factor 1, so 100. The second counts those 100 as
    // already held, reaches the next row and gets 100 * 0.1 = 10. The running total belongs to the
    // draw; the test's own balances are not changed.
    auto gold = rolls.calcRewardItemWithAmount("gg");
    ASSERT_EQ(gold.size(), 2u);
    EXPECT_FLOAT_EQ(gold[0].amount, 100.0f);
    EXPECT_FLOAT_EQ(gold[1].amount, 10.0f);

    // The second card sees 2 already granted: factor 0.5 truncates to 0 and the
    // item is dropped, and so is the third.
    auto cards = rolls.calcRewardItemWithAmount("cc");
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_FLOAT_EQ(cards[0].amount, 2.0f);
}

TEST_F(RewardRollsTest, ConversionFollowsRewardConvert) {
    items(R"({
        "present": {"type": 9, "reward_convert": "cards"},
        "box": {"type": 10, "reward_convert": "golds"},
        "frag": {"type": 1001},
        "gold": {"type": 1}
    })");
    weights(R"({
        "wf": {"type": 1001, "itemid": "frag", "weight": 1, "default_val": "2"},
        "wb": {"type": 10, "itemid": "box", "weight": 1, "default_val": "1"},
        "wg": {"type": 1, "itemid": "gold", "weight": 1, "default_val": "50"}
    })");
    // The present converts through "cards" into two boxes, and each box through "golds" into three
    // gold items. That makes six items, of which one per box is kept, so two of 50 remain.
    rewards(R"({
        "cards": {"count": [2], "weight_list": ["wb"]},
        "golds": {"count": [3], "weight_list": ["wg"]},
        "plain": {"count": [1], "weight_list": ["wf"]}
    })");
    Item plain{1001, "wf", "frag", 2};
    EXPECT_EQ(rolls.convertRandomItemToConfirmItem(plain), std::vector<Item>{plain});
    // An id without an item record is handed back unchanged, just like an item that has no
    // reward_convert; neither is an error.
    Item unknown{9, "", "no-such-item", 1};
    EXPECT_EQ(rolls.convertRandomItemToConfirmItem(unknown), std::vector<Item>{unknown});

    // Each box of the present turns into gold; only the first gold of each box stays.
    auto out = rolls.convertRandomItemToConfirmItem(Item{9, "", "present", 0});
    ASSERT_EQ(out.size(), 2u);
    for (const Item& item : out) {
        EXPECT_EQ(item.type, 1);
        EXPECT_EQ(item.iId, "gold");
        EXPECT_FLOAT_EQ(item.amount, 50.0f);
    }
}

TEST_F(RewardRollsTest, ConversionLoopEndsWithATableFault) {
    // The item converts into a reward that can only draw the same item again. The conversion has
    // to stop with an exception here, since following the records would never end.
    items(R"({"a": {"type": 9, "reward_convert": "ra"}})");
    weights(R"({"wa": {"type": 9, "itemid": "a", "weight": 1, "default_val": "1"}})");
    rewards(R"({"ra": {"count": [1], "weight_list": ["wa"]}})");
    EXPECT_THROW(rolls.convertRandomItemToConfirmItem(Item{9, "", "a", 0}), TableFault);
}

TEST_F(RewardRollsTest, RateRollsAMultiplierOnTheBalance) {
    // Each multiplier has its own rows of threshold and weight. The balance is measured in units
    // of max, so with max 10 a balance of 10 reaches the row at 1, and 100 reaches the row at 10.
    rates(R"({"r": {"max": 10, "rate": [
        {"mul": 2, "damping": [[1, 1], [10, 0]]},
        {"mul": 5, "damping": [[1, 0], [10, 3.9]]}
    ]}, "dead": {"max": 1, "rate": []}})");
    balances[1] = 0;  // below every row threshold
    // No row is reached, so all weights are 0 and the multiplier falls back to 1, which leaves a
    // reward unchanged.
    EXPECT_EQ(rolls.calcRate(1, "r"), 1.0);
    balances[1] = 10;  // first rows reached: only x2 has weight
    for (int i = 0; i < 20; ++i) EXPECT_EQ(rolls.calcRate(1, "r"), 2.0);
    balances[1] = 100;  // last rows: only x5 (3.9 truncates to 3)
    EXPECT_EQ(rolls.getRateWeight(tables.getRateConfig("r")->rate[1].damping, 1, 10), 3);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(rolls.calcRate(1, "r"), 5.0);
    // A record without multipliers and an unknown id also give 1; unlike an unknown reward id,
    // neither throws.
    EXPECT_EQ(rolls.calcRate(1, "dead"), 1.0);
    EXPECT_EQ(rolls.calcRate(1, "absent"), 1.0);
}

TEST_F(RewardRollsTest, SinglePicksKeepPositionsOfZeroWeights) {
    items(R"({"i": {"type": 1}})");
    weights(R"({
        "zero": {"type": 3, "itemid": "i", "weight": 0, "default_val": "1"},
        "one": {"type": 4, "itemid": "i", "weight": 5, "default_val": "1"},
        "nocard": {"type": 9999, "itemid": "i", "weight": 0, "default_val": "0"}
    })");
    rewards(R"({"r": {"count": [1], "weight_list": ["zero", "one"]}, "dead": {"weight_list": ["zero"]}})");
    consts(R"({"None": {"value": "nocard"}})");
    // A value the call never produces here, so the check proves that the position was really
    // written.
    int tag = -7;
    auto item = rolls.calcPuzzleRandomly("r", tag);
    ASSERT_TRUE(item.has_value());
    // "zero" can never be drawn but still occupies position 0, so "one" is reported as 1. Skipping
    // zero weights while building the list would shift the positions.
    EXPECT_EQ(tag, 1);
    EXPECT_EQ(item->wid, "one");
    // This pick carries the weight record's type, 4, whereas calcRandomItems reports the item
    // record's type, which would be 1.
    EXPECT_EQ(item->type, 4);
    EXPECT_FLOAT_EQ(item->amount, 1.0f);
    EXPECT_FALSE(rolls.calcPuzzleRandomly("dead", tag).has_value());
    // A failed pick overwrites the position too, so a caller never sees the one from the draw
    // before.
    EXPECT_EQ(tag, -1);
    EXPECT_EQ(rolls.pickFromReward("r"), 1);
    EXPECT_EQ(rolls.pickFromReward("dead"), -1);
    // Lists the type of each candidate whatever its weight, so the one that can never be drawn is
    // included.
    EXPECT_EQ(rolls.RewardAllItems("r"), (std::vector<int>{3, 4}));
    EXPECT_EQ(rolls.calcPuzzleCountByType(4), 1);
    EXPECT_EQ(rolls.calcPuzzleCountByType(3), 0);
    EXPECT_EQ(RewardRolls::getItemClass(1), ItemClass::NONE);
}

// Candidates are resolved once per reward record; changing a table afterwards
// must not leave the rolls reading the records it replaced.
TEST_F(RewardRollsTest, ReplacedTablesAreResolvedAgain) {
    items(R"({"i": {"type": 1}})");
    weights(R"({"a": {"type": 1, "itemid": "i", "weight": 1, "default_val": "1"}})");
    rewards(R"({"r": {"count": [1], "weight_list": ["a"]}})");
    // This draw resolves the candidates of "r" for the first time; without it the replacement
    // below would have nothing outdated to expose.
    EXPECT_EQ(rolls.calcRandomItems("r", true).at(0).wid, "a");
    weights(R"({"b": {"type": 1, "itemid": "i", "weight": 1, "default_val": "7"}})");
    rewards(R"({"r": {"count": [1], "weight_list": ["b"]}})");
    auto items = rolls.calcRewardItemWithAmount("r");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].wid, "b");
    // Amount 7 comes from the new weight record; the replaced one would have given 1.
    EXPECT_FLOAT_EQ(items[0].amount, 7.0f);
    // Only the weights change, so "r" still names "b", which no longer exists. Resolving it again
    // must fail instead of returning the earlier candidate.
    weights(R"({"c": {"type": 1, "itemid": "i", "weight": 1, "default_val": "1"}})");
    EXPECT_THROW(rolls.calcRandomItems("r", true), TableFault);
}

// Runs on the real tables, without the fixture, so a change to the shipped data can fail this test
// while the code is unchanged. It checks ranges instead of exact draws, which leaves room for
// changes in the weights.
TEST(RewardRollsShipped, TypicalRollsOnTheShippedTables) {
    engine::Resources res(engine::Resources::defaultRoot());
    DesignTables tables;
    ASSERT_TRUE(tables.loadAll(res));
    std::map<int, float> balances;
    RewardRolls rolls(tables, [&](int type) { return balances[type]; });
    Utils::SetSeed(1);
    const std::string present = tables.getConstValueById("gameDebris")->value;
    for (int i = 0; i < 50; ++i) {
        auto first = rolls.convertRandomItemToConfirmItem(Item{ItemType::PUZZLE_CARD, "", "s600038", 0});
        // This conversion gives three items in each round, while the one from the gameDebris
        // constant may give one to three.
        EXPECT_EQ(first.size(), 3u);
        auto cards = rolls.convertRandomItemToConfirmItem(Item{ItemType::PUZZLE_CARD, "", present, 0});
        EXPECT_GE(cards.size(), 1u);
        EXPECT_LE(cards.size(), 3u);
        for (const Item& c : cards) {
            EXPECT_TRUE(ItemType::isCard(c.type)) << c.type;
            EXPECT_GT(c.amount, 0.0f);
        }
        int born = rolls.pickFromReward("s300002");
        EXPECT_GE(born, 0);
        int kind = rolls.pickFromReward("s300003");
        EXPECT_GE(kind, 0);
        // The balance is 0 here, yet the result is at least 2, so this shipped record must give
        // weight to a multiplier even for an empty balance, unlike the small table used above.
        EXPECT_GE(rolls.calcRate(ItemType::GOLD, "s700001"), 2.0);
    }
}

}  // namespace
}  // namespace catmerge
