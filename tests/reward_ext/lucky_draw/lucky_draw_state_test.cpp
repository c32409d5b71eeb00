// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/ugui/selectable.h"
#include "reward_ext/frame/frame_fixture.h"
#include "reward_ext/lucky_draw/qz_lucky_draw_phone_model.h"
#include "reward_ext/lucky_draw/qz_lucky_draw_phone_view.h"
#include "reward_ext/lucky_draw/rotary_table_panel.h"

namespace rewardtest {
namespace {

using catmerge::QZLuckyDrawPhoneModel;
using catmerge::RotaryCell;
using catmerge::RotaryTablePanel;
using catmerge::lucky_draw::LocalDate;
using DayRoll = QZLuckyDrawPhoneModel::DayRoll;

// Checks the lucky draw's run and day bookkeeping, the spin of its reward table and the masked ids
// of its marquee. The model tests pass calendar days in by hand, to StartRunIfNew first and
// RollDay after it, and read the counters back, so no real clock decides a result. The table tests
// build a small table, start a spin and step frames until the panel reports its end. Callbacks are
// recorded in order, which shows how often a spin was announced as well as where it stopped.
class LuckyDrawStateTest : public CampaignFrameTest {
protected:
    QZLuckyDrawPhoneModel& model = QZLuckyDrawPhoneModel::Instance();
};

TEST_F(LuckyDrawStateTest, AFreshInstallStartsARunAndStoresTheDayWithoutAReset) {
    // Three is neither zero nor the 15 a daily reset gives, so reading 3 at the end proves that
    // neither the new run nor the first day touched it.
    prefs->SetInt(QZLuckyDrawPhoneModel::kDrawCountKey, 3);
    EXPECT_TRUE(model.StartRunIfNew("Draw", {2026, 12, 31}));
    EXPECT_EQ(model.keyCount(), 1);
    EXPECT_EQ(model.ActivityStart(), (LocalDate{2026, 12, 31}));
    // The over day is the start plus seven days, here carried across both a month and a year.
    EXPECT_EQ(model.ActivityOver(), (LocalDate{2027, 1, 7}));
    EXPECT_EQ(model.EveryDayDrawCount(), 3);
    EXPECT_EQ(model.RollDay({2026, 12, 31}), DayRoll::First);
    EXPECT_EQ(model.SignDate(), (LocalDate{2026, 12, 31}));
    EXPECT_EQ(model.EveryDayDrawCount(), 3);
    EXPECT_EQ(prefs->GetString(QZLuckyDrawPhoneModel::kTitleKey), "Draw");
}

TEST_F(LuckyDrawStateTest, OnlyANewTitleOrTheExactOverDayRestartsTheRun) {
    // An empty title equals the unset stored one: no run.
    EXPECT_FALSE(model.StartRunIfNew("", {2026, 1, 1}));
    EXPECT_FALSE(model.ActivityStart().isSet());

    ASSERT_TRUE(model.StartRunIfNew("Draw", {2026, 1, 1}));
    model.RollDay({2026, 1, 1});
    // These values all differ from what a restart leaves, so the checks after the restart can tell
    // reset fields from kept ones.
    model.keyCount(6);
    model.phonekey(4);
    model.signCount(1);
    model.EveryDayDrawCount(2);
    EXPECT_FALSE(model.StartRunIfNew("Draw", {2026, 1, 5}));
    EXPECT_EQ(model.phonekey(), 4);
    // The day after the over day keeps the old run.
    EXPECT_FALSE(model.StartRunIfNew("Draw", {2026, 1, 9}));
    EXPECT_EQ(model.ActivityStart(), (LocalDate{2026, 1, 1}));

    // January 8 is the start plus 7, the over day itself, so the same title begins a new run.
    ASSERT_TRUE(model.StartRunIfNew("Draw", {2026, 1, 8}));
    EXPECT_EQ(model.keyCount(), 1);
    EXPECT_EQ(model.phonekey(), 0);
    EXPECT_EQ(model.signCount(), 0);
    // The restart clears the stored day, which is why the next RollDay answers First and not
    // NewDay.
    EXPECT_FALSE(model.SignDate().isSet());
    EXPECT_EQ(model.ActivityOver(), (LocalDate{2026, 1, 15}));
    // That day gets no reset: the spins left carry over.
    EXPECT_EQ(model.RollDay({2026, 1, 8}), DayRoll::First);
    EXPECT_EQ(model.EveryDayDrawCount(), 2);

    // January 9 is only one day into the run begun on the 8th, so the title alone causes this
    // restart.
    ASSERT_TRUE(model.StartRunIfNew("Other", {2026, 1, 9}));
    EXPECT_EQ(model.ActivityStart(), (LocalDate{2026, 1, 9}));
}

TEST_F(LuckyDrawStateTest, ALaterDayResetsTheDayCountersAndAnEarlierOneNothing) {
    model.SignDate({2026, 3, 10});
    model.signCount(1);
    model.lazadaCount(1);
    model.EveryDayDrawCount(0);
    EXPECT_EQ(model.RollDay({2026, 3, 10}), DayRoll::None);
    // The device's clock set back: nothing rolls over.
    EXPECT_EQ(model.RollDay({2026, 3, 9}), DayRoll::None);
    EXPECT_EQ(model.EveryDayDrawCount(), 0);
    // The 1st is a smaller day number than the 10th, so this passes only if whole dates are
    // compared.
    EXPECT_EQ(model.RollDay({2026, 4, 1}), DayRoll::NewDay);
    EXPECT_EQ(model.SignDate(), (LocalDate{2026, 4, 1}));
    EXPECT_EQ(model.signCount(), 0);
    EXPECT_EQ(model.lazadaCount(), 0);
    EXPECT_EQ(model.EveryDayDrawCount(), 15);
}

// A table of eight cells, each with one "turn" and one "select" object.
class RotaryTableTest : public CampaignFrameTest {
protected:
    // The effects start inactive, so one that shows later was switched on by the spin. The panel
    // gets its cells through rewardImgTran, set before the first frame runs. The first callback
    // hears single spins and the second hears three-target spins.
    RotaryTableTest() {
        table = engine::GameObject::create("Table");
        panel = table->AddComponent<RotaryTablePanel>();
        engine::GameObject* cells = engine::GameObject::create("Cells");
        cells->transform().setParent(&table->transform());
        for (int i = 0; i < 8; ++i) {
            engine::GameObject* object = engine::GameObject::create("Cell");
            object->transform().setParent(&cells->transform());
            auto* cell = object->AddComponent<RotaryCell>();
            for (auto* list : {&cell->turnEff, &cell->seletEff}) {
                engine::GameObject* effect = engine::GameObject::create("Effect");
                effect->transform().setParent(&object->transform());
                effect->SetActive(false);
                list->emplace_back(effect);
            }
        }
        panel->rewardImgTran = engine::Ref<engine::GameObject>(cells);
        panel->SetPlayingAction([this](bool playing) { heard.push_back(playing); }, {});
        frame();
    }

