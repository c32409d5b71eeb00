// SPDX-License-Identifier: MIT
#include "reward/games/turntable.h"

#include <gtest/gtest.h>

#include "engine/ugui/graphic.h"
#include "framework/ui/screen_fit.h"
#include "games_fixture.h"
#include "reward/view/settlement.h"

namespace rewardtest {
namespace {

using catmerge::QZTurntableView;
using catmerge::SceneType;
using catmerge::TurntableModel;

// Plays the wheel against scripted replies: wheelData turns a list of sector ids into a reply,
// open shows the wheel on it, and spin queues the finish reply, presses and waits until that has
// landed. The tests then advance the clock through the turn and the pause after it, reading angle,
// lock and settlement. A refused spin, an unearned ad or a used-up limit must leave the wheel
// still. Sector i is worth i + 0.5.
GameJson wheelData(const std::vector<std::string>& ids, const GameJson& ads, const GameJson& award = nullptr) {
    GameJson sectors = GameJson::array();
    for (std::size_t i = 0; i < ids.size(); ++i) sectors.push_back(awardJson(ids[i], static_cast<double>(i) + 0.5));
    return {{"award", award}, {"userCoin", nullptr}, {"ads", ads}, {"config", {{"awards", sectors}}}};
}

// Id "3" stands at indexes 2 and 5, so looking up an award by its id has two candidates and the
// tests can tell which one is taken.
const std::vector<std::string> kEight = {"1", "2", "3", "4", "5", "3", "7", "8"};

class TurntableTest : public GamesTest {
protected:
    using ViewListenerPtr = std::shared_ptr<RecordingListener>;

