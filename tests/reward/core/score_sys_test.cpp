// SPDX-License-Identifier: MIT
#include "reward/core/score_sys.h"

#include "core_fixture.h"
#include "reward/core/player_info.h"

namespace rewardtest {
namespace {

using catmerge::ScoreInfoSys;
using catmerge::ScoreSysModel;

// Covers the coin balances and the player's bonus figures, from the text answers of the Java
// bridge to the listeners told about a change. ScoreSysModel sends the requests and turns answers
// into callbacks; ScoreInfoSys caches balances by code and announces them. PlayerInfo has a
// listener list of its own for coin and bonus, and also keeps the newcomer counters in the
// preferences. Both fixtures record the announcements in order, so the tests can compare whole
// sequences.
class ScoreTest : public RewardCoreTest {
protected:
    std::vector<std::pair<std::string, double>> heard;
    ScoreTest() {
        // The listener list is static and the handler captures this, so it must not be called once
        // the test object is gone.
        ScoreInfoSys::scoreSyncListener.add(
            [this](const std::string& code, double coin) { heard.emplace_back(code, coin); });
    }
};

TEST_F(ScoreTest, BalancesAreCachedUnderTheAnswersOwnCodeAndAnnounced) {
    catmerge::SDKConfig config;
    config.currencyConfig = std::vector<catmerge::CoinCodes>{{"item_1", "Gold", ""}, {"item_2", "Cash", ""}};
    // Has to come before InitUserScoreInfo, which asks for one balance per configured currency,
    // here two.
    catmerge::SDKConfig::SetInstance(config);
    ScoreInfoSys::InitUserScoreInfo();
    ASSERT_EQ(bridge->callsOf("GetCoinConfigList").size(), 1u);
    auto balances = bridge->callsOf("GetUserCoinInfo");
    ASSERT_EQ(balances.size(), 2u);
    // Answers in any order; the second answers for another code than asked.
    balances[1]->callback(R"(1|{"coin":2.5,"sysCode":"item_2","balance":"2.5"})");
    balances[0]->callback(R"(1|{"coin":7,"sysCode":"item_9"})");
    // Announcements follow the order of the answers, not that of the requests.
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, double>>{{"item_2", 2.5}, {"item_9", 7}}));
    EXPECT_EQ(ScoreInfoSys::GetUserScoreInfoBySysCode("item_9")->coin, 7);
    // item_1 was asked for, but its answer named item_9, so nothing is cached under the code that
    // was asked.
    EXPECT_FALSE(ScoreInfoSys::GetUserScoreInfoBySysCode("item_1"));

    // A cached balance is overwritten, not added to: 2.5 becomes 4.
    ScoreInfoSys::UpdateScore("item_2", 4);
    ScoreInfoSys::UpdateScore("item_5", 1);  // not cached: told, not added
    EXPECT_EQ(ScoreInfoSys::GetUserScoreInfoBySysCode("item_2")->coin, 4);
    EXPECT_FALSE(ScoreInfoSys::GetUserScoreInfoBySysCode("item_5"));
    EXPECT_EQ(heard.back(), (std::pair<std::string, double>{"item_5", 1}));
}

TEST_F(ScoreTest, AnswersChooseTheCallbackAndUnreadableJsonFails) {
    std::string seen;
    auto ask = [&] {
        ScoreSysModel::GetUserCoinInfo(
            "item_1", [&](const catmerge::SceneAdSdkCoinModel&) { seen += "s"; }, [&] { seen += "f"; });
    };
    for (const char* answer : {"1|{\"coin\":1}", "0", "1|{\"coin\":\"lots\"}", "1|nope", "2|{}", ""}) {
        ask();
        bridge->answer("GetUserCoinInfo", answer);
    }
    // Six answers leave four letters: one success and three failures. The remaining answers call
    // neither callback, so a caller cannot count on hearing back.
    EXPECT_EQ(seen, "sfff");
    // Even the successful answer is not announced, because a direct call to ScoreSysModel does not
    // tell the listeners.
    EXPECT_TRUE(heard.empty());
}

TEST_F(ScoreTest, CoinKindsAreKeptEvenWhenEmpty) {
    int calls = 0;
    ScoreSysModel::GetCoinConfigList([&](const std::vector<catmerge::SceneAdSdkCoinConfig>& list) {
        ++calls;
        EXPECT_TRUE(list.empty());
    });
    // With an entry already in place, the empty array below proves that the answer replaced the
    // old list.
    ScoreInfoSys::coinConfigArr.push_back({});
    bridge->answer("GetCoinConfigList", "1|[]");
    // An empty list is a valid answer and still reaches the callback.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ScoreInfoSys::coinConfigArr.empty());
}

TEST_F(ScoreTest, CoinCountsGoToJavaInOneFixedForm) {
    std::optional<catmerge::SceneAdSdkCreditsModel> credit;
    ScoreSysModel::AddUserScore("item_2", "10220", "memo", 2.5,
                                [&](const catmerge::SceneAdSdkCreditsModel& c) { credit = c; });
    ScoreSysModel::SubUserScore("item_2", "10220", "memo", 1e6);
    EXPECT_EQ(bridge->callsOf("AddUserScore")[0]->args, (std::vector<std::string>{"item_2", "10220", "memo", "2.5"}));
    // A count of 1e6 is written out in full; default stream formatting would give 1e+06.
    EXPECT_EQ(bridge->callsOf("SubUserScore")[0]->args[3], "1000000");
    bridge->answer("AddUserScore", R"(1|{"optCoin":2.5,"userCoin":{"sysCode":"item_2","coin":12.5},)"
                                   R"("userCoinDetail":{"requestNo":"r1","beforeCoin":10,"actualCoin":12.5}})");
    // Stays empty if the callback did not run, so this must hold before the values are read.
    ASSERT_TRUE(credit);
    EXPECT_EQ(credit->userCoinDetail.actualCoin, 12.5);
    EXPECT_EQ(credit->userCoin.sysCode, "item_2");
}

