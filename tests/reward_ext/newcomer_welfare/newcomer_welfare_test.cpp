// SPDX-License-Identifier: MIT
#include <string>

#include <gtest/gtest.h>

#include "engine/prefs.h"
#include "engine/template.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/scroll_rect.h"
#include "engine/ugui/selectable.h"
#include "reward/core/player_info.h"
#include "reward/view/registration.h"
#include "reward/withdraw/withdraw_fixture.h"
#include "reward_ext/newcomer_welfare/newcomer_welfare_models.h"
#include "reward_ext/newcomer_welfare/newcomer_welfare_views.h"
#include "reward_ext/newcomer_welfare/qz_newcomer_welfare_entrance.h"
#include "reward_ext/wall/integral_wall_model.h"

namespace rewardtest {
namespace {

using catmerge::ExtendsSceneType;
using catmerge::NewcomerWelfareTaskType;
using catmerge::PlayerInfo;
using catmerge::QZNewcomerWelfareTaskModel;
using catmerge::QZNewcomerWelfareTaskView;

// Drives the newcomer campaign's task page, its entrance icon and its welcome page against a
// scripted server. A test scripts the list reply first, then opens a page through its model, and
// reads widgets, listener events and request counts. Task progress sits in PlayerInfo and the
// campaign's stage in the guide value, both outside the page, so tests set them before the page or
// icon reads them. Replies arrive over several frames: tests pump until a condition holds, then
// settle so that late or doubled work can still show up.
const std::string kList = std::string(kGame) + QZNewcomerWelfareTaskModel::kListPath;
const std::string kTake = std::string(kGame) + QZNewcomerWelfareTaskModel::kTakePath;

// A campaign of two tasks on day 1 (merges) and one on day 2 (ads).
std::string campaign(const std::string& leftTime, double amount = 5, double withdrawAmount = 9) {
    // The time left travels as text, which lets a case send one that is no number. Every
    // currentLevel is 0 here, so progress seen in a test comes from PlayerInfo. The second task
    // has no target (levels 0) and counts as claimable at once.
    nlohmann::json data = {{"amount", amount},
                           {"initAmount", 5},
                           {"leftTime", leftTime},
                           {"duration", 7},
                           {"withdraw", 0},
                           {"withdrawAmount", withdrawAmount},
                           {"taskList",
                            {{{"amount", 2.5},
                              {"currentLevel", 0},
                              {"day", 1},
                              {"gameCode", "game_level"},
                              {"id", 1},
                              {"levels", 10},
                              {"taked", 0},
                              {"title", "Merge"}},
                             {{"amount", 1.5},
                              {"currentLevel", 0},
                              {"day", 1},
                              {"gameCode", "game_level"},
                              {"id", 2},
                              {"levels", 0},
                              {"taked", 0},
                              {"title", "Free"}},
                             {{"amount", 2},
                              {"currentLevel", 0},
                              {"day", 2},
                              {"gameCode", "ad_num"},
                              {"id", 3},
                              {"levels", 3},
                              {"taked", 0},
                              {"title", "Ads"}}}}};
    return data.dump();
}

class NewcomerWelfareTest : public WithdrawFixture {
protected:
    // The components are registered before a test opens a page. The newcomer_task switch must be
    // on, or Show fails straight away. Guide value 1 means the welcome has been shown and the
    // campaign runs; 0 is before the welcome and -1 after the end.
    NewcomerWelfareTest() {
        catmerge::ensureRewardViewComponents(engine::ComponentRegistry::global());
        catmerge::FrameConst::loginInfo->configDto.gameScenesMap.newcomer_task = 1;
        catmerge::FrameConst::loginInfo->accountDto.symbol = "$";
        catmerge::SetNewcomerWelfareGuide(1);
    }

