// SPDX-License-Identifier: MIT
#include "reward_ext/new_wheel/new_wheel_model.h"

#include <gtest/gtest.h>

#include "engine/prefs.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "platform/bridge/sdk_gaming.h"
#include "prize_fixture.h"
#include "reward/boxes/qz_reward_view.h"
#include "reward/view/sdk_res_config.h"
#include "reward_ext/new_wheel/new_wheel_views.h"

namespace rewardtest {
namespace {

using catmerge::ExtendsSceneType;
using catmerge::QZNewWheelModel;
using catmerge::QZNewWheelView;

// Checks the lucky wheel from its pure calculations and reply readers up to whole spins on an open
// page. The fixture answers the info request with four slices, and a spin then asks the finish
// path which slice won. A press locks the page, and the lock is released again when the settle
// fails or the winning id is on no slice. A successful settle ends in the shared reward view,
// whose static state the tests read. Finish answers have to be set before the press that requests
// them.
TEST(NewWheelSpin, TheJitterRangeAndTheStopAngleFollowTheSliceAngle) {
    struct Case {
        int slices;
        std::pair<int, int> jitter;
    };
    // The expected ranges fit half a slice less 2 degrees, cut to whole degrees. Eight slices are
    // 45 degrees each, so 22.5 - 2 gives 20, and six give 30 - 2 = 28. At 90 slices nothing is
    // left, and 360 slices or none must also give 0, not a reversed range or a division by zero.
    for (Case c : {Case{8, {-20, 20}}, Case{6, {-28, 28}}, Case{1, {-178, 178}}, Case{90, {0, 0}}, Case{360, {0, 0}},
                   Case{0, {0, 0}}})
        EXPECT_EQ(QZNewWheelView::JitterRange(c.slices), c.jitter) << c.slices << " slices";
    // Without jitter the angle is -1575, which equals four full turns plus 3 * 45 degrees, turned
    // negative. The jitter is added to it: -20 gives -1595 and 20 gives -1555.
    EXPECT_FLOAT_EQ(QZNewWheelView::SpinAngle(8, 3, -20), -1595);
    EXPECT_FLOAT_EQ(QZNewWheelView::SpinAngle(8, 3, 20), -1555);
    EXPECT_EQ(catmerge::QZNewWheelItem::AwardText(1.5), "x150%");
    // 0.125 is 12.5 percent, and the half is rounded up to 13.
    EXPECT_EQ(catmerge::QZNewWheelItem::AwardText(0.125), "x13%");
}

TEST(NewWheelReplies, AmountsReadAsNumbersOrTheirTextAndAWheelWithoutSlicesIsRefused) {
    using Json = nlohmann::ordered_json;
    auto reward =
        catmerge::readNewWheelReward(Json::parse(R"({"wheelId": 3, "addCoin": "40", "withdrawAmount": 0.5})"));
    ASSERT_TRUE(reward.ok()) << reward.error();
    EXPECT_DOUBLE_EQ(reward->addCoin, 40);
    EXPECT_DOUBLE_EQ(reward->withdrawAmount, 0.5);
    // Text that is no number refuses the whole reply and is not read as 0.
    EXPECT_FALSE(catmerge::readNewWheelReward(Json::parse(R"({"wheelId": 3, "addCoin": "forty"})")).ok());
    // An empty slice list and an absent one are both refused, so a page is not built on a wheel
    // with nothing to land on.
    EXPECT_FALSE(catmerge::readNewWheelConfigs(Json::parse(R"({"id": 1, "wheelRewards": []})")).ok());
    EXPECT_FALSE(catmerge::readNewWheelConfigs(Json::parse(R"({"id": 1})")).ok());
}

class NewWheelTest : public PrizeTest {
protected:
    NewWheelTest() {
        // Slice ids run from 1 to 4, and the tests below rely on that: 2 is a winning slice and 77
        // matches none.
        answerGame(QZNewWheelModel::kInfoPath, 0,
                   R"({"id": 9, "wheelRewards": [{"id": 1, "rate": 1, "type": 1}, {"id": 2, "rate": 1.5, "type": 2},
                       {"id": 3, "rate": 2, "type": 1}, {"id": 4, "rate": 3, "type": 2}]})");
        // No guide: the player has a payout coin already.
        catmerge::PlayerInfo::PlayerWithdrawInfo = catmerge::QZAdRebateCoinInfo{};
        catmerge::PlayerInfo::PlayerWithdrawInfo->coin = 1;
    }
    QZNewWheelView* open() {
        QZNewWheelModel::Instance().Show(nullptr);
        pumpUntil([&] { return views().IsShow(ExtendsSceneType::NewLuckyWheel) && !loadingShown(); });
        frame();
        engine::GameObject* o = views().GetExtendsView(ExtendsSceneType::NewLuckyWheel);
        return o ? o->GetComponent<QZNewWheelView>() : nullptr;
    }
    // Counts the slice objects under the wheel, apart from those already marked for destruction. A
    // marked object can still be found among the children, and counting it would make a rebuilt
    // wheel look as if it had too many slices.
    int slicesOnTheWheel(QZNewWheelView& view) {
        int n = 0;
        for (auto* item : view.itemParent->GetComponentsInChildren<catmerge::QZNewWheelItem>(false))
            n += !item->gameObject().isDestroying();
        return n;
    }
};

