// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/app/app_root_fixture.h"
#include "platform/ads/ab_ctl.h"
#include "platform/ads/ab_presenter.h"

namespace adstest {
namespace {

using catmerge::ABCommonInterCtl;
using catmerge::ABPresenter;
using catmerge::ABSpecialCtl;
using catmerge::ABStartupCtl;
using catmerge::ABType;
using catmerge::SpecialAdCtg;

// Drives the interstitial pacing rules with stored preferences and a shifted clock, and checks
// which chances are let through. Rules built on the store in `root` count a chance, then decide on
// the run counter, the saved total and the seconds since the last ad. The run counter lives in
// memory and ends with the root, while totals go to preferences as a JSON object keyed by the ad
// type's number. The store reads both texts while the root is built, so tests write preferences
// first and call buildRoot afterwards.
class PacingTest : public frameworktest::AppRootTest {
protected:
    ABPresenter& store() { return *root->ABPstr; }
    void shift(double seconds) { eng->wallClock().shift(seconds); }

    // One chance as the ad presenter drives it; a chance allowed shows its ad.
    bool chance(catmerge::ABCtl& rule) {
        // Counting comes before the decision, so a refused chance normally still raises both the
        // run counter and the total. With a trigger of 2, the second call is the first that can
        // pass; counting afterwards would delay it to the third.
        rule.AddInterAdTimes();
        if (!rule.CanPlayInterAd()) return false;
        rule.SetCurInterAdTime();
        // Clears the run counter only, so the wait for the trigger starts again while the saved
        // total keeps growing.
        rule.ResetInterAdTimes();
        rule.SetCurInterAdTime();
        return true;
    }