    // Call this before the page or icon asks for the list; a page already open keeps what it has
    // until it reloads.
    void listIs(const std::string& leftTime, double amount = 5, double withdrawAmount = 9) {
        answer(kList, 0, campaign(leftTime, amount, withdrawAmount));
    }
    // Any listener event ends the wait, a failure too, so the result can be null and callers
    // assert on it before use.
    QZNewcomerWelfareTaskView* openPage() {
        auto listener = std::make_shared<RecordingListener>();
        QZNewcomerWelfareTaskModel::Instance().Show(listener);
        pumpUntil([&] { return !listener->events.empty(); });
        settle(0.2);
        return QZNewcomerWelfareTaskView::Instance();
    }
    static std::string balance(const QZNewcomerWelfareTaskView& page) { return page.moneyTxt->text(); }
};

TEST_F(NewcomerWelfareTest, EveryFailedListTellsTheListenerAndTakesTheOverlayAway) {
    struct Case {
        nettest::Reply reply;
        const char* heard;
        int guide;
    };
    // The four ways to fail: a time left that is no number, an HTTP error, a refusal, and code
    // 100. Only code 100 ends the campaign, moving the guide to -1; the others leave it at 1 so
    // that the page can be tried again.
    for (const Case& c : {Case{{200, envelope(0, campaign("soon"))}, "leftTime", 1}, Case{{500, "down"}, "", 1},
                          Case{{200, envelope(7, "null", "busy")}, "busy", 1},
                          Case{{200, envelope(100, "null", "over")}, "over", -1}}) {
        // Set again for each case, so the result does not depend on which reply came before.
        catmerge::SetNewcomerWelfareGuide(1);
        server.answer(kList, c.reply);
        auto listener = std::make_shared<RecordingListener>();
        QZNewcomerWelfareTaskModel::Instance().Show(listener);
        ASSERT_TRUE(pumpUntil([&] { return !listener->events.empty(); })) << c.heard;
        settle(0.2);
        // Exactly one event: the settle above gives a second, late report the time to appear.
        ASSERT_EQ(listener->events.size(), 1u) << c.heard;
        // rfind with position 0 matches only at the start, so this is a prefix test.
        EXPECT_EQ(listener->events[0].rfind("OnFail:", 0), 0u);
        EXPECT_NE(listener->events[0].find(c.heard), std::string::npos) << listener->events[0];
        EXPECT_FALSE(loadingShown()) << c.heard;
        EXPECT_FALSE(views().IsShow(ExtendsSceneType::NewcomerWelfareTask)) << c.heard;
        EXPECT_EQ(catmerge::NewcomerWelfareGuide(), c.guide) << c.heard;
    }
}

TEST_F(NewcomerWelfareTest, TheTabsFollowTheDaysLeft) {
    // The value selected is the open tab's index, -1 for none, and strip is the scroll position of
    // the tab row, from 0 at its start to 1 at its end.
    struct Case {
        const char* leftTime;
        int dayCount;
        int selected;
        std::vector<int> states;
        float strip;
    };
    // The day is the duration less the full days left. 604800 s are 7 full days, so 7 - 7 = 0 and
    // no tab is open yet; 518401 s are 6 days and a second, giving day 1; 86399 s are no full day,
    // giving day 7. In the states 0 is a day already open, 1 the next one and 2 the days after it.
    for (const Case& c :
         {Case{"604800", 0, -1, {1, 2, 2, 2, 2, 2, 2}, 0}, Case{"518401", 1, 0, {0, 1, 2, 2, 2, 2, 2}, 0},
          Case{"86399", 7, 6, {0, 0, 0, 0, 0, 0, 0}, 1}}) {
        listIs(c.leftTime);
        QZNewcomerWelfareTaskView* page = openPage();
        ASSERT_NE(page, nullptr) << c.leftTime;
        EXPECT_EQ(page->dayCount, c.dayCount) << c.leftTime;
        EXPECT_EQ(page->nowIndex, c.selected) << c.leftTime;
        std::vector<int> states;
        for (const auto& tab : page->Tabs()) {
            states.push_back(tab->state);
            EXPECT_EQ(tab->isClick, tab->index == c.selected) << c.leftTime;
        }
        EXPECT_EQ(states, c.states) << c.leftTime;
        EXPECT_EQ(page->ShownRows().size(), c.selected == 0 ? 2u : 0u) << c.leftTime;  // day 7 has no tasks
        EXPECT_NEAR(page->itemBtnSR->horizontalNormalizedPosition(), c.strip, 0.01) << c.leftTime;
        // Closed before the next round, so that openPage returns a page built from that round's
        // reply.
        page->CloseView();
        frame();
    }
}

TEST_F(NewcomerWelfareTest, AClaimCountsInTheBalanceAndTheBarAtOnceAndAFailedOneReloads) {
    // Two merges more than the task's 10, to show that the row caps its count at the target.
    PlayerInfo::SetNewcomerWelfareData(NewcomerWelfareTaskType::game_level, 12);
    listIs("518401");
    QZNewcomerWelfareTaskView* page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->ShownRows().size(), 2u);
    const auto* row = page->ShownRows()[0];
    EXPECT_EQ(row->countTxt->text(), "(10/10)");
    EXPECT_TRUE(row->getBtn->gameObject().activeSelf());
    EXPECT_TRUE(page->Tabs()[0]->redPoint->activeSelf());

