// SPDX-License-Identifier: MIT
#include "reward/boxes/qz_reward_view.h"

#include <gtest/gtest.h>

#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "platform/bridge/sdk_gaming.h"
#include "reward/boxes/ad_rebate.h"
#include "reward/boxes/box_models.h"
#include "reward/core/player_info.h"
#include "reward/view/activity_fixture.h"
#include "reward/view/sdk_ui_manager.h"

namespace rewardtest {
namespace {

using catmerge::AdRebateInfo;
using catmerge::AdRebateModel;
using catmerge::QZRewardView;
using catmerge::SceneType;

// Follows a reward from the ad to the popup: an ad watched to the end sends one settle request,
// the reply is read into amounts, and the popup shows them if something was added. The fixture
// gives the player a balance to start from and records each score sync. Tests play ad events
// through the fake bridge, set the reply for the settle path, and then check requests, events and
// the popup's rows.
constexpr const char* kSettle = "/api/ad_rebate/finished";
// Adds 12.5 to reach a balance of 40, without a bonus: the popup shows the 12.5, while the score
// sync carries the 40.
constexpr const char* kPaid = R"({"code":0,"msg":"success","data":{"addCoin":12.5,"coin":40,"addBonus":0,"bonus":0}})";

class RewardViewActivityTest : public ActivityTest {
protected:
    RewardViewActivityTest() {
        // The held bonus is not zero, so a test can tell a bonus that was kept from one that the
        // reply replaced.
        catmerge::QZAdRebateCoinInfo held;
        held.coin = 20;
        held.todayBonus = 3;
        held.take = 1;
        catmerge::PlayerInfo::PlayerWithdrawInfo = held;
        // The listener captures `this`, so it must not be called once the fixture is gone. Each
        // sync is stored as a pair of coin and bonus.
        catmerge::PlayerInfo::scoreSyncListener.add(
            [this](double coin, double bonus) { synced.emplace_back(coin, bonus); });
    }

    // The popup is looked up at each use because it comes and goes within a test; a kept pointer
    // would outlive it.
    QZRewardView* popup() { return QZRewardView::Live(); }
    // A missing text gives a word that no amount can equal, so the comparison fails with a message
    // where a null access would crash.
    std::string shownText(engine::Ref<engine::ugui::Text>& text) { return text ? text->text() : "(none)"; }
    bool rowShown(engine::Ref<engine::GameObject>& row) { return row && row->activeSelf(); }

    // The reward-by-ad of a placement up to the settle reply.
    void watchAndSettle(const std::string& placement) {
        QZRewardView::ShowView(placement, true);
        adEvents({"loadShow", "playFinish", "rewardFinish", "close"});
        // The request is counted before its reply has been handled, so the wait also needs the
        // loading view to be gone. The count must be exactly 1, which limits this helper to one
        // settle per test.
        ASSERT_TRUE(pumpUntil([&] { return requests(kSettle) == 1 && !shown(SceneType::Loading); }));
        advance(0.1);
    }

