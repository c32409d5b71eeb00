// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/gui/controls.h"
#include "framework/node/utils.h"
#include "game/dialogs/booster_fixture.h"
#include "game/dialogs/reward_dialog.h"
#include "platform/ads/ab_presenter.h"

namespace dialogstest {
namespace {

using catmerge::EventType;
using catmerge::RewardDialog;
using catmerge::RewardItem;
using catmerge::RewardType;

// Drives the reward dialog through its free, ad-paid, declined and offline-earnings paths, and
// checks both what the opener hears and what the store holds afterwards. For the ordinary boosters
// the stored free count under key 9 picks the path: 0 makes the dialog free, and a test that wants
// the ad path sets it to 1 before opening. Taps name a child of the dialog, while answers from the
// ad side come in through javaSays with the id of the request they belong to. Opening and closing
// take engine time, so tests step the engine and then look the dialog up again with find.
class RewardDialogTest : public BoosterTest {
protected:
    // What the opener heard.
    struct Heard {
        // One entry per call of the close callback, so a test can tell a single answer from a
        // repeated one and not just see the last value.
        std::vector<bool> results;
    };

    // The callback keeps a reference to heard, so heard must outlive the dialog. The half second
    // gives the dialog time to open, and the result is null if it did not. A payload that is not a
    // bool would make any_cast throw.
    RewardDialog* open(RewardType type, Heard& heard) {
        RewardItem item;
        item.rewardType = type;
        item.closeCallback = [&heard](const std::any& p) { heard.results.push_back(std::any_cast<bool>(p)); };
        catmerge::GNode::openDialog<RewardDialog>(item, false, false, "default");
        step(0.5);
        return find<RewardDialog>();
    }

    // A missing button also gives false, so a false result alone does not prove that the button is
    // there without its mark.
    bool showsAdMark(RewardDialog* dlg, const char* button) {
        auto* b = child(dlg, button) ? child(dlg, button)->as<engine::gui::GComponent>() : nullptr;
        return b && b->getController("adStatus")->selectedPage() != "noRewardAd";
    }

    int freeCount() { return store().GetFreeRewardCount(static_cast<int>(catmerge::ABType::GIFT_EGG)); }
};

TEST_F(RewardDialogTest, TheFirstBoosterDialogIsFreeAndUsesTheCountWhenItOpens) {
    Heard first;
    RewardDialog* dlg = open(RewardType::TYPE_DOUBLE_REWARD, first);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->CheckIsFree());
    EXPECT_FALSE(showsAdMark(dlg, "confirm"));
    // Read before any tap, so the count can only have moved through the opening itself. That is
    // why the next dialog is not free even though this one is declined.
    EXPECT_EQ(freeCount(), 1) << "spent when the dialog opens";
    EXPECT_EQ(prefs->GetInt("freeRewardCountFor9", -1), 1);

    tap(dlg, "noThanks");
    EXPECT_EQ(first.results, (std::vector<bool>{false}));
    EXPECT_EQ(adCalls(), 0) << "declining a free dialog asks for no interstitial";
    step(0.1);