    // An absent key parses as an empty object, so value() with a default gives 0 instead of
    // throwing before the first chance is counted.
    nlohmann::json storedTotals() const {
        return nlohmann::json::parse(prefs->GetString(ABPresenter::kTotalTimesKey, "{}"));
    }
};

TEST_F(PacingTest, FirstStartStoresTheBuiltInConfigurationAndNoTotals) {
    buildRoot();
    ASSERT_TRUE(root->ABPstr);
    EXPECT_EQ(prefs->GetString(ABPresenter::kDefaultAbCtgKey), catmerge::builtInAbCtgText());
    EXPECT_FALSE(prefs->HasKey(ABPresenter::kTotalTimesKey));
    const auto& c = store().commonAdCtg;
    EXPECT_EQ(store().abCtlCtg.userTag, "A");
    EXPECT_EQ(c.timeGapAd, 60);
    EXPECT_EQ(c.isUserSameFreeInterAdEnter, 0);
    // Stops the test here when a section is absent, since the lines below dereference these
    // optionals without a check.
    ASSERT_TRUE(c.giftEgg && c.qipan && c.boss && c.itemFragment && c.flyChest && c.icon);
    EXPECT_EQ(c.flyChest->firstFreeInterAdTimes, 999);
    EXPECT_EQ(c.flyChest->refreshSeconds, 30);
    EXPECT_EQ(c.itemFragment->firstNoRewardAd, 0);
    EXPECT_EQ(c.boss->triggerInterAdTimes, 3);
    EXPECT_FALSE(c.fail1.has_value());
    EXPECT_TRUE(store().IsIconVisible("coinExchange"));
    EXPECT_FALSE(store().IsIconVisible("specialReward"));
    EXPECT_FALSE(store().IsIconVisible("noSuchSwitch"));
}

// A run of chances, each after `wait` seconds, with the decision expected.
struct Step {
    double wait;
    bool allowed;
};

struct RuleCase {
    const char* name;
    const char* config;  // null: the built-in configuration
    // Picks the section out of the loaded configuration by value. A plain function pointer is
    // enough because the lambdas capture nothing, and it lets the table be built before a store
    // exists.
    std::optional<SpecialAdCtg> (*section)(const catmerge::CommonAdCtg&);
    ABType type;
    std::vector<Step> steps;
};

// The waits separate the causes of refusal. In the gift egg row, chance 3 comes 100 s after an ad
// but is the first of its run, chance 6 is the second of its run but only 30 s after an ad, and
// chance 7 passes with a run of 3 and a gap of 130 s.
std::vector<RuleCase> ruleCases() {
    auto giftEgg = [](const catmerge::CommonAdCtg& c) { return c.giftEgg; };
    auto qipan = [](const catmerge::CommonAdCtg& c) { return c.qipan; };
    auto none = [](const catmerge::CommonAdCtg&) { return std::optional<SpecialAdCtg>(); };
    return {
        // trigger 2, free 2, common gap 60 s
        {"GiftEggEverySecondChanceUnderTheCommonGap",
         nullptr,
         giftEgg,
         ABType::GIFT_EGG,
         {{0, false}, {0, true}, {100, false}, {61, true}, {0, false}, {30, false}, {100, true}}},
        // trigger 2, free 3: the first two refused whatever the gap
        {"QipanFirstTwoChancesOfALifeAreFree",
         nullptr,
         qipan,
         ABType::ACHIEVEMENT,
         {{1000, false}, {1000, false}, {1000, true}}},
        {"OwnGapWhenNotOnTheCommonClock",
         R"({"ctl":{"timeGapAd":0,"giftEgg":{"commonInterCtl":0,"timeGapAd":100,"triggerInterAdTimes":1,)"
         R"("firstFreeInterAdTimes":1}}})",
         giftEgg,
         ABType::GIFT_EGG,
         {{0, true}, {50, false}, {51, true}}},
        // Scenes share the COMMON counter with one free chance.
        {"SharedCounterAfterTheFreeAllowance",
         R"({"ctl":{"timeGapAd":0,"isUserSameFreeInterAdEnter":1,"commonFreeInterAdCount":1,)"
         R"("giftEgg":{"firstFreeInterAdTimes":2}}})",
         giftEgg,
         ABType::GIFT_EGG,
         {{0, false}, {0, false}, {0, true}, {0, false}, {0, true}}},
        {"NoSectionOnlyTheCommonGapApplies", nullptr, none, ABType::GIFT_EGG, {{0, true}, {10, false}, {50, true}}},
        {"ConfigurationWithoutCtlLetsEveryChanceThrough",
         R"({"userTag":"B"})",
         none,
         ABType::COMBINE,
         {{0, true}, {0, true}, {0, true}}},
    };
}

class PacingRuleTable : public PacingTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(PacingRuleTable, DecidesEachChance) {
    const RuleCase& c = GetParam();
    // Has to precede buildRoot, where the store loads its configuration; text written later
    // wouldn't reach this rule.
    if (c.config) prefs->SetString(ABPresenter::kDefaultAbCtgKey, c.config);
    buildRoot();
    ABSpecialCtl rule(&store(), c.section(store().commonAdCtg), c.type);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        shift(c.steps[i].wait);
        EXPECT_EQ(chance(rule), c.steps[i].allowed) << "chance " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, PacingRuleTable, ::testing::ValuesIn(ruleCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Qipan needs a run of 2 and a total of 3. The second chance has the run but only a total of 2.
// After the restart the total is still 2 while the run is back at 0, so the third has the total
// but not the run, and the fourth has both.
TEST_F(PacingTest, ARefusedChanceStillCountsAndTotalsOutliveARestart) {
    buildRoot();
    ABSpecialCtl rule(&store(), store().commonAdCtg.qipan, ABType::ACHIEVEMENT);
    EXPECT_FALSE(chance(rule));
    EXPECT_EQ(store().GetInterAdTimes(ABType::ACHIEVEMENT), 1);
    EXPECT_EQ(storedTotals().value("3", 0.0), 1.0);
    EXPECT_FALSE(chance(rule));

    restart();
    ABSpecialCtl again(&store(), store().commonAdCtg.qipan, ABType::ACHIEVEMENT);
    EXPECT_EQ(store().GetInterAdTimes(ABType::ACHIEVEMENT), 0);
    EXPECT_FLOAT_EQ(store().GetInterAdTotalTimes(ABType::ACHIEVEMENT), 2.0f);
    // Total 3 reached, but the run counter (1) is below the trigger of 2.
    EXPECT_FALSE(chance(again));
    EXPECT_TRUE(chance(again));
}

TEST_F(PacingTest, CommonRuleWorksOnCommonInterWhateverItsType) {
    buildRoot();
    ABCommonInterCtl rule(&store(), ABType::GIFT_EGG);
    EXPECT_TRUE(chance(rule));
    EXPECT_EQ(store().GetInterAdTotalTimes(ABType::COMMON_INTER), 1.0f);
    EXPECT_EQ(store().GetInterAdTotalTimes(ABType::GIFT_EGG), 0.0f);
    shift(59);
    EXPECT_FALSE(chance(rule));
    // Brings the gap to exactly 60 s, which passes, so the limit is inclusive and the refusal at
    // 59 s did not restart the clock.
    shift(1);
    EXPECT_TRUE(chance(rule));
}

TEST_F(PacingTest, AStoredFractionalTotalIsComparedAsAFloat) {
    // giftEgg needs a total of 2: 0.5 + 1 falls short, 1.5 + 1 does not.
    for (float stored : {0.5f, 1.5f}) {
        prefs->SetString(ABPresenter::kTotalTimesKey, "{\"9\":" + std::to_string(stored) + "}");
        prefs->SetString(ABPresenter::kDefaultAbCtgKey,
                         R"({"ctl":{"giftEgg":{"triggerInterAdTimes":1,"firstFreeInterAdTimes":2}}})");
        // Each pass needs a new engine and root, because the preferences written above are read
        // when the root is built.
        freshEngine();
        buildRoot();
        ABSpecialCtl rule(&store(), store().commonAdCtg.giftEgg, ABType::GIFT_EGG);
        EXPECT_EQ(chance(rule), stored > 1.0f) << stored;
    }
}

TEST_F(PacingTest, FreeOffersOfTheRewardedAdFollowTheSection) {
    buildRoot();
    ABSpecialCtl giftEgg(&store(), store().commonAdCtg.giftEgg, ABType::GIFT_EGG);
    ABSpecialCtl fragment(&store(), store().commonAdCtg.itemFragment, ABType::ITEM_FRAGMENT);
    EXPECT_TRUE(giftEgg.FirstNoRewardAd());
    EXPECT_EQ(giftEgg.NoRewardAdTimes(), 1);
    EXPECT_FALSE(fragment.FirstNoRewardAd());
}

TEST_F(PacingTest, StartupRuleAllowsEverythingAndChangesNothing) {
    buildRoot();
    ABStartupCtl rule(&store(), std::nullopt, ABType::STARTUP);
    // Starts the common clock first. A rule that honoured the 60 s gap would refuse all three
    // chances below, as no time passes.
    store().SetCurInterAdTime(ABType::COMMON_INTER);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(chance(rule));
    EXPECT_TRUE(store().interAdTimesDic.empty());
    EXPECT_FALSE(prefs->HasKey(ABPresenter::kTotalTimesKey));
}

TEST_F(PacingTest, ARuleWhoseStoreIsGoneRefusesAndCountsNothing) {
    buildRoot();
    ABSpecialCtl rule(&store(), store().commonAdCtg.giftEgg, ABType::GIFT_EGG);
    freshEngine();
    // A first gift egg chance is refused with a live store too, its total of 1 being short of 2.
    // What proves that nothing was counted is the absent totals key below.
    EXPECT_FALSE(chance(rule));
    EXPECT_FALSE(prefs->HasKey(ABPresenter::kTotalTimesKey));
}

// Stored texts that cannot be read: the configuration falls back to the
// built-in one for the run, the totals start empty; the stored text stays.
struct CorruptCase {
    const char* name;
    const char* key;
    const char* text;
};

class CorruptStoredData : public PacingTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptStoredData, FallsBackWithALogLine) {
    const CorruptCase& c = GetParam();
    prefs->SetString(c.key, c.text);
    buildRoot();
    ASSERT_TRUE(root && root->ABPstr);
    EXPECT_TRUE(logged(engine::LogKind::Error, std::string("\"") + c.key + "\""));
    EXPECT_EQ(store().commonAdCtg.timeGapAd, 60);
    ASSERT_TRUE(store().commonAdCtg.giftEgg);
    EXPECT_EQ(store().GetInterAdTotalTimes(ABType::GIFT_EGG), 0.0f);
    // Loading leaves the damaged text as it was; for totals, the next counted chance replaces it.
    EXPECT_EQ(prefs->GetString(c.key), c.text);
    // The store keeps working: the next chance is counted and written whole.
    ABSpecialCtl rule(&store(), store().commonAdCtg.giftEgg, ABType::GIFT_EGG);
    EXPECT_FALSE(chance(rule));
    EXPECT_EQ(storedTotals().value("9", 0.0), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Pacing, CorruptStoredData,
                         ::testing::Values(CorruptCase{"ConfigNotJson", ABPresenter::kDefaultAbCtgKey, "{\"ctl\":"},
                                           CorruptCase{"ConfigNotAnObject", ABPresenter::kDefaultAbCtgKey, "[1,2]"},
                                           CorruptCase{"ConfigMemberOfWrongType", ABPresenter::kDefaultAbCtgKey,
                                                       R"({"ctl":{"timeGapAd":"sixty"}})"},
                                           CorruptCase{"ConfigSectionOfWrongType", ABPresenter::kDefaultAbCtgKey,
                                                       R"({"ctl":{"giftEgg":[2]}})"},
                                           CorruptCase{"TotalsNotJson", ABPresenter::kTotalTimesKey, "9=3"},
                                           CorruptCase{"TotalsNotAnObject", ABPresenter::kTotalTimesKey, "[3]"},
                                           CorruptCase{"TotalsMemberNotANumber", ABPresenter::kTotalTimesKey,
                                                       R"({"9":"3"})"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Totals are read member by member: the text under 9 is dropped and counts as 0, while the 2 under
// 3 survives.
TEST_F(PacingTest, ReadableTotalsBesideABadMemberAreKept) {
    prefs->SetString(ABPresenter::kTotalTimesKey, R"({"9":"x","3":2})");
    buildRoot();
    EXPECT_EQ(store().GetInterAdTotalTimes(ABType::ACHIEVEMENT), 2.0f);
    EXPECT_EQ(store().GetInterAdTotalTimes(ABType::GIFT_EGG), 0.0f);
}

}  // namespace
}  // namespace adstest
