// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/prefs.h"
#include "engine/ugui/scroll_rect.h"
#include "reward/core/player_info.h"
#include "reward/withdraw/withdraw_fixture.h"
#include "reward_ext/frame/zoziv_extends.h"
#include "reward_ext/friends/friend_guides.h"
#include "reward_ext/friends/friend_rebate.h"
#include "reward_ext/friends/invitation_kit.h"
#include "reward_ext/friends/invite_task.h"
#include "reward_ext/friends/old_invited.h"

namespace rewardtest {
namespace {

using catmerge::ExtendsSceneType;

// These tests drive the invitation pages from their start request to their removal, with replies
// set on a test server and frames pumped until the page has caught up. A test sets the reply
// first, then opens the page through its model, and finds the live view through Live() or the view
// registry. Most of them guard what has to be undone or stay possible afterwards: listeners,
// sample rows, the loading overlay, a retry after a failure. The two plain tests at the top check
// text and progress arithmetic without any page.
constexpr const char* kStart = "/overseas_game_service/api/invitation_ad/coin_start";
constexpr const char* kClaim = "/overseas_game_service/api/invitation_ad/take_coin";

// Hours are not cut at a day: 219600 seconds / 3600 gives 61 hours. With minutesOnly the seconds
// are left off, so 3661 becomes "01:01", one hour and one minute. A negative time shows as zero.
TEST(InvitationTexts, CountdownShowsTotalHours) {
    struct Case {
        int seconds;
        bool minutesOnly;
        const char* text;
    } cases[] = {{0, false, "00:00:00"},      {1, false, "00:00:01"}, {3599, false, "00:59:59"},
                 {219600, false, "61:00:00"}, {3661, true, "01:01"},  {-5, false, "00:00:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(catmerge::QZFriendRebateView::TimeText(c.seconds, c.minutesOnly), c.text) << c.seconds;
}

TEST(InvitationTexts, InviteProgressDividesOnlyByATarget) {
    // Invitations whose reward was taken are subtracted first: with target 5, completed 7 and
    // taken 1 the bar stands at (7 - 1 * 5) / 5 = 0.4. A target of 0 gives 0 instead of a division
    // by zero.
    struct Case {
        int target, completed, taken;
        float p;
    } cases[] = {{5, 7, 1, 0.4f}, {5, 10, 1, 1.0f}, {5, 4, 0, 0.8f}, {0, 3, 0, 0.0f}, {0, 0, 0, 0.0f}};
    for (const auto& c : cases) {
        catmerge::KDData_Invite info;
        info.inviteTarget = c.target;
        info.inviteCompleted = c.completed;
        info.taked = c.taken;
        EXPECT_FLOAT_EQ(catmerge::QZInviteTaskView::Progress(info), c.p) << c.target << " " << c.completed;
    }
    // A placeholder may occur more than once, and each occurrence is filled.
    EXPECT_EQ(catmerge::formatText("{0} of {1}, {0}", {"a", "b"}), "a of b, a");
}

class FriendRebatePageTest : public WithdrawFixture {
protected:
    // The gate refuses a page whose switch is not 1; without these entries open() would wait for a
    // page that never comes.
    void SetUp() override {
        auto& map = catmerge::FrameConst::loginInfo->configDto.gameScenesMap;
        map.set("invitation_ad_rebate", 1);
        map.set("old_invited", 1);
    }
    // Sets the start reply for a period with the given number of friends, whose ids count up from
    // 100: two friends are "100" and "101". With timeLeft at 500 the countdown does not run out by
    // itself during a test. adTaken says whether the ad reward is already claimed.
    void answerPeriod(int friends, bool adTaken = false) {
        std::string rows = "[";
        for (int i = 0; i < friends; ++i)
            rows +=
                (i ? "," : "") + std::string("{\"coin\":5,\"num\":1,\"userId\":\"") + std::to_string(100 + i) + "\"}";
        rows += "]";
        answer(kStart, 0,
               "{\"adCoin\":10,\"adCoinTake\":" + std::string(adTaken ? "true" : "false") +
                   ",\"inviteCoin\":0,\"inviteCoinTake\":false,\"invitedAdRebates\":" + rows +
                   ",\"invitedUserNum\":" + std::to_string(friends) + ",\"needAdNum\":3,\"timeLeft\":500}");
    }
    // Goes through the gate and the start request as the app does, so answerPeriod must be called
    // before it. It waits for started() as well as Live(), because a view can exist before its
    // start has run.
    catmerge::QZFriendRebateView* open() {
        catmerge::ZOZIVExtends::ShowPage(ExtendsSceneType::FriendRebate, nullptr);
        pumpUntil(
            [] { return catmerge::QZFriendRebateView::Live() && catmerge::QZFriendRebateView::Live()->started(); });
        return catmerge::QZFriendRebateView::Live();
    }
};

TEST_F(FriendRebatePageTest, TheBalanceListenerGoesHoweverThePageGoes) {
    // Marks the guide as seen. Otherwise it would open over the page and add three sample rows,
    // and the row count below would be off.
    engine::Prefs::current().SetInt("had_show_GuideView_FriendRebate", 1);
    answerPeriod(2);
    // Other listeners may be registered already, so the test compares with this count rather than
    // with fixed numbers.
    const std::size_t before = catmerge::PlayerInfo::scoreSyncListener.size();
    catmerge::QZFriendRebateView* page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->FriendRows().size(), 2u);
    EXPECT_EQ(catmerge::PlayerInfo::scoreSyncListener.size(), before + 1);
    // Sends a new balance to the listeners, and the page must show it at once.
    catmerge::PlayerInfo::scoreSyncListener(30, 0);
    EXPECT_EQ(page->DiamondTxt->text(), "30");

    // Not by its close button: the registry takes it away.
    catmerge::QZFriendRebateModel::Instance().DestroyView();
    settle(0.1);
    EXPECT_EQ(catmerge::QZFriendRebateView::Live(), nullptr);
    // A listener left behind would be called on a destroyed page at the next balance change.
    EXPECT_EQ(catmerge::PlayerInfo::scoreSyncListener.size(), before);
}

TEST_F(FriendRebatePageTest, TheGuideTakesAwayOnlyItsSampleRows) {
    // The guide's key is not set here, so the guide opens along with the page.
    answerPeriod(1);
    catmerge::QZFriendRebateView* page = open();
    ASSERT_NE(page, nullptr);
    settle(0.1);
    catmerge::QZGuideView_FriendRebate* guide = catmerge::QZGuideView_FriendRebate::Live();
    ASSERT_NE(guide, nullptr);
    ASSERT_EQ(page->FriendRows().size(), 4u) << "one friend and three sample rows";
    // The second step on from the start is the one that clears the sample rows.
    guide->OnNextGuideClick();
    guide->OnNextGuideClick();
    settle(0.1);
    ASSERT_EQ(page->FriendRows().size(), 1u);
    EXPECT_EQ(catmerge::childText(*page->FriendRows()[0], "Id"), catmerge::userIdLine("100"));
    // New rows are made from this template, so the cleanup must not take it along with the
    // samples; AddFriendItem below proves that it still works.
    ASSERT_TRUE(page->Item) << "the row template stays";
    catmerge::InvitedAdRebates more;
    more.userId = "200";
    EXPECT_NE(page->AddFriendItem(more), nullptr);
    EXPECT_EQ(page->FriendRows().size(), 2u);

    // Through to the end: the invite tap completes it and writes its key.
    for (int i = 0; i < 3; ++i) guide->OnNextGuideClick();
    ASSERT_NE(guide->heldButton(), nullptr);
    guide->heldButton()->Press();
    settle(0.1);
    EXPECT_TRUE(catmerge::QZGuideBaseView::isCompleted("FriendRebate"));
    EXPECT_EQ(catmerge::QZGuideView_FriendRebate::Live(), nullptr);
}

TEST_F(FriendRebatePageTest, AClaimHidesTheOverlayOnEveryOutcome) {
    engine::Prefs::current().SetInt("had_show_GuideView_FriendRebate", 1);
    answerPeriod(0);
    catmerge::QZFriendRebateView* page = open();
    ASSERT_NE(page, nullptr);
    // The reply said adCoinTake is false, so the reward can still be claimed.
    ASSERT_TRUE(page->AdBtn->IsInteractable());
    struct Case {
        const char* what;
        nettest::Reply reply;
    } cases[] = {
        {"refusal", {200, envelope(1)}}, {"transport failure", {500, "down"}}, {"not an envelope", {200, "<html>"}}};
    // Three ways to fail: an envelope with a nonzero code, an HTTP error and a body that is no
    // envelope. Each must take the overlay down, or the page would stay blocked.
    for (const auto& c : cases) {
        server.answer(kClaim, c.reply);
        page->AdBtnOnClick();
        EXPECT_TRUE(pumpUntil([&] { return requests(kClaim) > 0 && !loadingShown(); })) << c.what;
        EXPECT_TRUE(page->AdBtn->IsInteractable()) << c.what << ": a failed claim changes nothing";
    }
    answer(kClaim, 0, "{\"addCoin\":10,\"coin\":30}");
    page->AdBtnOnClick();
    // Only a successful claim turns the button off, and its outline goes grey with it.
    EXPECT_TRUE(pumpUntil([&] { return !page->AdBtn->IsInteractable(); }));
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(catmerge::outlineHex(page->AdBtn.get()), "#616161");
}

TEST_F(FriendRebatePageTest, AFailedCountdownReloadRetriesAtTheNextSecond) {
    engine::Prefs::current().SetInt("had_show_GuideView_FriendRebate", 1);
    answerPeriod(0);
    catmerge::QZFriendRebateView* page = open();
    ASSERT_NE(page, nullptr);
    // Puts the countdown on its last second, so that it runs out within the 1.2 seconds pumped
    // below, long enough for one tick but not for two.
    page->timeLeft = 1;
    const int asked = requests(kStart);
    server.answer(kStart, nettest::Reply{500, "down"});
    settle(1.2);
    EXPECT_EQ(requests(kStart), asked + 1);
    // The flag must drop after a failure too, so that the next second can ask again.
    EXPECT_FALSE(page->isLoading);
    answerPeriod(3);
    settle(1.2);
    EXPECT_EQ(requests(kStart), asked + 2);
    EXPECT_FALSE(page->isLoading);
    // Three rows where there were none show that the retry's reply was used, not just received.
    EXPECT_EQ(page->FriendRows().size(), 3u);
    EXPECT_EQ(page->CountDown->text(), catmerge::QZFriendRebateView::TimeText(page->timeLeft));
}

TEST_F(FriendRebatePageTest, OldInvitedRefusesACashOutOfNothing) {
    // A cash-out needs an amount above zero that also reaches the minimum: -1 is more than -5 and
    // still refused, 3.99 falls short of 4, and exactly 4 is enough.
    struct Case {
        double amount, minAmount;
        bool can;
    } cases[] = {{0, 0, false}, {-1, -5, false}, {3.99, 4, false}, {4, 4, true}, {5, 4, true}};
    engine::Prefs::current().SetInt("had_show_GuideView_OldInvited", 1);
    for (const auto& c : cases) {
        catmerge::OldInvitedConfig config;
        config.amount = c.amount;
        config.minAmount = c.minAmount;
        catmerge::QZOldInvitedModel::Instance().Show(config, nullptr);
        ASSERT_TRUE(pumpUntil(
            [] { return catmerge::QZOldInvitedView::Live() && catmerge::QZOldInvitedView::Live()->started(); }));
        catmerge::QZOldInvitedView* page = catmerge::QZOldInvitedView::Live();
        EXPECT_EQ(page->CanWithdraw(), c.can) << c.amount << " " << c.minAmount;
        EXPECT_EQ(page->FriendBtn->IsInteractable(), c.can) << c.amount;
        const int asked = server.seen().size();
        // Calls the handler directly, which works even while the button is not interactable, so
        // the handler has to refuse by itself.
        page->FriendBtnOnClick();
        // The IDR form asks for the bound accounts first, then opens.
        const bool opened = pumpUntil(
            [&] {
                return static_cast<int>(server.seen().size()) > asked ||
                       views().GetCommonView(catmerge::SceneCommonType::Withdraw_IDR) != nullptr;
            },
            120);
        EXPECT_EQ(opened, c.can) << c.amount << ": the withdraw form";
        settle(0.2);
        // Takes away the form if it came up, so that the next case does not find it and count it
        // as its own.
        if (views().GetCommonView(catmerge::SceneCommonType::Withdraw_IDR))
            views().DestroyView(catmerge::SceneCommonType::Withdraw_IDR);
        page->CloseBtnOnClick();
        settle(0.1);
    }
    EXPECT_EQ(catmerge::QZOldInvitedModel::HasShown(), 1);
}

TEST_F(FriendRebatePageTest, TheLeaderboardAsksForOnePageAtATime) {
    const std::string rank = "/overseas_game_service/api/invitation_ad/rank";
    // Builds a page of ranks with consecutive ids: rows(21, 20) holds the users "21" to "40".
    auto rows = [](int from, int count) {
        nlohmann::json list = nlohmann::json::array();
        for (int i = from; i < from + count; ++i) list.push_back({{"userId", std::to_string(i)}, {"num", 100 - i}});
        return list.dump();
    };
    answer(rank, 0, rows(1, 20));
    catmerge::QZFriendRebateRankModel::Instance().Show(nullptr);
    // Gives null until the page exists, so the first wait checks it before reading the list.
    auto live = [this] {
        engine::GameObject* page = views().GetExtendsView(ExtendsSceneType::FriendRebateRank);
        return page ? page->GetComponent<catmerge::QZFriendRebateRankView>() : nullptr;
    };
    ASSERT_TRUE(pumpUntil([&] { return live() && live()->inviteInfo.size() == 20; }));
    settle(0.5);  // the rows laid out
    // At the bottom, the next page slow to come: seconds of frames pass while it is on its way.
    server.answer(rank, nettest::Reply{200, envelope(0, rows(21, 20)), "application/json", 1500});
    // Position 0 is the bottom of the list, where the page asks for more rows.
    live()->scroll->setVerticalNormalizedPosition(0);
    settle(4);
    // Two requests in all: the first page and the one on its way.
    EXPECT_EQ(requests(rank), 2) << "no further page is asked for while one is on its way";
    ASSERT_TRUE(pumpUntil([&] { return live()->inviteInfo.size() == 40; }));
    // Index 20 is the first row after the 20 of page one, so it must be user 21.
    EXPECT_EQ(live()->inviteInfo[20].userId, "21") << "the pages in their order";
}

}  // namespace
}  // namespace rewardtest