    std::vector<std::pair<double, double>> synced;
};

TEST_F(RewardViewActivityTest, EverySettleReplyEndsInExactlyOneFinish) {
    struct Case {
        const char* name;
        int status;
        const char* body;
        bool paid;
        AdRebateInfo info;
        std::vector<std::pair<double, double>> synced;
        const char* reported;  // "ad_rebate" is_successful, or null for none
    };
    // The cases share the player's held state, so their order matters: the first leaves a bonus of
    // 4, and the second and third expect that 4 in their syncs. Moving the first case breaks them.
    const Case cases[] = {
        {"with bonus",
         200,
         R"({"code":0,"data":{"addCoin":12.5,"coin":40,"addBonus":1,"bonus":4}})",
         true,
         {12.5, 40, 1, 4},
         {{40, 4}},
         "1"},
        // Without "addBonus" today's held bonus (4, from the settle before) stays.
        {"no bonus", 200, R"({"code":0,"data":{"addCoin":2,"coin":42}})", true, {2, 42, 0, 0}, {{42, 4}}, "1"},
        {"numeric texts",
         200,
         R"({"code":0,"data":{"addCoin":"2.5","coin":"44.5"}})",
         true,
         {2.5, 44.5, 0, 0},
         {{44.5, 4}},
         "1"},
        {"nothing added", 200, R"({"code":0,"data":{"addCoin":0,"coin":40}})", true, {0, 40, 0, 0}, {}, "1"},
        // The GET reply turns null into "": no amount.
        {"null amount", 200, R"({"code":0,"data":{"addCoin":null,"coin":40}})", false, {}, {}, "0"},
        {"bonus missing", 200, R"({"code":0,"data":{"addCoin":1,"coin":40,"addBonus":1}})", false, {}, {}, "0"},
        {"refused", 200, R"({"code":1,"msg":"too soon"})", false, {}, {}, "0"},
        {"not json", 200, "oops", false, {}, {}, "0"},
        {"transport", 500, "", false, {}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Calls and syncs are cleared for each case, so the counts below belong to this reply
        // alone.
        bridge->calls.clear();
        synced.clear();
        answer(kSettle, c.body, c.status);
        int finished = 0;
        // Starting at -1 tells amounts that were never delivered from the zeros that a failed
        // settle hands over.
        AdRebateInfo got{-1, -1, -1, -1};
        AdRebateModel::ReqFinished([&](const AdRebateInfo& info) {
            ++finished;
            got = info;
        });
        ASSERT_TRUE(pumpUntil([&] { return finished > 0; }));
        // The wait ends at the first finish. This extra time gives a wrong second one the chance
        // to arrive before the count is checked.
        advance(0.1);
        EXPECT_EQ(finished, 1);
        // A settle that fails still calls the listener, with a default info, so callers need no
        // separate path for errors.
        const AdRebateInfo want = c.paid ? c.info : AdRebateInfo{};
        EXPECT_EQ(got.addCoin, want.addCoin);
        EXPECT_EQ(got.coins, want.coins);
        EXPECT_EQ(got.addBonus, want.addBonus);
        EXPECT_EQ(got.bonus, want.bonus);
        // A reply that adds nothing counts as a success and is reported as "1", but triggers no
        // sync.
        EXPECT_EQ(synced, c.synced);
        auto events = reported("ad_rebate");
        // A transport failure reports no event at all, unlike a refused or unreadable reply, which
        // reports "0".
        if (c.reported) {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].at("is_successful"), c.reported);
        } else {
            EXPECT_TRUE(events.empty());
        }
    }
}

TEST_F(RewardViewActivityTest, AWatchedBubbleAdSettlesOnceAndOpensThePopup) {
    answer(kSettle, kPaid);
    // Taken before the ad so that the time set by the settle can be compared with it.
    const double before = catmerge::DateTime::LocalNow().seconds;
    watchAndSettle("BubbleBox");
    EXPECT_EQ(adPlacements(), (std::vector<std::string>{"BubbleBox"}));
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(shownText(popup()->balanceTxt), "12.5");
    EXPECT_FALSE(rowShown(popup()->bonusContent));
    EXPECT_FALSE(rowShown(popup()->moneyContent));
    auto got = reported("reward_get");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].at("pageName"), "BubbleBox");
    EXPECT_GE(catmerge::BubbleModel::Instance().lastShowTime.seconds, before);
    // Only the model whose placement was watched gets a new time; the floating box keeps its zero.
    EXPECT_EQ(catmerge::FloatModel::Instance().lastShowTime.seconds, 0);
    // The reply states a bonus of 0 along with "addBonus", so the held 3 is replaced. A reply
    // without "addBonus" would have kept it.
    EXPECT_EQ(synced, (std::vector<std::pair<double, double>>{{40, 0}}));

    // A second close of the same ad settles nothing more.
    adEvents({"close"});
    advance(0.5);
    EXPECT_EQ(requests(kSettle), 1);
}

TEST_F(RewardViewActivityTest, AnAdThatIsNotWatchedToTheEndSettlesNothing) {
    answer(kSettle, kPaid);
    // Three ways to miss the reward: closed early, failed to load, and failed to show. None
    // contains playFinish or rewardFinish, and without them no settle is sent.
    for (auto events : {std::vector<const char*>{"loadShow", "close"}, std::vector<const char*>{"loadFail"},
                        std::vector<const char*>{"willShowFail", "close"}}) {
        QZRewardView::ShowView("FloatBox", true);
        for (const char* e : events) bridge->answer("PlayAd", e);
        advance(0.5);
        // The ad loading overlay must come down after each of these endings, or it would stay over
        // the game.
        EXPECT_FALSE(shown(SceneType::AdLoad));
    }
    // Checked after the loop, so it covers all three endings together.
    EXPECT_EQ(requests(kSettle), 0);
    EXPECT_FALSE(shown(SceneType::Loading));
    EXPECT_FALSE(rewardPopupShown());
}

