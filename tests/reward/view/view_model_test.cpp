// SPDX-License-Identifier: MIT
#include "reward/view/view_model.h"

#include <gtest/gtest.h>

#include "reward/boxes/box_models.h"
#include "reward/core/score_sys.h"
#include "reward/view/activity_fixture.h"
#include "reward/view/overlays.h"

namespace rewardtest {
namespace {

using catmerge::KDAds;
using catmerge::SceneType;

// A mini-game model of the base alone.
class TestModel : public catmerge::ZOZIV::ViewModel<TestModel> {
public:
    static constexpr const char* kModelName = "TestModel";
    // Only keeps the listener and sets the scene. Opening is left to ShowView, so a test can set
    // the play limit between the two calls.
    void Show(catmerge::ViewListener l) override {
        listener = std::move(l);
        sceneType = SceneType::Turntable;
    }
    // Both requests are empty, so data reaches this model only when a test calls SetCommonData.
    void ReqStar(Action, Action) override {}
    void ReqFinished(Action, Action) override {}
};

// The limit is reached when currentLevel meets levelMax: gate(5, 5, 1) is at it, gate(0, 3, 1) is
// not. Without a lockInterval there is no waiting time between shows.
KDAds gate(int currentLevel, int levelMax, int video, int lockInterval = 0) {
    KDAds ads;
    ads.currentLevel = currentLevel;
    ads.levelMax = levelMax;
    ads.video = video;
    ads.lockInterval = lockInterval;
    return ads;
}

class ViewModelTest : public ActivityTest {};

TEST_F(ViewModelTest, TheRequestBodyNamesTheActivityCodeWithOneBlankAfterEachColon) {
    auto& model = TestModel::Instance();
    model.sceneType = SceneType::Turntable;
    EXPECT_EQ(model.GetReqParam(), R"({"data": {"gameCode": "LuckyWheel"}})");
    // The same instance gives another code once its scene changes, so the body follows the
    // sceneType held at the time of the call.
    model.sceneType = SceneType::OfflineBox;
    EXPECT_EQ(model.GetReqParam(), R"({"data": {"gameCode": "Openbox__offline"}})");
}

TEST_F(ViewModelTest, AtThePlayLimitOnlyTheBoxesAreHeldBack) {
    // A mini-game at its limit still goes to the registry, which opens the wheel.
    auto& game = TestModel::Instance();
    auto listener = std::make_shared<RecordingListener>();
    game.Show(listener);
    game.SetCommonData(gate(5, 5, 1), std::nullopt, std::nullopt);
    EXPECT_TRUE(game.IsUpLimit());
    // The limit outranks the video: with video = 1 and plays left the status would be 2.
    EXPECT_EQ(game.GetSpinStatus(), 3);
    game.ShowView();
    EXPECT_EQ(listener->events, (std::vector<std::string>{"OnShow", "OnOpen"}));
    ASSERT_EQ(reported("page_show").size(), 1u);
    EXPECT_EQ(reported("page_show")[0].at("page_name"), "spin");

    // The popup box shows nothing; with its loading flag it toasts the limit.
    struct Case {
        bool isLoading;
        bool toast;
    };
    // The silent case goes first, because a toast raised by the other one could still be there and
    // spoil the null check.
    for (Case c : {Case{false, false}, Case{true, true}}) {
        auto& popup = catmerge::PopupBoxModel::Instance();
        catmerge::KDDataCommon atLimit;
        atLimit.ads = gate(1, 1, 1);
        popup.isLoading = c.isLoading;
        popup.BoxToShow(SceneType::PopupBox, atLimit, nullptr);
        EXPECT_FALSE(shown(SceneType::PopupBox));
        EXPECT_EQ(catmerge::QZToastView::Instance() != nullptr, c.toast);
    }
    // Still only the wheel's own page_show: a box that is held back must not count as a page seen.
    EXPECT_EQ(reported("page_show").size(), 1u);
}

TEST_F(ViewModelTest, TheBoxGateRefusesTheFirstAsksAndAnyAskWithinTheLockInterval) {
    auto& model = TestModel::Instance();
    model.sceneType = SceneType::FloatBox;
    catmerge::KDBoxConfig config;
    // Asks are counted from 1 and pass only once the count exceeds firstTimes, so here the third
    // is the first to pass. The ask with no config below already counts as the first.
    config.firstTimes = 2;
    EXPECT_TRUE(model.IsTimeToShow(std::nullopt));  // no ad gate held yet: only the count
    model.SetCommonData(gate(0, 1, 1, 30), std::nullopt, std::nullopt);
    EXPECT_FALSE(model.IsTimeToShow(config));  // 2nd ask
    EXPECT_TRUE(model.IsTimeToShow(config));   // 3rd
    // Until now no show time was set in this test, so the interval of 30 did not hold back the
    // third ask. From here on it does.
    model.lastShowTime = catmerge::DateTime::LocalNow();
    eng->wallClock().shift(30);
    // The boundary belongs to the lock: exactly 30 after the last show is still refused, and 30.5
    // passes.
    EXPECT_FALSE(model.IsTimeToShow(config));
    eng->wallClock().shift(0.5);
    EXPECT_TRUE(model.IsTimeToShow(config));
}

TEST_F(ViewModelTest, TheSpinStatusAndItsClickEvent) {
    auto& model = TestModel::Instance();
    model.sceneType = SceneType::Slot;
    EXPECT_EQ(model.GetSpinStatus(), 1);  // nothing known yet
    model.SetCommonData(gate(0, 3, 0), std::nullopt, std::nullopt);
    EXPECT_EQ(model.GetSpinStatus(), 1);
    // Only video differs from the gate before, and that moves the status from 1 to 2. Status 1
    // therefore covers both a model without data and one without a video.
    model.SetCommonData(gate(0, 3, 1), std::nullopt, std::nullopt);
    EXPECT_EQ(model.GetSpinStatus(), 2);
    model.ReportEvent_spinClick();
    auto clicks = reported("buttom_click");
    ASSERT_EQ(clicks.size(), 1u);
    // The keys are matched letter for letter, spelling included, so changing one only here or only
    // in the model breaks the match. The empty check-day is sent as well, not left out.
    EXPECT_EQ(clicks[0], (catmerge::BridgeValues{{"page_name", "slot"}, {"buttom_stutas", "2"}, {"check-day", ""}}));
    EXPECT_FALSE(model.IsAward());
}

TEST_F(ViewModelTest, AReplyWithoutBalanceSyncsNothing) {
    int synced = 0;
    catmerge::ScoreInfoSys::scoreSyncListener.add([&](const std::string&, double) { ++synced; });
    auto& model = TestModel::Instance();
    model.SyncCoin();  // no reply yet
    catmerge::KDAward award;
    award.amount = 1;
    model.SetCommonData(gate(0, 1, 0), award, std::nullopt);
    model.SyncCoin();
    // A missing balance does not keep the settlement from opening, and opening it must not cause a
    // sync either.
    model.ShowSettlement();
    EXPECT_EQ(synced, 0);
    EXPECT_TRUE(shown(SceneType::Settlement));
    // The first balance this model gets brings exactly one sync, so the earlier calls have left
    // none waiting.
    model.SetCommonData(gate(0, 1, 0), award, catmerge::KDUserCoin{"item_2", "", "", 7, 7});
    model.SyncCoin();
    EXPECT_EQ(synced, 1);
}

TEST_F(ViewModelTest, TheProcessResetDropsEveryModel) {
    // Both models get state first, so that the null checks after the reset are about instances
    // that really existed.
    catmerge::FloatModel::Instance().lastShowTime = catmerge::DateTime::LocalNow();
    TestModel::Instance().sceneType = SceneType::Slot;
    ASSERT_NE(catmerge::FloatModel::Peek(), nullptr);
    catmerge::ProcessState::ResetAll();
    // Peek only looks, while Instance makes a new model, so the Peek checks have to come before
    // the line that calls Instance again.
    EXPECT_EQ(catmerge::FloatModel::Peek(), nullptr);
    EXPECT_EQ(TestModel::Peek(), nullptr);
    EXPECT_EQ(catmerge::FloatModel::Instance().lastShowTime.seconds, 0);
    // Looked up after the reset: the names stay registered although the instances were dropped.
    for (const char* name :
         {"FloatModel", "BubbleModel", "PopupBoxModel", "OfflineBoxModel", "SettlementModel", "QZRewardView"})
        EXPECT_NE(catmerge::ProcessState::Find(name), nullptr) << name;
}

}  // namespace
}  // namespace rewardtest