    answer(kTake, 0);
    // Taken before the tap, so that a reload caused by the claim would show as a difference.
    const int lists = requests(kList);
    row->getBtn->Press();
    ASSERT_TRUE(pumpUntil([&] { return requests(kTake) == 1 && !loadingShown(); }));
    settle(0.2);
    EXPECT_EQ(lastBody(kTake), nlohmann::json({{"id", 1}}));
    // The starting 5 plus the claimed 2.5. The bar measures the same sum against the withdraw
    // amount of 9, about 0.83.
    EXPECT_EQ(balance(*page), "<size=50>$</size>7.5");
    EXPECT_FLOAT_EQ(page->bar->fillAmount(), 7.5f / 9);
    EXPECT_TRUE(row->received->activeSelf());
    EXPECT_EQ(requests(kList), lists) << "a claim the server took needs no reload";
    EXPECT_FALSE(loadingShown());

    // Refused, or lost on the way: the overlay goes and the page reloads.
    for (const nettest::Reply& reply : {nettest::Reply{200, envelope(1, "null", "taken")}, nettest::Reply{500, ""}}) {
        server.answer(kTake, reply);
        // The rows are read afresh in each round because the reload may have rebuilt them. The
        // second task stays claimable both times, since neither reply took it.
        const int before = requests(kList);
        page->ShownRows()[1]->getBtn->Press();
        EXPECT_TRUE(pumpUntil([&] { return requests(kList) == before + 1 && !loadingShown(); }));
        settle(0.2);
        // Checked again after the settle: one reload per failure, not a second one trailing
        // behind.
        EXPECT_EQ(requests(kList), before + 1);
        EXPECT_FALSE(loadingShown());
    }
}

TEST_F(NewcomerWelfareTest, NoCashOutWithoutAWithdrawAmountOrBelowIt) {
    // With 0 the bar would be 0 divided by 0, and it must still read empty; with 9 the balance of
    // 0 is merely too low. Both end in the same toast.
    for (double withdrawAmount : {0.0, 9.0}) {
        listIs("518401", 0, withdrawAmount);
        QZNewcomerWelfareTaskView* page = openPage();
        ASSERT_NE(page, nullptr);
        EXPECT_FLOAT_EQ(page->bar->fillAmount(), 0);
        page->WithdrawClick();
        settle(0.2);
        EXPECT_EQ(page->toastTxt->text(), text("Please complete the following tasks first"));
        EXPECT_TRUE(page->toast->activeSelf());
        EXPECT_EQ(views().GetCommonView(catmerge::SceneCommonType::Withdraw_IDR), nullptr);
        // A task without a target shows an empty bar.
        EXPECT_FLOAT_EQ(page->ShownRows()[1]->bar->fillAmount(), 0);
        // Together with the settle above this is 2.3 s after the tap, by which time the toast has
        // hidden itself.
        settle(2.1);
        EXPECT_FALSE(page->toast->activeSelf());
        page->CloseView();
        frame();
    }
}

TEST_F(NewcomerWelfareTest, TheIconCountsDownShowsItsTipsAndEndsTheCampaign) {
    struct Case {
        const char* leftTime;
        const char* dayTip;  // null: hidden
    };
    auto* canvas = engine::InstantiateResource("ui/campaign/EntranceCanvas");
    ASSERT_NE(canvas, nullptr);
    auto* icon = canvas->transform()
                     .find("NewcomerWelfareEntrance")
                     ->gameObject()
                     .GetComponent<catmerge::QZNewcomerWelfareEntrance>();
    ASSERT_NE(icon, nullptr);
    // Exactly the merge task's target, so it can be claimed.
    PlayerInfo::SetNewcomerWelfareData(NewcomerWelfareTaskType::game_level, 10);
    // 200000 s hold 2 full days, and the tip shows them; 380000 s hold 4, and the tip stays
    // hidden.
    for (const Case& c : {Case{"200000", "2 days remaining"}, Case{"380000", nullptr}}) {
        listIs(c.leftTime);
        // The icon and the page share this data. It is dropped so that the flush fetches the new
        // reply and does not go on with the last round's time.
        QZNewcomerWelfareTaskModel::Instance().commonData.reset();
        icon->FlushUI();
        ASSERT_TRUE(pumpUntil([&] { return icon->gameObject().activeSelf(); })) << c.leftTime;
        settle(0.2);
        EXPECT_EQ(icon->day->activeSelf(), c.dayTip != nullptr) << c.leftTime;
        if (c.dayTip) {
            EXPECT_EQ(icon->dayTxt->text(), c.dayTip);
        }
        // Day 1's open merge task (2.5) and the one without a target (1.5).
        EXPECT_DOUBLE_EQ(icon->ClaimableSum(), 4);
        // The ad task adds nothing to the 4: its day is open in both cases, but 0 of its 3 ads are
        // done.
        EXPECT_EQ(icon->desTxt->text(), text("Claim") + "$4");
    }
    // A merge while the icon shows: the shared data and the claim tip follow.
    PlayerInfo::AddNewcomerWelfareData(NewcomerWelfareTaskType::game_level, 1);
    // The shared data counts on past the target of 10; the cap belongs to the row's text.
    EXPECT_EQ(QZNewcomerWelfareTaskModel::Instance().Data()->taskList[0].currentLevel, 11);

    // One second left, so the campaign runs out while the test pumps and the icon has to end it by
    // itself.
    listIs("1");
    QZNewcomerWelfareTaskModel::Instance().commonData.reset();
    icon->FlushUI();
    ASSERT_TRUE(pumpUntil([&] { return catmerge::NewcomerWelfareGuide() == -1; }));
    EXPECT_FALSE(icon->gameObject().activeSelf());
    EXPECT_EQ(catmerge::NewcomerWelfareGuide(), -1);
}

TEST_F(NewcomerWelfareTest, TheWelcomeShowsOnceBeforeTheCampaignRuns) {
    // Back to the stage before the welcome, which the fixture skips.
    catmerge::SetNewcomerWelfareGuide(0);
    listIs("604800");
    auto& model = catmerge::QZNewcomerWelfareModel::Instance();
    model.Show(nullptr);
    ASSERT_TRUE(pumpUntil([&] { return views().IsShow(ExtendsSceneType::NewcomerWelfare); }));
    settle(0.2);
    EXPECT_EQ(catmerge::NewcomerWelfareGuide(), 1);
    EXPECT_EQ(requests(kList), 1);
    // The page is removed so that the check after the second Show can only find a newly opened
    // one. The guide is 1 by now, and that keeps it closed.
    views().DestroyView(ExtendsSceneType::NewcomerWelfare);
    frame();
    model.Show(nullptr);
    // Nothing is expected to happen, so there is no condition to pump for and a fixed wait has to
    // do.
    settle(0.3);
    EXPECT_FALSE(views().IsShow(ExtendsSceneType::NewcomerWelfare));

    // Its switch off: the listener hears OnFail("").
    catmerge::FrameConst::loginInfo->configDto.gameScenesMap.newcomer_task = 0;
    auto listener = std::make_shared<RecordingListener>();
    model.Show(listener);
    // No frame runs between Show and this check: with the switch off the listener is told before
    // Show returns.
    EXPECT_EQ(listener->events, std::vector<std::string>{"OnFail:"});
}

TEST_F(NewcomerWelfareTest, TheListCountsTheOfferWallsInstalledAppsOnce) {
    // Two of the wall's three cash offers count: one already attributed, one installed.
    auto wall = catmerge::readIntegralWallConfig(catmerge::Json::parse(
        R"({"withdrawItems": [{"prdId": "a", "invitedType": 1, "pkgName": "app.a"},
                              {"prdId": "b", "pkgName": "app.b"}, {"prdId": "c", "pkgName": "app.c"}]})"));
    ASSERT_TRUE(wall.ok());
    catmerge::QZIntegralWallModel::Instance().integralWallConfig = wall.value();
    // Offer a counts by its invitedType and c by being installed; b has neither, which makes 2.
    bridge->installed = {"app.c"};
    // The second round sends the same apps again. Without a memory of those already counted the
    // total would be 4.
    for (int round = 0; round < 2; ++round) {
        listIs("604800");
        QZNewcomerWelfareTaskView* page = openPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(PlayerInfo::GetNewcomerWelfareData(NewcomerWelfareTaskType::install), 2)
            << "a second list adds nothing new";
        page->CloseView();
        settle(0.5);
    }
}

}  // namespace
}  // namespace rewardtest