TEST_F(ScoreTest, ABrokenListenerDoesNotStopTheOthers) {
    // The throwing listener sits between the fixture's, added first, and the counter, added next,
    // so a throw that ended the loop would leave the counter at 0.
    ScoreInfoSys::scoreSyncListener.add([](const std::string&, double) { throw std::runtime_error("broken"); });
    int after = 0;
    ScoreInfoSys::scoreSyncListener.add([&](const std::string&, double) { ++after; });
    ScoreInfoSys::UpdateScore("item_1", 1);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(logged("broken"));
}

// Records each announcement as a pair of coin and bonus.
class PlayerInfoTest : public RewardCoreTest {
protected:
    std::vector<std::pair<double, double>> heard;
    PlayerInfoTest() {
        catmerge::PlayerInfo::scoreSyncListener.add([this](double c, double b) { heard.emplace_back(c, b); });
    }
};

TEST_F(PlayerInfoTest, TheAnnouncedBonusFollowsTheLastCoinInformation) {
    using catmerge::PlayerInfo;
    // No coin information has arrived yet, so the bonus announced is 0.
    PlayerInfo::UpdateScore(5.0);
    catmerge::QZAdRebateCoinInfo info;
    info.todayBonus = 2;
    info.yesterdayBonus = 3;
    // Announces by itself: the coin of the new information, 0, with 2 + 3 = 5 as bonus.
    PlayerInfo::OnCoinInfo(info);
    PlayerInfo::UpdateScore(10.0);
    // The second argument replaces today's bonus, so the sum becomes 4 + 3 = 7.
    PlayerInfo::UpdateScore(10.0, 4.0);
    // With take at 1 yesterday's 3 no longer counts, and the next announcement carries today's 4
    // alone.
    PlayerInfo::PlayerWithdrawInfo->take = 1;
    PlayerInfo::UpdateScore(10.0);
    EXPECT_EQ(heard, (std::vector<std::pair<double, double>>{{5, 0}, {0, 5}, {10, 5}, {10, 7}, {10, 4}}));
    EXPECT_EQ(PlayerInfo::PlayerWithdrawInfo->todayBonus, 4);
    EXPECT_EQ(PlayerInfo::PlayerWithdrawInfo->coin, 10);

    // Without coin information there is nothing to add to, and the bonus passed in is announced as
    // it is.
    PlayerInfo::PlayerWithdrawInfo.reset();
    PlayerInfo::UpdateScore(1.0, 4.0);
    EXPECT_EQ(heard.back(), (std::pair<double, double>{1, 4}));
}

TEST_F(PlayerInfoTest, NewcomerCountersGrowOnlyWhileTheCampaignRuns) {
    using catmerge::NewcomerWelfareTaskType;
    using catmerge::PlayerInfo;
    // The guide key is not set yet, so this call must leave the counter at 0.
    PlayerInfo::AddNewcomerWelfareData(NewcomerWelfareTaskType::game_level, 1);
    EXPECT_EQ(PlayerInfo::GetNewcomerWelfareData("game_level"), 0);
    prefs->SetInt(PlayerInfo::kNewcomerWelfareGuideKey, 1);
    PlayerInfo::AddNewcomerWelfareData(NewcomerWelfareTaskType::game_level, 1);
    PlayerInfo::AddNewcomerWelfareData(NewcomerWelfareTaskType::ad_num, 2);
    // The preference key is a fixed prefix plus the task name with its first letter in upper case,
    // so renaming a task loses its stored count.
    EXPECT_EQ(prefs->GetInt("NewcomerWelfareGame_level"), 1);
    EXPECT_EQ(PlayerInfo::GetNewcomerWelfareData(NewcomerWelfareTaskType::ad_num), 2);
    // A setter call with the name "level" gives 0 instead of the value passed, while "invite" is
    // accepted and returns the new count.
    EXPECT_EQ(PlayerInfo::SetNewcomerWelfareData("level", 5), 0);
    EXPECT_EQ(PlayerInfo::SetNewcomerWelfareData("invite", 5), 5);
    EXPECT_EQ(prefs->GetInt("NewcomerWelfareInvite"), 5);

    bridge->installed = {"app.a", "app.b"};
    prefs->SetInt("NewcomerWelfareInstall", 1);
    PlayerInfo::CheckInstalledCount({{0, "app.a"}, {0, "app.b"}, {1, "app.c"}, {0, "app.d"}});
    EXPECT_EQ(PlayerInfo::GetNewcomerWelfareData(NewcomerWelfareTaskType::install), 3);
    // This list could account for one app at most, yet the count stays at 3: a later, shorter list
    // does not lower it.
    PlayerInfo::CheckInstalledCount({{0, "app.a"}});
    EXPECT_EQ(PlayerInfo::GetNewcomerWelfareData(NewcomerWelfareTaskType::install), 3);
}

}  // namespace
}  // namespace rewardtest