    // Any later booster of types 0 to 2 needs an ad; the count stays.
    Heard second;
    // The first dialog was declined, yet its free use is gone, so this one takes the ad path.
    dlg = open(RewardType::TYPE_AUTO_CONBINE, second);
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(dlg->CheckIsFree());
    EXPECT_TRUE(showsAdMark(dlg, "confirm"));
    EXPECT_EQ(freeCount(), 1);
}

TEST_F(RewardDialogTest, AFreeGrantSetsTheSkillSecondsAndTellsTheOpenerBeforeClosing) {
    struct Case {
        RewardType type;
        const char* key;
        int expected;
    };
    for (const Case& c : {Case{RewardType::TYPE_DOUBLE_REWARD, "doubleCoinTime", 7200},
                          Case{RewardType::TYPE_AUTO_CONBINE, "autoConbineTime", 180}}) {
        // Opening a free dialog raises the count to 1, so without this reset the second case would
        // meet an ad dialog and its confirm would pay nothing.
        store().SetFreeRewardCount(9, 0);
        // Nonzero old values tell setting from adding: adding would leave 12200 and 270 seconds,
        // while the cases expect 7200 and 180.
        store().SetDoubleCoinTime(5000);
        store().SetAutoConbineTime(90);
        Heard heard;
        bool openWhenHeard = false;
        RewardItem item;
        item.rewardType = c.type;
        // Looks the dialog up during the call itself, since afterwards it could no longer be seen
        // which came first, the answer or the closing.
        item.closeCallback = [&](const std::any& p) {
            heard.results.push_back(std::any_cast<bool>(p));
            openWhenHeard = find<RewardDialog>() != nullptr;
        };
        catmerge::GNode::openDialog<RewardDialog>(item, false, false, "default");
        step(0.5);
        RewardDialog* dlg = find<RewardDialog>();
        ASSERT_NE(dlg, nullptr);
        tap(dlg, "confirm");
        EXPECT_EQ(prefs->GetInt(c.key, -1), c.expected) << c.key << ": set, not added";
        EXPECT_EQ(heard.results, (std::vector<bool>{true}));
        EXPECT_TRUE(openWhenHeard) << "the opener hears the result before the dialog goes";
        EXPECT_EQ(adCalls(), 0);
        step(0.1);
        EXPECT_EQ(find<RewardDialog>(), nullptr);
    }
}

TEST_F(RewardDialogTest, AnAdDialogPaysOnceWhateverTheTapsAndAnswers) {
    // A count of 1 means the free use is spent, so confirm has to ask for an ad.
    store().SetFreeRewardCount(9, 1);
    Heard heard;
    RewardDialog* dlg = open(RewardType::TYPE_AUTO_CONBINE, heard);
    ASSERT_NE(dlg, nullptr);
    tap(dlg, "confirm");
    tap(dlg, "confirm");
    EXPECT_EQ(adCalls("achieve"), 1) << "a second confirm while the ad is under way asks for nothing";
    EXPECT_TRUE(dlg->isBusy());
    tap(dlg, "noThanks");
    EXPECT_TRUE(heard.results.empty()) << "no decline while the ad is under way";

    // The id is kept because the repeated answers further down must name the same request.
    const std::string id = lastAdId();
    javaSays(id, "loadShow");
    EXPECT_EQ(prefs->GetInt("autoConbineTime", 0), 0) << "nothing before the ad was watched and closed";
    // Watching to the end and closing are separate answers, and the 180 seconds are checked after
    // both have arrived. The close without a playFinish is covered by the next test.
    javaSays(id, "playFinish");
    javaSays(id, "close");
    EXPECT_EQ(prefs->GetInt("autoConbineTime", 0), 180);
    // The same answers again, as a shell repeating itself would send them.
    for (const char* event : {"rewardFinish", "close", "playFinish", "close"}) javaSays(id, event);
    step(0.1);
    // One true although close arrived three times in all: the repeats neither call the opener
    // again nor add a false.
    EXPECT_EQ(heard.results, (std::vector<bool>{true}));
    EXPECT_EQ(find<RewardDialog>(), nullptr);
}

TEST_F(RewardDialogTest, AnAdThatDoesNotPayLeavesTheDialogToTryAgainOrDecline) {
    store().SetFreeRewardCount(9, 1);
    Heard heard;
    RewardDialog* dlg = open(RewardType::TYPE_DOUBLE_REWARD, heard);
    ASSERT_NE(dlg, nullptr);

    tap(dlg, "confirm");
    // This answers the first request. The dialog must stay open with its buttons usable, because
    // the same pointer is tapped again below.
    javaSays(lastAdId(), "loadFail");
    step(0.05);
    EXPECT_FALSE(dlg->isBusy()) << "a load failure ends the wait";

    tap(dlg, "confirm");
    EXPECT_EQ(adCalls("achieve"), 2);
    // Read again after the second confirm, so that the answers go to the new request and not to
    // the one that failed.
    const std::string id = lastAdId();
    javaSays(id, "loadShow");
    step(0.05);
    EXPECT_TRUE(dlg->isBusy()) << "the ad is showing";
    javaSays(id, "close");  // skipped: closed before it was watched
    step(0.05);
    EXPECT_FALSE(dlg->isBusy());
    EXPECT_EQ(prefs->GetInt("doubleCoinTime", 0), 0);

    // A skipped ad also leaves the decline open. The single false shows that neither failed
    // attempt had told the opener anything.
    tap(dlg, "noThanks");
    EXPECT_EQ(heard.results, (std::vector<bool>{false}));
    EXPECT_EQ(prefs->GetInt("doubleCoinTime", 0), 0);
}

TEST_F(RewardDialogTest, DecliningAnAdDialogOffersAnInterstitialAfterTheOpenerHeardFalse) {
    store().SetFreeRewardCount(9, 1);
    auto& pacing = *root->ABPstr;
    // Taken before the dialog opens, so the check below measures the change made by this one
    // decline and does not depend on the starting total.
    const float before = pacing.GetInterAdTotalTimes(catmerge::ABType::GIFT_EGG);
    Heard heard;
    RewardDialog* dlg = open(RewardType::TYPE_AUTO_CONBINE, heard);
    ASSERT_NE(dlg, nullptr);
    tap(dlg, "noThanks");
    EXPECT_EQ(heard.results, (std::vector<bool>{false}));
    EXPECT_EQ(pacing.GetInterAdTotalTimes(catmerge::ABType::GIFT_EGG), before + 1)
        << "the chance goes to the dialog's pacing rule";
}

TEST_F(RewardDialogTest, TheFirstExtraSeatIsFreeAndTheBoardHasItBeforeTheOpenerHears) {
    makeBoard();
    // A count of 5 would make another booster ask for an ad. The extra seat has its own first-use
    // flag, which is checked after the grant.
    store().SetFreeRewardCount(9, 5);  // the other boosters' free use does not matter
    const int seats = board->cellCount();
    Heard heard;
    bool seatThere = false;
    RewardItem item;
    item.rewardType = RewardType::TYPE_UNLOCK_PLACE;
    item.closeCallback = [&](const std::any& p) {
        heard.results.push_back(std::any_cast<bool>(p));
        // Compared inside the callback, so the seat must already be on the board at the moment the
        // opener is told.
        seatThere = board->cellCount() == seats + 1;
    };
    catmerge::GNode::openDialog<RewardDialog>(item, true, true, "default");
    step(0.5);
    RewardDialog* dlg = find<RewardDialog>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->CheckIsFree());
    tap(dlg, "confirm");
    EXPECT_TRUE(seatThere);
    EXPECT_EQ(heard.results, (std::vector<bool>{true}));
    EXPECT_FALSE(store().IsFirstUseUnlockPlace());
    step(0.1);