    // Opens the wheel on this start reply; null when no view came up.
    QZTurntableView* open(const GameJson& data, ViewListenerPtr listener = nullptr) {
        answer("/api/game/start", okReply(data));
        TurntableModel::Instance().Show(listener);
        // A failed opening ends this wait as well, since it takes loading down too; the lookup
        // below then returns null.
        pumpUntil([&] { return requests("/api/game/start") > 0 && !views().IsShow(SceneType::Loading); });
        frame();
        return view<QZTurntableView>(SceneType::Turntable);
    }
    // Presses spin (no ad due) and lets the reply in: the wheel starts turning
    // (or gives up) within these frames, however late the reply comes.
    void spin(QZTurntableView& wheel, const std::string& finished) {
        answer("/api/game/finished", finished);
        const int before = requests("/api/game/finished");
        wheel.playBtn->Press();
        // Both conditions matter: the first makes sure that this press has sent its request, the
        // second that the reply is no longer under way.
        pumpUntil([&] { return requests("/api/game/finished") > before && web.inFlight() == 0; });
        advance(0.1);
    }
    // In degrees and not wrapped to one turn: a finished spin can read -1170.
    float wheelAngle(QZTurntableView& wheel) { return wheel.itemParent->transform().localEulerAngles().z; }
};

TEST_F(TurntableTest, SectorsAreLaidOutInOrderAndScaledWhenNarrowerThanSixtyDegrees) {
    struct Case {
        std::size_t sectors;
        float scale;
    };
    // Eight sectors are 45 degrees wide, and 45 / 60 gives the scale 0.75. Six are exactly 60
    // degrees wide and keep their full size.
    for (Case c : {Case{8, 0.75f}, Case{6, 1.0f}}) {
        SCOPED_TRACE(c.sectors);
        std::vector<std::string> ids(kEight.begin(), kEight.begin() + static_cast<long>(c.sectors));
        QZTurntableView* wheel = open(wheelData(ids, adsJson(5, 3, 0, 0)));
        ASSERT_NE(wheel, nullptr);
        ASSERT_EQ(wheel->items.size(), c.sectors);
        const float angle = 360.0f / static_cast<float>(c.sectors);
        for (std::size_t i = 0; i < c.sectors; ++i) {
            auto* item = wheel->items[i].get();
            // Each sector is turned to its middle, not its edge: with eight of them the first lies
            // at 22.5 degrees, the second at 67.5.
            EXPECT_FLOAT_EQ(item->transform().localEulerAngles().z, (static_cast<float>(i) + 0.5f) * angle);
            EXPECT_FLOAT_EQ(item->iconImage->transform().localScale().x, c.scale);
            // The background is filled for the sector's share of the circle, 45 / 360 = 0.125 with
            // eight sectors.
            EXPECT_FLOAT_EQ(item->bgImage->fillAmount(), angle / 360);
            // Every amount lies under the text layer, above every sector.
            EXPECT_EQ(item->awardText->transform().parent(), &wheel->textParent->transform());
        }
        EXPECT_EQ(wheel->items[1]->awardText->text(), "1.5");
        // Neighbouring sectors take different colours, the first xColor and the second yColor.
        EXPECT_EQ(wheel->items[0]->bgImage->color(), wheel->items[0]->xColor);
        EXPECT_EQ(wheel->items[1]->bgImage->color(), wheel->items[1]->yColor);
        EXPECT_EQ(wheel->currentText->text(), "Free plays:0/3");
        ASSERT_EQ(reported("page_show").size(), 1u);
        EXPECT_EQ(reported("page_show")[0].at("page_name"), "spin");
        views().DestroyView(SceneType::Turntable);
        frame();
        // Empties the recorded calls, so that the next case again finds exactly one page_show.
        bridge->calls.clear();
    }
}

TEST_F(TurntableTest, ASpinStopsOnTheFirstSectorOfTheAwardPaysAndEndsTheRoundOfOne) {
    // levelMaxPerRound 3, levelMax 5 after 4 plays: one spin this round.
    QZTurntableView* wheel = open(wheelData(kEight, adsJson(5, 3, 4, 0)));
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->currentText->text(), "Free plays:0/1");
    spin(*wheel, okReply(wheelData(kEight, adsJson(5, 3, 5, 0), awardJson("3", 2, 1))));
    EXPECT_TRUE(wheel->isLockView);
    // A press while it turns does nothing but the sound.
    wheel->playBtn->Press();
    EXPECT_EQ(requests("/api/game/finished"), 1);
    // Long enough for the turn to end but not for the pause after it: the wheel rests, yet the
    // view is still locked and nothing is settled.
    advance(4);
    // Sector 2 (not 5, which carries the same id) rests under the pointer: three
    // turns beyond the way to it.
    EXPECT_EQ(wheel->spinIndex, 2);
    // Three full turns are 1080 degrees and two sectors of 45 add 90, so the wheel ends at -1170.
    // Sector 2, laid out at 112.5, thereby comes to 22.5, where sector 0 lay before.
    EXPECT_NEAR(wheelAngle(*wheel), -(1080.0f + 2 * 45.0f), 1e-3);
    auto* pointer = wheel->gameObject().GetComponentInChildren<catmerge::QZTurntablePointer>(true);
    ASSERT_NE(pointer, nullptr);
    EXPECT_GT(pointer->ticks, 0) << "the sector borders pass the pointer";
    EXPECT_TRUE(wheel->isLockView);
    EXPECT_FALSE(shown(SceneType::Settlement));
    // Carries the clock past the pause, after which the settlement opens and the wheel closes.
    advance(1.1);
    EXPECT_TRUE(shown(SceneType::Settlement));
    EXPECT_EQ(catmerge::SettlementModel::sceneType(), SceneType::Turntable);
    EXPECT_FALSE(shown(SceneType::Turntable)) << "the round of one spin is used up";
}

TEST_F(TurntableTest, AFailedSpinUnlocksTheViewWithoutTurningIt) {
    struct Case {
        const char* name;
        std::string reply;
        const char* log;
    };
    // Three ways to end without a turn: the server refuses, it accepts but names no award, or it
    // names id "99", which no sector carries. All run on one wheel, so each failure has to release
    // the lock or the next press would send nothing.
    const Case cases[] = {
        {"refused", R"({"code": 1, "msg": "no plays left today"})", "no plays left today"},
        {"no award", okReply(wheelData(kEight, adsJson(5, 3, 1, 0))), "has no award"},
        {"award on no sector", okReply(wheelData(kEight, adsJson(5, 3, 1, 0), awardJson("99", 1))),
         "not find awardid->99"},
    };
    QZTurntableView* wheel = open(wheelData(kEight, adsJson(5, 3, 0, 0)));
    ASSERT_NE(wheel, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spin(*wheel, c.reply);
        // Longer than the winning spin needs to come to rest, so a wheel that turned after all
        // would show it in its angle.
        advance(4.5);
        EXPECT_FALSE(wheel->isLockView);
        EXPECT_FLOAT_EQ(wheelAngle(*wheel), 0);
        EXPECT_TRUE(logged(c.log));
        EXPECT_FALSE(shown(SceneType::Settlement));
    }
    // Still usable: it closes from its own button.
    wheel->backBtn->Press();
    frame();
    EXPECT_FALSE(shown(SceneType::Turntable));
    EXPECT_EQ(reported("page_quit_click").size(), 1u);
}

TEST_F(TurntableTest, AWheelWithoutSectorsFailsItsOpening) {
    auto listener = std::make_shared<RecordingListener>();
    EXPECT_EQ(open(wheelData({}, adsJson(5, 3, 0, 0)), listener), nullptr);
    // The listener hears the failure and nothing else: no opening is announced before it.
    EXPECT_EQ(listener->events, (std::vector<std::string>{"OnFail:the wheel has no sectors"}));
    EXPECT_FALSE(shown(SceneType::Loading));
}

TEST_F(TurntableTest, AnAdGateAndThePlayLimitComeBeforeAnySpin) {
    // Used up: zero of zero, and a press toasts the limit and asks nothing.
    QZTurntableView* wheel = open(wheelData(kEight, adsJson(5, 3, 6, 1)));
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->currentText->text(), "Free plays:0/0");
    wheel->playBtn->Press();
    frame();
    EXPECT_EQ(toastText(), "No more chances today");
    EXPECT_TRUE(adPlacements().empty());
    EXPECT_EQ(reported("buttom_click")[0].at("buttom_stutas"), "3");
    views().DestroyView(SceneType::Turntable);
    frame();