TEST_F(NewWheelTest, AFailedSettleLaysTheSameSlicesOutAgainAndUnlocksThePage) {
    answerGame(QZNewWheelModel::kFinishedPath, 1, "null", "refused");
    QZNewWheelView* view = open();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->items.size(), 4u);
    view->isHideAds = true;
    view->PlayClick();
    EXPECT_TRUE(view->isLockView);
    pumpUntil([&] { return !view->isLockView; });
    frame();
    // The slices are laid out anew after the failure, so a layout that failed to clear the old
    // ones would show 8 here and on the wheel.
    EXPECT_EQ(view->items.size(), 4u);
    EXPECT_EQ(slicesOnTheWheel(*view), 4);
    // A failed settle does not use up a play, and the single request below shows that it is not
    // repeated either.
    EXPECT_EQ(view->playTimes, 0);
    EXPECT_EQ(gameRequests(QZNewWheelModel::kFinishedPath), 1);
}

TEST_F(NewWheelTest, ASpinThatWinsCoinsAndCashShowsTheCoinsAndOffersThePayout) {
    answerGame(QZNewWheelModel::kFinishedPath, 0,
               R"({"wheelId": 2, "addCoin": 50, "coin": 50, "bonus": 0, "withdrawAmount": "0.5"})");
    QZNewWheelView* view = open();
    ASSERT_NE(view, nullptr);
    view->isHideAds = true;
    view->PlayClick();
    // The reward appears after the wheel has spun, not when the reply arrives, so this wait gets
    // its own limit.
    pumpUntil([&] { return catmerge::QZRewardView::rewardCoins() > 0; }, 600);
    EXPECT_DOUBLE_EQ(catmerge::QZRewardView::rewardCoins(), 50);
    const auto& payout = catmerge::QZRewardView::withdrawInfo();
    ASSERT_TRUE(payout.has_value());
    EXPECT_DOUBLE_EQ(payout->amount, 0.5);
    EXPECT_EQ(payout->type, catmerge::QZWithdrawType::new_lucky_wheel);
    EXPECT_EQ(payout->withdrawType, "Paypal");
    // The reply carries both coins and cash, but the coin event is the one reported. The cash
    // travels as the payout offer of the same reward view.
    EXPECT_EQ(events("NewWheel_diamond_get").size(), 1u);
    EXPECT_TRUE(events("NewWheel_money_get").empty());
}

TEST_F(NewWheelTest, AWinningIdOnNoSliceIsLoggedAndUnlocksWithoutAReward) {
    QZNewWheelView* view = open();
    ASSERT_NE(view, nullptr);
    // Play is called directly here, without the press that normally takes the lock, so the test
    // sets the lock itself to see it released.
    view->isLockView = true;
    catmerge::QZNewWheelReward reward;
    reward.wheelId = 77;
    reward.addCoin = 5;
    view->Play(reward);
    EXPECT_FALSE(view->isLockView);
    EXPECT_TRUE(logged("not find awardid->77"));
    frame();
    EXPECT_EQ(slicesOnTheWheel(*view), 4);
    // Leaves enough time for a spin to finish, so a reward that came late would be noticed.
    run(6);
    EXPECT_FALSE(catmerge::QZRewardView::Live());
}

TEST_F(NewWheelTest, EightQuickDebugTapsOpenTheLogOnlyWhereTheBuildAllowsIt) {
    QZNewWheelView* view = open();
    ASSERT_NE(view, nullptr);
    auto& prefs = engine::Prefs::current();
    // The refused round has to come first. The preference key stays once it is written, so the
    // check after seven taps would fail in a round that followed the allowed one.
    for (bool allowed : {false, true}) {
        catmerge::SDKResConfig::Instance().logViewEnabled = allowed;
        // Seven taps are one short of the eight needed. In the second round this also shows that
        // the count started over after the eighth tap.
        for (int i = 0; i < 7; ++i) view->OpenDebug();
        EXPECT_FALSE(prefs.HasKey(catmerge::SDKGaming::kLogOpenKey));
        view->OpenDebug();
        EXPECT_EQ(prefs.HasKey(catmerge::SDKGaming::kLogOpenKey), allowed);
        frame();
        EXPECT_EQ(views().IsShow(catmerge::SceneType::Log), allowed);
    }
}

TEST_F(NewWheelTest, InPacingModeTheFirstFiveOpeningsStayClosed) {
    auto& model = QZNewWheelModel::Instance();
    for (int i = 1; i <= 5; ++i) {
        model.ShowDelay(nullptr);
        settle(0.2);
        EXPECT_FALSE(views().IsShow(ExtendsSceneType::NewLuckyWheel)) << "opening " << i;
    }
    // The five held-back openings do not even ask for the wheel's data. The sixth call is the
    // first to go through.
    EXPECT_EQ(gameRequests(QZNewWheelModel::kInfoPath), 0);
    model.ShowDelay(nullptr);
    pumpUntil([&] { return views().IsShow(ExtendsSceneType::NewLuckyWheel); });
    EXPECT_TRUE(views().IsShow(ExtendsSceneType::NewLuckyWheel));
}

}  // namespace
}  // namespace rewardtest