    Heard later;
    // The item is used again with a new callback, which keeps the second dialog's answers out of
    // the first list.
    item.closeCallback = [&later](const std::any& p) { later.results.push_back(std::any_cast<bool>(p)); };
    catmerge::GNode::openDialog<RewardDialog>(item, true, true, "default");
    step(0.5);
    dlg = find<RewardDialog>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(dlg->CheckIsFree()) << "every later extra seat needs an ad";
    tap(dlg, "confirm");
    EXPECT_EQ(adCalls("achieve"), 1);
}

TEST_F(RewardDialogTest, OfflineEarningsUseTheTimeAwayAndResetTheStampWhenTheDialogOpens) {
    makeBoard();
    placeCats({{0, 2}, {1, 3}});
    const std::int64_t now = catmerge::Utils::GetTimeStamp(eng->wallClock().now());
    // Puts the stamp 1000 before now. The expected amount is then worked out from the same
    // figures: cats of levels 2 and 3, a best level of 3 and 1000 of time away.
    store().SetLevelGameDate(now - 1000);
    const std::int64_t expected = store().GetOfflineReward({2, 3}, 3, 1000);
    // With an amount of 0 the doubled grant at the end would also be 0 and the test would prove
    // nothing.
    ASSERT_GT(expected, 0);
    store().SetFreeRewardCount(9, 1);

    Heard heard;
    RewardDialog* dlg = open(RewardType::TYPE_OFFLINE_BOX, heard);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->m_level_count, expected);
    EXPECT_EQ(child(dlg, "number")->text(), catmerge::Utils::FormatCatCoin(expected));
    // At least now, not equal to it, because the clock may move on between reading now and opening
    // the dialog.
    EXPECT_GE(store().GetLevelGameDate(), now) << "reset at opening, not when the earnings are taken";
    EXPECT_EQ(child(dlg, "offlineConfirmDouble")->text(), "Claim x2");

    placeCats({{0, 0}, {1, 0}});  // no production meanwhile: the balance moves by the grant only
    const std::int64_t coinsBefore = coins();
    tap(dlg, "offlineConfirmDouble");
    watchWholeAd(lastAdId());
    EXPECT_TRUE(dlg->isBusy()) << "the coins are in flight";
    // A click that reaches the free button during the flight takes nothing more.
    stage->fireClick(child(dlg, "offlineConfirmOne"));
    // Lets the coins land and the dialog close. With the amount shown as N, the balance must rise
    // by 2N; an extra N would mean the click in flight had paid too.
    step(5);
    EXPECT_EQ(coins() - coinsBefore, 2 * expected) << "exactly twice the amount shown";
    EXPECT_EQ(heard.results, (std::vector<bool>{true}));
    EXPECT_EQ(find<RewardDialog>(), nullptr);
}

TEST_F(RewardDialogTest, AParameterThatIsNoRewardItemOpensNothing) {
    // The payload holds an int, and the throw comes out of openDialog itself. The step afterwards
    // shows that no dialog was left waiting to open later.
    EXPECT_THROW(catmerge::GNode::openDialog<RewardDialog>(42, true, true, "default"), std::invalid_argument);
    step(0.1);
    EXPECT_EQ(find<RewardDialog>(), nullptr);
}

}  // namespace
}  // namespace dialogstest