TEST_F(RewardViewActivityTest, ASettleThatAddsNothingOpensNothingAndStampsNothing) {
    answer(kSettle, R"({"code":0,"data":{"addCoin":0,"coin":40,"addBonus":0,"bonus":0}})");
    watchAndSettle("PopupBox");
    EXPECT_FALSE(rewardPopupShown());
    EXPECT_TRUE(reported("reward_get").empty());
    // With nothing paid the popup box's time stays at zero, so an empty settle does not count as a
    // show.
    EXPECT_EQ(catmerge::PopupBoxModel::Instance().lastShowTime.seconds, 0);
}

TEST_F(RewardViewActivityTest, ThePopupKeepsItsAmountsUntilItClosesAndOffersAPayout) {
    QZRewardView::ShowView(AdRebateInfo{4, 40, 2, 5});
    // The second call carries coins only: 4 becomes 5, while the bonus of 2 from the first call
    // stays.
    QZRewardView::ShowView(5.0);
    EXPECT_EQ(QZRewardView::rewardCoins(), 5);
    EXPECT_EQ(QZRewardView::rewardBonus(), 2);
    frame();
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(shownText(popup()->bonusTxt), "2");
    popup()->closeBtn->Press();
    // Closing clears the amounts at once, though the popup itself is only checked for a frame
    // later. Amounts left behind would turn up in the next popup.
    EXPECT_EQ(QZRewardView::rewardCoins(), 0);
    EXPECT_EQ(QZRewardView::rewardBonus(), 0);
    frame();
    EXPECT_FALSE(rewardPopupShown());

    catmerge::QZWithdrawInfo payout;
    payout.amount = 3.5;
    payout.type = catmerge::QZWithdrawType::new_lucky_wheel;
    QZRewardView::ShowView(payout);
    frame();
    ASSERT_NE(popup(), nullptr);
    // A payout uses the money row and puts the account's currency sign before the amount; the coin
    // balance row stays hidden.
    EXPECT_EQ(shownText(popup()->moneyTxt), "Rp3.5");
    EXPECT_FALSE(rowShown(popup()->balanceContent));
    // The payout the popup held opens the withdraw page (for a currency without a
    // wallet form, the e-mail page, which needs no request first).
    catmerge::FrameConst::loginInfo->accountDto.currency = "EUR";
    popup()->closeBtn->Press();
    // The held payout is dropped as the popup closes, so a later close cannot open the withdraw
    // page for it again.
    EXPECT_FALSE(QZRewardView::withdrawInfo());
    frame();
    EXPECT_NE(catmerge::SDKUIManager::Instance().GetCommonView(catmerge::SceneCommonType::Withdraw), nullptr);
}

TEST_F(RewardViewActivityTest, EightQuickTapsAskForTheLogViewThroughTheRegistrysSwitch) {
    QZRewardView::ShowView(1.0);
    frame();
    ASSERT_NE(popup(), nullptr);
    // The clock moves before the press, so `gap` is the time since the previous tap.
    auto tap = [&](double gap) {
        eng->wallClock().shift(gap);
        popup()->debugBtn->Press();
    };
    // Seven quick taps are one short of the eight needed, so the preference stays at 0.
    for (int i = 0; i < 7; ++i) tap(0.2);
    EXPECT_EQ(prefs->GetInt(catmerge::SDKGaming::kLogOpenKey, 0), 0);
    tap(0.3);  // a pause: the count starts again at 1
    // The tap after the pause was number 1, and seven more at 0.2 s make 8. A gap of 0.2 s
    // therefore still counts as quick, while 0.3 s does not.
    for (int i = 0; i < 7; ++i) tap(0.2);
    EXPECT_EQ(prefs->GetInt(catmerge::SDKGaming::kLogOpenKey, 0), 1);
    // Shipped: the registry keeps the log view closed.
    EXPECT_FALSE(shown(SceneType::Log));

    // The taps are the same as before; only the registry now permits the log view, so its flag
    // alone decides whether the view opens.
    catmerge::SDKResConfig::Instance().logViewEnabled = true;
    for (int i = 0; i < 8; ++i) tap(0.1);
    EXPECT_TRUE(shown(SceneType::Log));
}

}  // namespace
}  // namespace rewardtest
