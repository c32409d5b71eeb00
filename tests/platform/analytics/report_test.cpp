// SPDX-License-Identifier: MIT
#include "platform/analytics/report.h"

#include <functional>
#include <vector>

#include "../../reward/core/core_fixture.h"

namespace {

using catmerge::BridgeValues;
using catmerge::Report;

// Checks what Report hands to the bridge: the event name and the string map built from a status
// number, and the records sent as play time passes. The core fixture's bridge records the calls,
// so a test plays the answering side by running the stored callback. Report holds its timers in
// static members, so time adds up over the calls of a test and the order of calls matters.
class ReportTest : public rewardtest::RewardCoreTest {
protected:
    // Every event sent, as (name, parameters), oldest first.
    std::vector<std::pair<std::string, BridgeValues>> sent() {
        std::vector<std::pair<std::string, BridgeValues>> out;
        for (auto* c : bridge->callsOf("ReportEvent")) out.emplace_back(c->args[0], c->values);
        return out;
    }
};

TEST_F(ReportTest, StatusOperationsPickTheirMemberAndSendEmptyMapsForUnlistedStatuses) {
    struct Case {
        std::function<void()> call;
        const char* event;
        BridgeValues values;
    };
    // Sets listed statuses beside their neighbours: OffLine(2) gives a click of 0 and OffLine(3)
    // leaves click out, while an unlisted status such as GameCard(9) still sends the event with an
    // empty map.
    const Case cases[] = {
        {[] { Report::OffLine(1); }, "pop_offline", {{"appear", "1"}, {"click", "1"}}},
        {[] { Report::OffLine(2); }, "pop_offline", {{"appear", "1"}, {"click", "0"}}},
        {[] { Report::OffLine(3); }, "pop_offline", {{"appear", "1"}}},
        {[] { Report::GameCard(5); }, "homepage_card", {{"ads", "1"}}},
        {[] { Report::GameCard(8); }, "homepage_card", {{"clicks", "1"}}},
        {[] { Report::GameCard(9); }, "homepage_card", {}},
        {[] { Report::SignIn(3, 4); }, "homepage_sign", {{"button", "1"}, {"day", "4"}}},
        {[] { Report::SignIn(0, 0); }, "homepage_sign", {}},
        {[] { Report::Refresh(); }, "homepage_refresh", {{"click", "1"}}},
        {[] { Report::Refresh(2); }, "homepage_refresh", {{"item", "2000"}}},
        {[] { Report::Refresh(3); }, "homepage_refresh", {}},
        {[] { Report::ExchangeFree(4, 2); }, "exchange_free", {{"cash", "2"}}},
        {[] { Report::PropsGame(3); }, "props_game", {{"clicks", "2"}}},
        {[] { Report::achieveDialogAd(true, 1); }, "homepage_beat", {{"ad", "1"}}},
        {[] { Report::dragonRewardDialogShow(false, -1); }, "homepage_reward", {{"appear", "-1"}}},
        {[] { Report::BubbleChest(8); }, "homepage_bubble", {{"appear", "1"}}},
        {[] { Report::TimingChest(8); }, "homepage_timing", {}},
        {[] { Report::MysteriousChest(12); }, "chest_mysterious", {{"set", "1"}}},
        {[] { Report::FreeTrailClick(-1); }, "pack_free", {{"click", "1"}}},
        {[] { Report::FreeTrailClick(2); }, "pack_free", {{"ad", "2"}}},
        {[] { Report::dragonEnergyFull(-1); }, "homepage_full", {{"count", "1"}}},
        {[] { Report::LaunchpageLoading(true); }, "launchpage_loading", {{"success", "0"}}},
        {[] { Report::Buy(7, 2.5f); }, "homepage_buy", {{"click", "1"}, {"level", "7"}, {"price", "2.5"}}},
        {[] { Report::vpnStatus(true); }, "game_vpn", {{"state", "1"}}},
    };
    for (const Case& c : cases) {
        // Forgets earlier calls so the count of exactly one belongs to this case.
        bridge->calls.clear();
        c.call();
        auto events = sent();
        ASSERT_EQ(events.size(), 1u) << c.event;
        EXPECT_EQ(events[0].first, c.event);
        EXPECT_EQ(events[0].second, c.values) << c.event;
    }
}

TEST_F(ReportTest, OperationsWithoutAnEventSendNothing) {
    Report::dragonReward(1);
    Report::SdkItem(1, true);
    Report::LevelReward(1, 1);
    Report::HideLevelReward(1, 1);
    EXPECT_TRUE(sent().empty());
}

TEST_F(ReportTest, DoReportLogsAndConfirmsOnlyOnAYes) {
    int successes = 0, fails = 0;
    Report::DoReport(
        "x", {{"a", "1"}}, [&] { ++successes; }, [&] { ++fails; });
    Report::DoReport(
        "y", {}, [&] { ++successes; }, [&] { ++fails; });
    auto calls = bridge->callsOf("ReportEvent");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(logged("准备上报事件：x 属性：{\"a\":\"1\"}"));
    EXPECT_FALSE(logged("上报事件成功：x"));
    // Answers by hand: "1" runs the success function and "0" the failure function, once per
    // request.
    calls[0]->callback("1");
    calls[1]->callback("0");
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(fails, 1);
    EXPECT_TRUE(logged("上报事件成功：x 属性：{\"a\":\"1\"}"));
}

TEST_F(ReportTest, A400SecondRunReportsBandsOneToTenOnceEach) {
    std::vector<std::pair<float, std::string>> bands;  // (time reached, band)
    float t = 0;
    for (int i = 0; i < 20000; ++i) {  // 400 s in fixed steps of 0.02 s
        Report::ReportGameTime(0.02f);
        t += 0.02f;
        auto events = sent();
        if (events.size() > bands.size()) bands.emplace_back(t, events.back().second.at("record"));
    }
    // 400 s would reach band 13, so ten entries show that reporting ends at band 10, after 300 s.
    ASSERT_EQ(bands.size(), 10u);
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(bands[k - 1].second, std::to_string(k));
        // Summing 0.02 as a float drifts, so the moment may lie up to 0.05 s, about two steps,
        // from the multiple of 30.
        EXPECT_NEAR(bands[k - 1].first, 30.0f * k, 0.05f) << k;
    }
    EXPECT_EQ(Report::reportTime.size(), 10u);
}

