// SPDX-License-Identifier: MIT
#include "reward/core/sdk_report.h"

#include "core_fixture.h"
#include "reward/core/number_text.h"

namespace rewardtest {
namespace {

using catmerge::BridgeValues;
using catmerge::SDKReport;
using catmerge::TrackModel;

// Pins the text form of numbers and the events built from it. The number tests compare plain value
// tables. The event tests call the static reporters and then read back, by event name, what
// reached the bridge, so each expected map shows the exact strings sent. The last test goes the
// other way and feeds answers to the bridge to see which callback they choose.
TEST(NumberText, OneFixedFormOnEveryDevice) {
    using namespace catmerge::number_text;
    // The double nearest to 1.005 lies slightly below it, so rounding the binary value would give
    // "1.00"; the expected "1.01" needs rounding by the decimal value. -0.004 must lose its sign
    // along with its digits.
    const std::pair<double, const char*> two[] = {
        {1.5, "1.50"},    {0, "0.00"},     {1.005, "1.01"},  {1234.567, "1234.57"},
        {-0.004, "0.00"}, {-2.5, "-2.50"}, {9.999, "10.00"}, {1e7, "10000000.00"},
    };
    for (auto [v, text] : two) EXPECT_EQ(fixed2(v), text) << v;
    // The shortest text that reads back as the same double, without an exponent: 1e6 is written
    // out, and 0.1 + 0.2 needs all 17 digits because it differs from 0.3.
    const std::pair<double, const char*> shortest[] = {
        {2.5, "2.5"}, {1e6, "1000000"}, {0.0001, "0.0001"}, {-3, "-3"}, {0.1 + 0.2, "0.30000000000000004"},
    };
    for (auto [v, text] : shortest) EXPECT_EQ(plain(v), text) << v;
}

class SDKReportTest : public RewardCoreTest {};

TEST_F(SDKReportTest, EventsCarryTheirParametersInTheFixedNumberForm) {
    SDKReport::TrackLogin(1.5, true);
    SDKReport::TrackDoubleReward(12.345, "slot");
    SDKReport::TrackOnlineTime(7);
    SDKReport::Report("page_show");
    EXPECT_EQ(reported("sdk_login").at(0), (BridgeValues{{"interval", "1.50"}, {"is_successful", "1"}}));
    EXPECT_EQ(reported("sdk_double_reward").at(0), (BridgeValues{{"interval", "12.35"}, {"page_name", "slot"}}));
    // The online time goes out as a whole number, without the two decimals that the intervals
    // above get.
    EXPECT_EQ(reported("online_time").at(0), (BridgeValues{{"interval", "7"}}));
    EXPECT_TRUE(reported("page_show").at(0).empty());
    EXPECT_TRUE(logged("<color=#737373>上报事件：page_show, 属性：{}</color>"));
}

TEST_F(SDKReportTest, TheAdRebateCountGrowsOnlyWithSuccesses) {
    SDKReport::TrackAdRebate(1, true);
    // The failure repeats the count reached so far, so the three events carry 1, 1, 2. The
    // preference holds the same 2 at the end.
    SDKReport::TrackAdRebate(1, false);
    SDKReport::TrackAdRebate(1, true);
    auto events = reported("ad_rebate");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].at("ad_rebate_count"), "1");
    EXPECT_EQ(events[1].at("ad_rebate_count"), "1");
    EXPECT_EQ(events[1].at("is_successful"), "0");
    EXPECT_EQ(events[2].at("ad_rebate_count"), "2");
    EXPECT_EQ(prefs->GetInt("ad_rebate_count"), 2);
}

TEST_F(SDKReportTest, KeyEventsSkipEmptyEntriesButKeepTheirPositions) {
    std::vector<std::string> keys{"a", "", "c"};
    // The number in the event name is the entry's position counted from 1, so "c" is key_event3
    // although "" sent nothing. The parameter is called key1 in both events.
    SDKReport::TrackKeyEvent(&keys);
    SDKReport::TrackKeyEvent(nullptr);
    EXPECT_EQ(reported("key_event1").at(0), (BridgeValues{{"key1", "a"}}));
    EXPECT_TRUE(reported("key_event2").empty());
    EXPECT_EQ(reported("key_event3").at(0), (BridgeValues{{"key1", "c"}}));
    // Each entry sent is also passed to ReportAFEvent, with the event name as first argument. Two
    // calls mean that neither the empty entry nor the null list added one.
    auto af = bridge->callsOf("ReportAFEvent");
    ASSERT_EQ(af.size(), 2u);
    EXPECT_EQ(af[1]->args[0], "key_event3");
}

TEST_F(SDKReportTest, GamePassPutsTheLevelIntoTheCallersMap) {
    catmerge::TrackValues values{{"from", "board"}};
    // The level is written through the pointer, so the caller's own map is changed and not just
    // the event.
    SDKReport::TrackGamePass(3, &values);
    EXPECT_EQ(values.at("level"), "3");
    EXPECT_EQ(reported("game_pass").at(0), (BridgeValues{{"from", "board"}, {"level", "3"}}));
}

TEST_F(SDKReportTest, TheJavaAnswerChoosesTheCallback) {
    std::string heard;
    auto report = [&] {
        TrackModel::ReportEvent(
            "e", {}, [&] { heard += "s"; }, [&] { heard += "f"; });
    };
    // "1" adds s, "0" adds f, "2" and "" run neither callback, and "1|extra" adds s because the
    // part before the bar decides. That makes "sfs".
    for (const char* answer : {"1", "0", "2", "", "1|extra"}) {
        report();
        bridge->answer("ReportEvent", answer);
    }
    EXPECT_EQ(heard, "sfs");
    TrackModel::ReportUserProfile(
        {{"userTag", "t"}}, [&] { heard += "S"; }, [&] { heard += "F"; });
    bridge->answer("ReportUserProfile", "0");
    EXPECT_EQ(heard, "sfsF");
    // No answer follows this call, so an x in the text would mean that a callback ran on its own.
    TrackModel::ReportAFEvent(
        "af", {}, [&] { heard += "x"; }, [&] { heard += "x"; });
    EXPECT_EQ(heard, "sfsF");
}

}  // namespace
}  // namespace rewardtest
