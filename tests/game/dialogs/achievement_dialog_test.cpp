// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/gui/controller.h"
#include "engine/gui/glist.h"
#include "framework/state/items.h"
#include "game/dialogs/achievement_dialog.h"
#include "game/dialogs/popup_fixture.h"

namespace dialogstest {
namespace {

using catmerge::AchieveDlgParam;
using catmerge::AchievementDialog;
using catmerge::EventType;
using catmerge::Item;
using catmerge::ItemType;

// From the claim: spin 3 s, reveal (at most 1 s + 0.25 s), the digits 1 s, the
// flight 0.1 s later and its landing about 2.2 s after that.
constexpr double kClaimToLanding = 8.0;

// Opens the dialog with known values and records how it closes. The default item is 4 money with
// the record s1, whose multiplier is 2.5, so a full claim pays 10 and a decline 4. The score 9
// passed in should come back through the close callback.
class AchievementDialogTest : public PopupTest {
protected:
    AchievementDialog* open(EventType situation, Item item = Item{ItemType::MONEY, "", "s1", 4}) {
        AchieveDlgParam p;
        p.item = item;
        p.type = situation;
        p.np._i = 9;
        p.closeCallfunc = scoreRecorder();
        return openQueued<AchievementDialog>(p);
    }
    // Reads what is on screen. The list's children are only the cells in view, so each child index
    // is mapped to its item index first. A cell out of view gives a text that matches no expected
    // one, whereas the dialog's own cellText also answers for cells out of view.
    std::string cellText(AchievementDialog* dlg, int index) {
        engine::gui::GList* list = dlg->timesWheel.get();
        for (int c = 0; c < list->numChildren(); ++c)
            if (list->childIndexToItemIndex(c) == index) return list->getChildAt(c)->text();
        return "(not in view)";
    }
    void claim(AchievementDialog* dlg) {
        stage->tapObject(dlg->claimBtn.get());
        // The tap is handled in the next frame, so one short tick follows; the timings below start
        // from here.
        eng->tick(0.01f);
    }
    void decline(AchievementDialog* dlg) {
        stage->tapObject(dlg->m_returnTxt.get());
        eng->tick(0.01f);
    }
    float money() { return store().GetMoney(); }
};

// The built-in pacing gives each of the boss, board and gift-egg situations one
// free pop-up, spent with its own flag as it opens; the monster one never is.
TEST_F(AchievementDialogTest, TheFirstPopUpOfEachSituationButTheMonsterIsFree) {
    // A null flag marks the situation without a free pop-up. The expectations in the loop are
    // derived from it, so a new situation needs only one more row.
    struct Case {
        EventType situation;
        const char* flag;
    };
    for (const Case& c :
         {Case{EventType::EV_REWARD_BOSS, "firstBossReward"}, Case{EventType::EV_REWARD_QIPAN, "firstQipanReward"},
          Case{EventType::EV_REWARD_GIFT_EGG, "firstGiftEggReward"}, Case{EventType::EV_REWARD_MONSTER, nullptr}}) {
        SCOPED_TRACE(static_cast<int>(c.situation));
        AchievementDialog* dlg = open(c.situation);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->isFree(), c.flag != nullptr);
        if (c.flag != nullptr) {
            // Checked before anything is claimed: closing the pop-up without a claim does not give
            // the free one back.
            EXPECT_EQ(prefs->GetInt(c.flag, 0), 1) << "spent as it opens";
        }
        EXPECT_EQ(dlg->claimBtn->getController("adType")->selectedPage(), c.flag ? "inter" : "reward");
        // The decline appears 3 s after opening, so 3.1 s is just enough to tell a hidden one from
        // one that is merely late.
        step(3.1);
        EXPECT_EQ(dlg->m_returnTxt->visible(), c.flag == nullptr) << "a free pop-up shows no decline";
        dlg->closeDialog();
        // Gives the closed dialog time to go before the same situation is opened again.
        step(0.1);

        dlg = open(c.situation);
        ASSERT_NE(dlg, nullptr);
        EXPECT_FALSE(dlg->isFree()) << "the second one asks for an ad";
        dlg->closeDialog();
        step(0.1);
    }
}

TEST_F(AchievementDialogTest, TheWheelStopsOnCell37WhichCarriesTheItemsMultiplier) {
    AchievementDialog* dlg = open(EventType::EV_REWARD_QIPAN);
    ASSERT_NE(dlg, nullptr);
    EXPECT_FLOAT_EQ(dlg->multiplier(), 2.5f);
    // Cell 7 lies in the same slot as 22, 37 and 52, which are 15 apart (37 = 2 x 15 + 7), but it
    // shows "x?" until the spin.
    EXPECT_EQ(cellText(dlg, 7), "x?");
    EXPECT_EQ(dlg->cellText(22), "x2.5");
    claim(dlg);
    EXPECT_FALSE(dlg->claimBtn->visible());
    // With the claim's own 0.01 s this is 2.91 s into the 3 s spin, so nothing is selected yet.
    // The next 0.2 s passes the stop.
    step(2.9);
    EXPECT_EQ(dlg->timesWheel->selectedIndex(), -1);
    step(0.2);
    EXPECT_EQ(dlg->timesWheel->selectedIndex(), AchievementDialog::kStopCell);
    EXPECT_EQ(cellText(dlg, 37), "x2.5");
    for (int cell : {22, 37, 52}) EXPECT_EQ(dlg->cellText(cell), "x2.5") << "slot 7 never moves";

    // The tag pops up after the free reveal's 1 s pause; then the amount rolls to 4 x 2.5.
    step(0.8);
    EXPECT_FALSE(dlg->finalTimesTag->visible());
    step(0.3);
    EXPECT_TRUE(dlg->finalTimesTag->visible());
    EXPECT_EQ(dlg->finalTimesTag->getChild("n12")->text(), "x2.5");
    step(1.5);
    EXPECT_EQ(dlg->numtxt->text(), "[b]+[/b]10");
}

TEST_F(AchievementDialogTest, AFreeClaimPaysTheMultipliedAmountOnceOnLandingThenCloses) {
    AchievementDialog* dlg = open(EventType::EV_REWARD_QIPAN);
    ASSERT_NE(dlg, nullptr);
    claim(dlg);
    // The second tap must not start a second payout. The claim button is hidden by the first one,
    // and the extra 5 s at the end would reveal a late second payment.
    claim(dlg);
    step(kClaimToLanding);
    EXPECT_FLOAT_EQ(money(), 10);
    EXPECT_EQ(find<AchievementDialog>(), nullptr);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(lastScore, 9) << "the opener's score comes back";
    step(5);
    EXPECT_FLOAT_EQ(money(), 10);
}

// Both buttons do nothing while the ad runs; its completion pays amount x
// multiplier once, and a late second answer from the Java layer pays nothing.
TEST_F(AchievementDialogTest, AnAdClaimPaysOnceEvenWithTheDeclineTappedDuringTheAd) {
    AchievementDialog* dlg = open(EventType::EV_REWARD_MONSTER);
    ASSERT_NE(dlg, nullptr);
    // The decline has to be visible before the claim, or tapping it during the ad would prove
    // nothing.
    step(3.1);
    ASSERT_TRUE(dlg->m_returnTxt->visible());
    claim(dlg);
    EXPECT_EQ(adCalls("achieve"), 1);
    EXPECT_TRUE(dlg->adPending());
    const std::string id = lastAdId();
    javaSays(id, "loadShow");
    decline(dlg);
    claim(dlg);
    EXPECT_EQ(adCalls("achieve"), 1) << "no second ad";
    EXPECT_EQ(adCalls("no_thanks"), 0) << "the decline did nothing";
    EXPECT_NE(find<AchievementDialog>(), nullptr);
    for (const char* event : {"playFinish", "rewardFinish", "close"}) javaSays(id, event);
    // The reward is reported again under the same id after the ad has closed. Paying on each
    // report would make the balance 20 instead of 10.
    for (const char* event : {"rewardFinish", "close"}) javaSays(id, event);
    EXPECT_FALSE(dlg->m_returnTxt->visible());
    step(kClaimToLanding);
    EXPECT_FLOAT_EQ(money(), 10);
    EXPECT_EQ(closes, 1);
}

TEST_F(AchievementDialogTest, AnAdClosedUnwatchedGivesTheButtonsBackAndTheDeclinePaysThePlainAmount) {
    AchievementDialog* dlg = open(EventType::EV_REWARD_MONSTER);
    ASSERT_NE(dlg, nullptr);
    step(3.1);
    claim(dlg);
    const std::string id = lastAdId();
    javaSays(id, "loadShow");
    // The ad closes without a rewardFinish, so nothing is earned and the pending state ends. The
    // decline then works again and pays the plain 4.
    javaSays(id, "close");
    EXPECT_FALSE(dlg->adPending());
    decline(dlg);
    // The close callback runs with the decline itself, while the money is read only after 3 s,
    // when its flight has had time to land.
    EXPECT_EQ(closes, 1);
    step(3);
    EXPECT_FLOAT_EQ(money(), 4);
    EXPECT_EQ(find<AchievementDialog>(), nullptr);
}

TEST_F(AchievementDialogTest, AnAdCompletingAfterTheDialogClosedPaysNothing) {
    AchievementDialog* dlg = open(EventType::EV_REWARD_MONSTER);
    ASSERT_NE(dlg, nullptr);
    claim(dlg);
    const std::string id = lastAdId();
    javaSays(id, "loadShow");
    dlg->closeDialog();
    // The ad is completed in full, reward included, but the dialog that asked for it is gone. The
    // balance stays 0 and the close callback is not called a second time.
    watchWholeAd(id);
    step(kClaimToLanding);
    EXPECT_FLOAT_EQ(money(), 0);
    EXPECT_EQ(closes, 1);
}

// An item without a record id has the multiplier 1: the wheel still spins and
// the plain amount is paid.
TEST_F(AchievementDialogTest, AnItemWithoutARecordStillSpinsAndPaysThePlainAmount) {
    // The third field, the record id, is empty here, so the amount stays 3 x 1.
    AchievementDialog* dlg = open(EventType::EV_REWARD_QIPAN, Item{ItemType::MONEY, "", "", 3});
    ASSERT_NE(dlg, nullptr);
    EXPECT_FLOAT_EQ(dlg->multiplier(), 1);
    claim(dlg);
    step(3.1);
    EXPECT_EQ(dlg->timesWheel->selectedIndex(), AchievementDialog::kStopCell);
    step(kClaimToLanding);
    EXPECT_FLOAT_EQ(money(), 3);
}

TEST_F(AchievementDialogTest, TheBossPopUpShowsItsPanelLateWithConfetti) {
    AchieveDlgParam p;
    p.item = Item{ItemType::MONEY, "", "s1", 4};
    p.type = EventType::EV_REWARD_BOSS;
    catmerge::GNode::openDialog<AchievementDialog>(p, false, false, "default");
    // The panel is still hidden after 0.2 s and visible after 0.4 s, so its delay lies between the
    // two. The confetti on both sides already exists at the first check.
    step(0.2);
    AchievementDialog* dlg = find<AchievementDialog>();
    ASSERT_NE(dlg, nullptr);
    engine::gui::GObject* panel = child(dlg, "n5");
    EXPECT_FALSE(panel->visible());
    EXPECT_NE(dlg->mEffL->nativeObject(), nullptr);
    EXPECT_NE(dlg->mEffR->nativeObject(), nullptr);
    step(0.2);
    EXPECT_TRUE(panel->visible());
}

}  // namespace
}  // namespace dialogstest