    // Call this before the draw: the step time is already the jump step when OnClickDrawFun
    // returns.
    void useJump() {
        engine::GameObject* holder = engine::GameObject::create("Jump");
        auto* toggle = holder->AddComponent<engine::ugui::Toggle>();
        toggle->setIsOn(true);
        panel->jumpTgl = engine::Ref<engine::ugui::Toggle>(toggle);
    }

    // Seconds of 1/60 s frames until the spin stops, at most `limit`.
    double runToStop(double limit) {
        // Time is counted in frames, not read from a clock. The limit keeps a spin that never ends
        // from hanging the test, so callers check DrawEnd to learn which of the two ended the
        // loop.
        double t = 0;
        while (!panel->DrawEnd() && t < limit) {
            frame();
            t += 1.0 / 60;
        }
        return t;
    }

    engine::GameObject* table = nullptr;
    RotaryTablePanel* panel = nullptr;
    std::vector<bool> heard;
};

TEST_F(RotaryTableTest, TheSpeedCurveHoldsTheStopBackThenTheHighlightStopsOnTheTarget) {
    // Targets count from 1 and cells from 0, so target 4 is cell 3.
    panel->OnClickDrawFun(4);
    EXPECT_TRUE(panel->IsOnClickPlaying());
    // 0.95 s faster, 2 s fast, 0.8 s slower, 0.5 s more: no stop before 4.25 s.
    const double first = runToStop(4.2);
    EXPECT_FALSE(panel->DrawEnd());
    EXPECT_FALSE(panel->DrawWinning());
    // Then at most one lap at 0.37 s a step.
    const double rest = runToStop(8 * 0.37 + 0.2);
    EXPECT_TRUE(panel->DrawEnd());
    EXPECT_GT(first + rest, 4.25);
    EXPECT_EQ(panel->rewardIndex, 3);
    EXPECT_TRUE(panel->rewardCellArr[3]->SelectShown());
    EXPECT_FALSE(panel->rewardCellArr[3]->TurnShown());
    // One call at the start and one at the stop, none for the steps between.
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST_F(RotaryTableTest, WithTheJumpToggleTheFirstArrivalStops) {
    useJump();
    // Six steps of two frames are 12/60 = 0.2 s, so the bound of 0.25 s leaves three frames to
    // spare.
    panel->OnClickDrawFun(6);
    EXPECT_FLOAT_EQ(panel->rewardTime, RotaryTablePanel::kJumpStep);
    // Six steps of two frames each.
    EXPECT_LE(runToStop(1.0), 0.25);
    EXPECT_TRUE(panel->rewardCellArr[5]->SelectShown());
    EXPECT_EQ(panel->haloIndex, 5);
}

TEST_F(RotaryTableTest, ATapWhileSpinningAndATargetOffTheTableStartNothing) {
    // The table has eight cells, so 9 is refused before anything is announced.
    panel->OnClickDrawFun(9);
    EXPECT_FALSE(panel->IsOnClickPlaying());
    EXPECT_TRUE(heard.empty());
    useJump();
    panel->OnClickDrawFun(2);
    panel->OnClickDrawFun(5);  // retargets the running spin, starts no second one
    runToStop(1.0);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    EXPECT_TRUE(panel->rewardCellArr[4]->SelectShown());
}

TEST_F(RotaryTableTest, TheThreeTargetSpinStopsOnEachTargetInTurn) {
    useJump();
    std::vector<bool> three;
    panel->SetPlayingAction({}, [&three](bool playing) { three.push_back(playing); });
    panel->OnClickDrawFunThree();
    EXPECT_TRUE(panel->isThreeDraw);
    // DrawEnd has to stay false between targets, or this would return at the first one with the
    // later cells still dark.
    runToStop(3.0);
    EXPECT_EQ(three, (std::vector<bool>{true, false}));
    EXPECT_FALSE(panel->isThreeDraw);
    EXPECT_TRUE(panel->indexList.empty());
    for (int target : {3, 5, 7}) EXPECT_TRUE(panel->rewardCellArr[target]->SelectShown()) << target;
    // Cell 4 lies between the stops 3 and 5: passing over a cell must not leave it selected.
    EXPECT_FALSE(panel->rewardCellArr[4]->SelectShown());
}

TEST_F(LuckyDrawStateTest, MarqueeIdsAreMaskedByCurrency) {
    auto* page = engine::GameObject::create("Page")->AddComponent<catmerge::QZLuckyDrawPhoneView>();
    const std::vector<std::pair<std::string, std::regex>> cases{
        {"IDR", std::regex(R"(62 08\*{5,10}\d{1,4})")},
        {"RUB", std::regex(R"(\d{1,4}\*{7,15}\d{1,4})")},
        {"NGN", std::regex(R"(234\*{9}\d{1,4})")},
        {"THB", std::regex(R"(0\*{6}\d{1,4})")},
        {"USD", std::regex(R"([a-z]{4}\*{5,7}@gmail\.com)")},
    };
    for (const auto& [currency, pattern] : cases)
        for (int i = 0; i < 50; ++i) {
            // The ids vary from call to call, so each currency is sampled 50 times. The match
            // covers the whole id, and a stray character before or after the pattern fails it.
            const std::string id = page->MaskedId(currency);
            ASSERT_TRUE(std::regex_match(id, pattern)) << currency << ": " << id;
        }
}

}  // namespace
}  // namespace rewardtest
