// SPDX-License-Identifier: MIT
#include "game/main/main_scene.h"

#include "framework/app/player.h"
#include "game/dialogs/reward_dialog.h"
#include "game/dialogs/setting_dialog.h"
#include "game/dialogs/store_dialog.h"
#include "game/guide/guide.h"
#include "main_fixture.h"
#include "reward/core/double_extensions.h"

namespace maintest {
namespace {

using catmerge::EventType;

// ---- skills resumed at start ----

struct ResumeCase {
    const char* name;
    // Seconds left on each skill, as saved before the screen starts.
    int storedDouble;
    int storedAuto;
    // levelDate relative to now; nullopt: no stamp (first start).
    std::optional<std::int64_t> stampOffset;
    int doubleAfterFirstTick;  // 0: ended, no tick
    int autoAfterFirstTick;
};

class ResumeTest : public MainTest, public ::testing::WithParamInterface<ResumeCase> {};

// The time away comes off double coins only, and then the first tick takes one second from
// whatever still runs. With 3000 stored and 1000 away, 2000 remain and the tick leaves 1999; with
// 4000 away nothing remains, so the skill ends without a tick. Auto merge goes from 100 to 99 even
// after 86400 seconds away.
TEST_P(ResumeTest, DoubleCoinsLoseTheTimeAwayAutoMergeDoesNot) {
    const ResumeCase& c = GetParam();
    store().SetDoubleCoinTime(c.storedDouble);
    store().SetAutoConbineTime(c.storedAuto);
    // A stored 0 stands for a first start. All three values must be in the store before startMain,
    // which reads them and already runs the first tick within its 0.05 s.
    store().SetLevelGameDate(c.stampOffset ? stampNow() + *c.stampOffset : 0);
    // Listens before the start so that the opening announcements are heard. lastVal gives "" when
    // nothing was announced, so expecting "false" below also proves that an ended skill is
    // announced.
    auto* p = probe({EventType::EV_BATTLE_EXEC_DOUBLE_REWARD, EventType::EV_BATTLE_EXEC_AUTO_COMBINE});
    startMain();

    EXPECT_EQ(store().GetDoubleCoinTime(), c.doubleAfterFirstTick);
    EXPECT_EQ(store().GetAutoConbineTime(), c.autoAfterFirstTick);
    EXPECT_EQ(lastVal(*p, EventType::EV_BATTLE_EXEC_DOUBLE_REWARD), c.doubleAfterFirstTick > 0 ? "true" : "false");
    EXPECT_EQ(lastVal(*p, EventType::EV_BATTLE_EXEC_AUTO_COMBINE), c.autoAfterFirstTick > 0 ? "true" : "false");
    // The countdown is a repeating call looked up by its method name, so renaming the method
    // breaks this check. A skill's button takes taps only while that skill is not running.
    EXPECT_EQ(scene->IsInvoking("CounterForDoubleSkill"), c.doubleAfterFirstTick > 0);
    EXPECT_EQ(scene->v_double_coin_skill->touchable(), c.doubleAfterFirstTick == 0);
    EXPECT_EQ(scene->v_auto_conbine_skill->touchable(), c.autoAfterFirstTick == 0);
    if (c.doubleAfterFirstTick > 0) {
        EXPECT_EQ(scene->v_double_coin_skill->getChild("counter")->text(),
                  catmerge::Utils::FormatDateCounter(c.doubleAfterFirstTick));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ResumeTest,
                         ::testing::Values(ResumeCase{"DoubleUsedUpWhileAway", 3000, 0, -4000, 0, 0},
                                           ResumeCase{"DoublePartlyUsed", 3000, 0, -1000, 1999, 0},
                                           ResumeCase{"AutoKeepsItsSecondsForADay", 0, 100, -86400, 0, 99},
                                           ResumeCase{"FirstStartSubtractsNothing", 50, 0, std::nullopt, 49, 0},
                                           // The device clock set back: the stamp lies ahead of now.
                                           ResumeCase{"ClockSetBackDoesNotGrowDouble", 3000, 0, 5000, 2999, 0}),
                         [](const ::testing::TestParamInfo<ResumeCase>& info) { return std::string(info.param.name); });

// ---- ticks ----

TEST_F(MainTest, SkillEndsAtTheTickThatFindsOneSecondLeft) {
    // Three seconds give three ticks: 3 to 2 during startMain, 2 to 1 after the next second, and
    // the tick that finds 1 ends the skill instead of showing zero.
    store().SetAutoConbineTime(3);
    auto* p = probe({EventType::EV_BATTLE_EXEC_AUTO_COMBINE});
    startMain();
    EXPECT_EQ(store().GetAutoConbineTime(), 2);
    step(1.0);
    EXPECT_EQ(store().GetAutoConbineTime(), 1);
    EXPECT_EQ(scene->v_auto_conbine_skill->getChild("counter")->text(), "00:00:01");
    EXPECT_EQ(lastVal(*p, EventType::EV_BATTLE_EXEC_AUTO_COMBINE), "true");
    step(1.0);
    // The ending tick does everything together: it stores 0, announces "false", frees the button,
    // clears the counter and cancels the repeating call.
    EXPECT_EQ(store().GetAutoConbineTime(), 0);
    EXPECT_EQ(lastVal(*p, EventType::EV_BATTLE_EXEC_AUTO_COMBINE), "false");
    EXPECT_TRUE(scene->v_auto_conbine_skill->touchable());
    EXPECT_EQ(scene->v_auto_conbine_skill->getChild("counter")->text(), "");
    EXPECT_FALSE(scene->IsInvoking("CounterForAutoConbineSkill"));
}

TEST_F(MainTest, QueuedDialogFreezesAutoMergeButNotDoubleCoins) {
    store().SetAutoConbineTime(100);
    store().SetDoubleCoinTime(100);
    startMain();
    ASSERT_EQ(store().GetAutoConbineTime(), 99);
    // The last bool is false, so the dialog goes through the queue, and that is what raises
    // isPopDialog. The next test passes true there to open one at once.
    catmerge::GNode::openDialog<catmerge::SettingDialog>({}, false, false, "default");
    step(0.2);
    ASSERT_TRUE(scene->isPopDialog);
    // Taken while already paused, to show that a held tick leaves the label alone as well as the
    // stored seconds.
    const std::string text = scene->v_auto_conbine_skill->getChild("counter")->text();
    step(5.0);
    EXPECT_EQ(store().GetAutoConbineTime(), 99);
    EXPECT_EQ(scene->v_auto_conbine_skill->getChild("counter")->text(), text);
    // Double coins drop from 100 to 99 at the start and lose five more in the 5.2 s since, dialog
    // or not.
    EXPECT_EQ(store().GetDoubleCoinTime(), 94);

    // Only the close event is sent here, without closing the dialog from the test: the pause
    // follows the event. Two more seconds then take 99 to 97.
    catmerge::GNode::pushEv(EventType::EV_DIALOG_CLOSE);
    step(2.0);
    EXPECT_EQ(store().GetAutoConbineTime(), 97);
}

TEST_F(MainTest, ImmediateDialogAndMirrorCountDoNotLookAlike) {
    store().SetAutoConbineTime(100);
    startMain();
    // A dialog opened at once (a toast) does not set the flag.
    catmerge::GNode::openDialog<catmerge::ToastDialog>(std::string("x"), false, true, "default");
    // One tick at the start and two here: 100 to 97, so the toast held nothing back.
    step(2.0);
    EXPECT_FALSE(scene->isPopDialog);
    EXPECT_EQ(store().GetAutoConbineTime(), 97);
    // An open reward mirror dialog does pause it; the end is never held back.
    catmerge::Player::sdkDialogNum = 1;
    step(3.0);
    EXPECT_EQ(store().GetAutoConbineTime(), 97);
    // The mirror count is still 1 here. A pause holds back ordinary ticks, but a tick that finds
    // one second left ends the skill all the same.
    store().SetAutoConbineTime(1);
    step(1.0);
    // The count is static and outlives the fixture, so it has to return to 0 or later tests would
    // start paused.
    catmerge::Player::sdkDialogNum = 0;
    EXPECT_EQ(store().GetAutoConbineTime(), 0);
    EXPECT_FALSE(scene->IsInvoking("CounterForAutoConbineSkill"));
}

// ---- offline check ----

struct OfflineCase {
    const char* name;
    // Seconds from the stamp to now; a negative value puts the stamp ahead of the clock.
    std::optional<std::int64_t> away;  // nullopt: no stamp
    bool offered;
};

class OfflineTest : public MainTest, public ::testing::WithParamInterface<OfflineCase> {};

TEST_P(OfflineTest, OfferFromSixHundredSecondsAway) {
    const OfflineCase& c = GetParam();
    // Read once, so that the stamp written here and the one expected at the end are measured from
    // the same moment.
    const std::int64_t now = stampNow();
    store().SetLevelGameDate(c.away ? now - *c.away : 0);
    startMain();
    step(0.5);
    // The first check covers the decision to offer, the second that the queue really opened the
    // dialog, which is why frames are stepped first.
    EXPECT_EQ(scene->offlineOffered(), c.offered);
    EXPECT_EQ(isOpen<catmerge::RewardDialog>(), c.offered);
    // Without an offer the stamp becomes now, unless it lies ahead (clock set back).
    if (!c.offered) {
        // For 599 seconds away the larger value is now; for -3600 it is now + 3600, so a stamp
        // from the future is kept. A first start compares with 0 and gets now.
        EXPECT_EQ(store().GetLevelGameDate(), std::max(now, c.away ? now - *c.away : 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OfflineTest,
                         ::testing::Values(OfflineCase{"Exactly600", 600, true}, OfflineCase{"Only599", 599, false},
                                           OfflineCase{"FirstStart", std::nullopt, false},
                                           OfflineCase{"ClockSetBack", -3600, false}),
                         [](const ::testing::TestParamInfo<OfflineCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(MainTest, TimeAwayIsTheOneCapturedAtStartWhileTheOfferWaitsInTheQueue) {
    store().SetLevelGameDate(stampNow() - 1800);
    // A dialog ahead in the queue keeps the offer waiting while the board
    // refreshes the stamp.
    catmerge::GNode::openDialog<catmerge::SettingDialog>({}, false, false, "default");
    startMain();
    step(0.5);
    // The offer is decided, as 1800 is over the limit of 600, yet its dialog is still behind the
    // settings dialog.
    ASSERT_TRUE(scene->offlineOffered());
    EXPECT_FALSE(isOpen<catmerge::RewardDialog>());
    EXPECT_TRUE(scene->isPopDialog) << "the queue was busy before the screen listened";
    // Moves the clock on and rewrites the stamp as the board would. Working the time out again
    // from the stamp would now give 0, so 1800 can only be the value kept from the start.
    eng->wallClock().shift(60);
    store().SetLevelGameDate(stampNow());
    EXPECT_EQ(catmerge::MainScene::offlineAwaySeconds(), 1800);
}

// The call is static and may come before any screen exists; -1 keeps that case apart from a real
// absence of 0 seconds.
TEST_F(MainTest, NoMainScreenReadsAsNoTimeAway) { EXPECT_EQ(catmerge::MainScene::offlineAwaySeconds(), -1); }

// ---- money title ----

TEST_F(MainTest, MoneyTitleShowsTheBalanceAtOnceThenRollsUpToIt) {
    startMain();
    ASSERT_TRUE(scene->m_btnMoney);
    EXPECT_EQ(scene->m_btnMoney->getController("type")->selectedPage(), "diamond");
    // 12.5 is exact in both float and double, so the text built from the double below can match
    // the float balance to the last digit.
    store().SetMoney(12.5f);
    const std::string expected = catmerge::DoubleExtensions::ToCurrencyString(12.5, true);
    // No frame has run since SetMoney, so the title is set directly; the second that follows lets
    // the roll finish and must end on the same text.
    EXPECT_EQ(scene->m_btnMoney->title(), expected);
    step(1.0);
    EXPECT_EQ(scene->m_btnMoney->title(), expected);
}

// ---- buttons ----

TEST_F(MainTest, SkillButtonsQueueTheBoosterDialog) {
    startMain();
    stage->tapObject(scene->v_auto_conbine_skill.get());
    // Queued dialogs open on later frames, not inside the tap.
    step(0.3);
    EXPECT_TRUE(isOpen<catmerge::RewardDialog>());
    EXPECT_TRUE(scene->isPopDialog);
}

TEST_F(MainTest, AutoMergeTapUnderTheTutorialOverlayTellsTheTutorial) {
    startMain();
    auto* p = probe({EventType::EV_GUIDE_CLICK});
    // With no overlay open, a skill tap sends the tutorial nothing. The overlay count is raised
    // only for the second tap.
    stage->tapObject(scene->v_double_coin_skill.get());
    EXPECT_TRUE(p->heard.empty());
    catmerge::Guide::openGuideCount = 1;
    stage->tapObject(scene->v_auto_conbine_skill.get());
    // Clears the static overlay count before the test ends, so that it cannot leak into the next
    // one.
    catmerge::Guide::ResetForTests();
    EXPECT_EQ(p->heard.size(), 1u);
}

TEST_F(MainTest, StoreAndSettingsButtonsQueueTheirDialogs) {
    // The fixture does not copy this package, and the store dialog opened below needs it.
    copyResource("store/img/store.json");
    startMain();
    stage->tapObject(scene->v_setting_btn.get());
    step(0.3);
    EXPECT_TRUE(isOpen<catmerge::SettingDialog>());
    EXPECT_TRUE(scene->isPopDialog);
    for (catmerge::GDialog* d : catmerge::UILayer::instance()->openDialogs()) d->closeDialog();
    step(0.3);
    // Closing the dialog lowers the flag again, so the store tap starts with an idle queue.
    EXPECT_FALSE(scene->isPopDialog);
    stage->tapObject(scene->v_store_enter.get());
    step(0.3);
    EXPECT_TRUE(isOpen<catmerge::StoreDialog>());
}

TEST_F(MainTest, MissingPanelLeavesTheScreenInert) {
    // Overwrites the fixture's copy with a package that has no components. This must come before
    // startMain, where the panel is built.
    writeResource("main/img/Main.json", R"({"name": "Main", "components": {}})");
    store().SetAutoConbineTime(10);
    startMain();
    EXPECT_EQ(scene->m_panel.get(), nullptr);
    EXPECT_TRUE(logged(engine::LogKind::Error, "MainScene"));
    // The countdown still runs on the stored seconds.
    EXPECT_EQ(store().GetAutoConbineTime(), 9);
}

}  // namespace
}  // namespace maintest
