// SPDX-License-Identifier: MIT
// The newcomer gift, the seven-day sign-in panel and the synthesis pop-up.
#include <gtest/gtest.h>

#include "engine/gui/controller.h"
#include "engine/gui/controls.h"
#include "engine/gui/loader.h"
#include "framework/node/utils.h"
#include "framework/state/items.h"
#include "game/board/params.h"
#include "game/dialogs/achievement_dialog.h"
#include "game/dialogs/new_people_reward_dialog.h"
#include "game/dialogs/popup_fixture.h"
#include "game/dialogs/signin_dialog.h"
#include "game/dialogs/synthesis_dragon_dialog.h"

namespace dialogstest {
namespace {

using catmerge::NewPeopleRewardDialog;
using catmerge::SigninDialog;
using catmerge::SynthesisDragonDialog;

// 2027-01-15 12:00 UTC: noon, so a few hours either way stay on that day.
constexpr double kNoon = 1800000000 - 1800000000 % 86400 + 43200;
// Seconds in a day. Added to kNoon it gives noon of the following day, so a test crosses exactly
// one date change per kDay.
constexpr double kDay = 86400;

// ---- newcomer gift ----

class NewPeopleTest : public PopupTest {
protected:
    // Counts closings through the fixture's counter and waits for the opening to finish, so the
    // claim button is ready to be tapped on return.
    NewPeopleRewardDialog* open() {
        catmerge::CommonParam1 p;
        p.funcDic["closeEv"] = [this](const std::any&) { ++closes; };
        return openQueued<NewPeopleRewardDialog>(p);
    }
};

TEST_F(NewPeopleTest, TheGiftPays3000OnceOnLandingAfterTheDialogClosed) {
    NewPeopleRewardDialog* dlg = open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(child(dlg, "number")->text(), "+3000");
    EXPECT_EQ(dlg->confirmBtn->getController("adType")->selectedIndex(), 1);
    stage->tapObject(dlg->confirmBtn.get());
    // Just enough to handle the tap. The checks below look at the state right after the claim,
    // before the closing or the flight has got anywhere.
    eng->tick(0.01f);
    // The flag is set at the claim, not when the money lands, so nothing that happens during the
    // flight can make the gift available again.
    EXPECT_TRUE(store().GetNewPeopleRewardFinish()) << "the claim spends the gift";
    EXPECT_FALSE(dlg->confirmBtn->touchable()) << "the button takes no second tap";
    // Calls the handler directly, past the untouchable button. The handler has to refuse a repeat
    // itself, or the final balance would be 6000 instead of 3000.
    dlg->onClaim();
    step(0.5);
    EXPECT_EQ(find<NewPeopleRewardDialog>(), nullptr);
    EXPECT_EQ(closes, 1);
    EXPECT_FLOAT_EQ(store().GetMoney(), 0) << "the money is still flying";
    step(2.5);
    EXPECT_FLOAT_EQ(store().GetMoney(), 3000);

    // Once claimed, an opening closes at once and pays nothing.
    catmerge::CommonParam1 p;
    p.funcDic["closeEv"] = [this](const std::any&) { ++closes; };
    catmerge::GNode::openDialog<NewPeopleRewardDialog>(p, false, false, "default");
    step(0.1);
    EXPECT_EQ(find<NewPeopleRewardDialog>(), nullptr);
    // The callback also runs for a dialog that closes as it opens, so whoever waits for it can
    // carry on.
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(layer->isBusy()) << "the queue goes on";
    // As long as the paid flight took in total, so a wrongly started second payment would have
    // landed by the check.
    step(3);
    EXPECT_FLOAT_EQ(store().GetMoney(), 3000);
}

// ---- sign-in panel ----

class SigninTest : public PopupTest {
protected:
    // The clock is set before any panel opens, because the sign-in state is worked out from the
    // current day.
    SigninTest() { eng->wallClock().set(kNoon); }
    SigninDialog* open() { return openQueued<SigninDialog>(std::any{}); }
    void claim(SigninDialog* dlg) {
        stage->tapObject(dlg->btnClaim.get());
        eng->tick(0.01f);
    }
    // Day cells are named "day1" to "day7"; the page of their state controller is "normal",
    // "today" or "signed".
    std::string dayState(SigninDialog* dlg, int day) {
        auto* cell = child(dlg, "day" + std::to_string(day))->as<engine::gui::GComponent>();
        return cell->getController("state")->selectedPage();
    }
    // Closes the panel and lets the flight of a claim land.
    void closeAndLand(SigninDialog* dlg) {
        dlg->closeDialog();
        step(3);
    }
};

TEST_F(SigninTest, ThePanelShowsTheSevenDaysAmounts) {
    SigninDialog* dlg = open();
    ASSERT_NE(dlg, nullptr);
    const char* amounts[] = {"500", "200", "200", "500", "200", "500"};
    // Days 1 to 6 keep their amount in n5, while the day 7 cell has its own layout with the amount
    // in n2 and is checked separately below.
    for (int day = 1; day <= 6; ++day)
        EXPECT_EQ(child(dlg, "day" + std::to_string(day) + ".n5")->text(), amounts[day - 1]);
    EXPECT_EQ(child(dlg, "day7.n2")->text(), "1999");
    EXPECT_EQ(dayState(dlg, 1), "today");
    EXPECT_EQ(dayState(dlg, 2), "normal");
}

// A sign-in allows one move of the cycle, and the first adjustment on a later day uses it up. On
// the sign-in day the current day stays 1, a day later it becomes 2 and the flag is cleared.
// Further calls, even two more days on, leave it at 2, so missed days do not skip rewards.
TEST_F(SigninTest, TheCycleMovesOnOnceACalendarDayAfterASignIn) {
    SigninDialog* dlg = open();
    ASSERT_NE(dlg, nullptr);
    claim(dlg);
    EXPECT_EQ(store().GetSignedDay(), 1);
    EXPECT_EQ(store().GetSignedDate(), catmerge::Utils::CurrentDayTimestamp());
    dlg->AdjustCurSignDay();
    EXPECT_EQ(store().GetCurSignDay(), 1) << "nothing on the sign-in day";
    eng->wallClock().set(kNoon + kDay);
    dlg->AdjustCurSignDay();
    EXPECT_EQ(store().GetCurSignDay(), 2) << "one on the next day";
    EXPECT_FALSE(store().GetToNextSignDay());
    dlg->AdjustCurSignDay();
    eng->wallClock().set(kNoon + 3 * kDay);
    dlg->AdjustCurSignDay();
    EXPECT_EQ(store().GetCurSignDay(), 2) << "nothing more until the next sign-in";
}

// Each day's claim pays that day's gold once; day 7 is followed by day 1.
TEST_F(SigninTest, OneClaimADayPaysTheDaysGoldAndDaySevenWrapsToDayOne) {
    const float amounts[] = {500, 200, 200, 500, 200, 500, 1999, 500};
    float expected = 0;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        eng->wallClock().set(kNoon + i * kDay);
        SigninDialog* dlg = open();
        ASSERT_NE(dlg, nullptr);
        // The current day runs from 1 to 7 and wraps: i = 6 gives day 7, and i = 7 gives 7 % 7 + 1
        // = 1.
        EXPECT_EQ(store().GetCurSignDay(), i % 7 + 1);
        EXPECT_FALSE(dlg->btnClaim->grayed());
        claim(dlg);
        EXPECT_TRUE(dlg->btnClaim->grayed());
        EXPECT_EQ(dayState(dlg, i % 7 + 1), "signed");
        // Goes past the grayed button, so the handler itself must hold the limit of one claim a
        // day. A second payment would break the running total checked after the landing.
        dlg->onClaim();  // a second claim on the same day
        expected += amounts[i];
        closeAndLand(dlg);
        // Gold is compared as a running total, which catches a missing payment as well as a double
        // one. After seven days it is 4099, and the wrapped day 1 brings it to 4599.
        EXPECT_FLOAT_EQ(store().GetGold(), expected);
    }
    // The signed-day count goes on past 7; only the current day wraps.
    EXPECT_EQ(store().GetSignedDay(), 8);
}

// The closing takes 0.4 / 1.5, about 0.27 seconds. After 0.2 seconds the panel is therefore still
// there and after 0.3 it is gone. Touches are blocked meanwhile, so nothing can be claimed on a
// closing panel.
TEST_F(SigninTest, ClosingPlaysTheOpeningBackwardsFaster) {
    SigninDialog* dlg = open();
    ASSERT_NE(dlg, nullptr);
    stage->tapObject(child(dlg, "n4"));
    eng->tick(0.01f);
    EXPECT_FALSE(dlg->m_dialogUI->touchable());
    step(0.2);
    EXPECT_NE(find<SigninDialog>(), nullptr);
    step(0.1);
    EXPECT_EQ(find<SigninDialog>(), nullptr) << "0.4 s at 1.5 times the speed";
    EXPECT_EQ(store().GetSignedDay(), 0);
}

// ---- synthesis pop-up ----

class SynthesisTest : public PopupTest {
protected:
    // Steps just 0.02 seconds, since this pop-up closes by itself and the timing test needs nearly
    // all of its life still ahead.
    SynthesisDragonDialog* open(int type) {
        catmerge::AchieveDlgParam p;
        p.dragonType = type;
        p.closeCallfunc = scoreRecorder();
        catmerge::GNode::openDialog<SynthesisDragonDialog>(p, false, false, "default");
        step(0.02);
        return find<SynthesisDragonDialog>();
    }
};

TEST_F(SynthesisTest, EachTypeShowsItsSkeletonAndAnyOtherTheBlueOne) {
    struct Case {
        int type;
        const char* url;
        float scale;
    };
    // Types 1 to 4 have skeletons of their own. The values on either side, 0 and 5, check that
    // anything else falls back to the blue one instead of leaving the loader empty.
    for (const Case& c : {Case{1, "ui://Game/reddragon_ske", 1.5f}, Case{2, "ui://Game/greendragon_ske", 2.3f},
                          Case{3, "ui://Game/yellowdragon_ske", 2.8f}, Case{4, "ui://Game/parydragon_ske", 2.8f},
                          Case{0, "ui://Game/bluedragon_ske", 2.8f}, Case{5, "ui://Game/bluedragon_ske", 2.8f}}) {
        SCOPED_TRACE(c.type);
        SynthesisDragonDialog* dlg = open(c.type);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->dragonIcon->url(), c.url);
        EXPECT_NE(dlg->dragonIcon->skeleton(), nullptr) << "the skeleton is in the game package";
        EXPECT_FLOAT_EQ(dlg->dragonIcon->scaleX(), c.scale);
        dlg->closeDialog();
        step(0.05);
    }
}

// Together with the opening step, 1.72 seconds have passed at the first check: the pop-up is still
// there but already fading. Another 0.12 makes 1.84, past the 1.8 at which it closes without any
// tap.
TEST_F(SynthesisTest, ItFadesOutAndClosesBy1Point8SecondsWithScoreZero) {
    SynthesisDragonDialog* dlg = open(0);
    ASSERT_NE(dlg, nullptr);
    step(1.7);
    EXPECT_NE(find<SynthesisDragonDialog>(), nullptr);
    EXPECT_LT(dlg->m_dialogUI->alpha(), 1);
    step(0.12);
    EXPECT_EQ(find<SynthesisDragonDialog>(), nullptr);
    EXPECT_EQ(closes, 1);
    // The recorder starts at -1, so 0 shows that the callback was really handed a score of zero.
    EXPECT_EQ(lastScore, 0);
}

}  // namespace
}  // namespace dialogstest