TEST_F(ReportTest, ARunBandSkippedWithinOneStepIsNeverReported) {
    // 65 / 30 gives band 2 directly, and 65 + 30 = 95 gives band 3. The band follows from the
    // total after a step, so a long step loses the bands in between.
    Report::ReportGameTime(65.0f);  // passes over bands 1 and 2
    Report::ReportGameTime(30.0f);
    auto events = sent();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].second.at("record"), "2");
    EXPECT_EQ(events[1].second.at("record"), "3");
}

TEST_F(ReportTest, TheDayStartsFromItsStoredSecondsAndStopsAt700) {
    std::vector<float> passed;
    auto keep = [&](float v) { passed.push_back(v); };
    // The stored 95 seconds are taken at the first call and the step of 1 is added, which gives 96
    // and band 3. Later calls pass 95 again without setting the count back.
    Report::ReportDayGameTime(1, 95, keep);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].second, (BridgeValues{{"records", "3"}}));
    EXPECT_FLOAT_EQ(passed.at(0), 96);
    // 700 steps from 96 are more than enough to meet the limit, so the last calls of the loop
    // already fall on the stopped timer.
    for (int i = 0; i < 700; ++i) Report::ReportDayGameTime(1, 95, keep);
    std::vector<std::string> records;
    for (auto& [name, values] : sent()) records.push_back(values.at("records"));
    const std::vector<std::string> expected{"3",  "4",  "5",  "6",  "7",  "8",  "9", "10",
                                            "11", "12", "13", "14", "15", "16", "17"};
    EXPECT_EQ(records, expected);
    EXPECT_GE(Report::gameDayTime, 700);
    float stopped = Report::gameDayTime;
    Report::ReportDayGameTime(1, 95, keep);
    EXPECT_EQ(Report::gameDayTime, stopped);
}

TEST_F(ReportTest, LateDayBandsCatchUpOnePerStep) {
    Report::ReportDayGameTime(1, 399, {});  // 400 s: bands 10 to 13 are due
    // Steps of 0 s add no time, yet a step still sends one more due band. The four bands take the
    // first call and three of these; the last call finds nothing due.
    Report::ReportDayGameTime(0, 0, {});
    Report::ReportDayGameTime(0, 0, {});
    Report::ReportDayGameTime(0, 0, {});
    Report::ReportDayGameTime(0, 0, {});
    std::vector<std::string> records;
    for (auto& [name, values] : sent()) records.push_back(values.at("records"));
    EXPECT_EQ(records, (std::vector<std::string>{"10", "11", "12", "13"}));
}

}  // namespace