    // An ad first: closed unearned it unlocks; watched, the spin request goes.
    wheel = open(wheelData(kEight, adsJson(5, 3, 0, 1)));
    ASSERT_NE(wheel, nullptr);
    EXPECT_TRUE(wheel->videoObj->activeSelf());
    wheel->playBtn->Press();
    EXPECT_EQ(adPlacements(), (std::vector<std::string>{"Turntable"}));
    // Closing without rewardFinish earns nothing, so the view unlocks and no spin is requested.
    adEvents({"loadShow", "close"});
    EXPECT_FALSE(wheel->isLockView);
    // Queued before the press, since the request goes out as soon as the watched ad closes.
    answer("/api/game/finished", okReply(wheelData(kEight, adsJson(5, 3, 1, 1), awardJson("1", 0.5))));
    wheel->playBtn->Press();
    adEvents({"loadShow", "rewardFinish", "close"});
    // The count covers the whole test, so exactly one also shows that neither the press at the
    // limit nor the unearned ad sent a request.
    EXPECT_TRUE(pumpUntil([&] { return requests("/api/game/finished") == 1; }));
}

TEST_F(TurntableTest, TheLuckyWheelSwitchGatesTheOpening) {
    switchGames(2);
    TurntableModel::Instance().Show(nullptr);
    // Gives a start request time to appear, so that the zero below means none was sent.
    advance(0.2);
    EXPECT_EQ(requests("/api/game/start"), 0);
}

}  // namespace
}  // namespace rewardtest
