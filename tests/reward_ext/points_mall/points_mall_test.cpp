// SPDX-License-Identifier: MIT
#include "reward_ext/points_mall/points_mall.h"

#include <gtest/gtest.h>

#include "engine/prefs.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/input_field.h"
#include "engine/ugui/selectable.h"
#include "reward/core/player_info.h"
#include "reward/view/registration.h"
#include "reward/withdraw/withdraw_fixture.h"
#include "reward_ext/points_mall/help_pages.h"

namespace rewardtest {
namespace {

using catmerge::PointsMallEnum;
using catmerge::QZPointsMallView;
using catmerge::Tasks;
using catmerge::WithdrawItems;

// Checks the points mall from its rules up to its pages. The claim order, the record texts and the
// state colours are called directly on small records built by hand. The page tests open the mall
// on a JSON page from a scripted server, tap tiles and the convert button, and then compare the
// widgets with the page data that a claim changes in place. An offer's place in that data, not its
// tile's place on screen, is the index that ties the two together. Server answers are scripted
// before the tap that needs them.
Tasks task(const char* code, int levels, int current) {
    Tasks t;
    t.gameCode = code;
    t.title = code;
    t.levels = levels;
    t.currentLevel = current;
    return t;
}

// Without tasks the field stays unset, which is not the same as holding an empty list. Mind the
// order of the last numbers: the allowed claims come before those already taken.
WithdrawItems offer(int id, int type, double amount, int max, int taken, std::vector<Tasks> tasks = {}) {
    WithdrawItems o;
    o.id = id;
    o.type = type;
    o.amount = amount;
    o.maxWithdrawTimes = max;
    o.withdrawTimes = taken;
    if (!tasks.empty()) o.tasks = std::move(tasks);
    return o;
}

TEST(PointsMallRules, AClaimChecksTasksThenBalanceThenTakesInThatOrder) {
    struct Case {
        const char* what;
        double cash;
        WithdrawItems item;
        std::optional<std::string> refusal;
    };
    // It costs 5 and is tried with no cash at all; only unCheck lets it through.
    auto unchecked = offer(1, 1, 5, 1, 0, {task("sign", 1, 1)});
    unchecked.unCheck = 1;
    // The second case fixes the order: its first task is done, and the short balance is reported
    // although a later task is still open, so the balance is looked at before that task. The last
    // case holds exactly the 5 it costs and passes, so an equal balance is enough, and a task at 2
    // of 1 counts as done.
    const Case cases[] = {
        {"task not done, balance short too", 0, offer(1, 1, 5, 1, 0, {task("sign", 3, 1)}), "WithdrawToast"},
        {"first task done, balance short, later task not done", 1,
         offer(1, 1, 5, 1, 0, {task("sign", 1, 1), task("invite", 1, 0)}), "WithdrawToast2"},
        {"done and paid for, used up", 9, offer(1, 1, 5, 1, 1, {task("sign", 1, 1)}), "WithdrawToast1"},
        {"unchecked offer skips the balance", 0, unchecked, std::nullopt},
        {"no tasks, balance short", 1, offer(1, 1, 5, 2, 0), "WithdrawToast2"},
        {"no tasks, used up", 9, offer(1, 1, 5, 2, 2), "WithdrawToast1"},
        {"everything fine", 5, offer(1, 1, 5, 2, 1, {task("sign", 1, 2)}), std::nullopt},
    };
    for (const Case& c : cases) {
        catmerge::QZWithdrawPage page;
        page.amount = c.cash;
        EXPECT_EQ(catmerge::claimRefusal(page, c.item), c.refusal) << c.what;
    }
}

TEST(PointsMallRules, RecordTextsKeepAnAmountThatIsNoNumberAndColourEachState) {
    using V = catmerge::QZPointsMallRecordView;
    // The amount is joined on as text, so a comma or a currency code in it survives unchanged.
    EXPECT_EQ(V::CountText("$", "1.5"), "+$1.5");
    EXPECT_EQ(V::CountText("$", "1,5 USD"), "+$1,5 USD");
    EXPECT_EQ(V::CountText("$", ""), "+$");
    struct Case {
        const char* type;
        int status;
        const char* key;
        const char* color;
    };
    // The wording depends on type and status together, the colour on the status: 1 and 5 are
    // orange, 2 is green and 4 is red. Status 2 reads differently for a gift card, for goods and
    // for a credit card.
    const Case cases[] = {
        {"giftcard", 5, "sending", "#ff8720"},  {"giftcard", 2, "Already sent", "#01d80d"},
        {"goods", 1, "Shipped", "#ff8720"},     {"goods", 2, "arrived", "#01d80d"},
        {"DANA", 5, "under review", "#ff8720"}, {"CreditCard", 2, "Success", "#01d80d"},
        {"goods", 4, "failed", "#fd3505"},
    };
    for (const Case& c : cases) {
        auto state = V::StateOf(c.type, c.status);
        ASSERT_TRUE(state) << c.type << " " << c.status;
        EXPECT_EQ(state->key, c.key) << c.type << " " << c.status;
        EXPECT_EQ(state->color, c.color) << c.type << " " << c.status;
    }
    // A status outside the known ones gives no state at all, so callers have to check before they
    // use it.
    EXPECT_FALSE(V::StateOf("goods", 6));
}

// The mall opened on a page the test writes, against a scripted server.
class PointsMallTest : public WithdrawFixture {
protected:
    // The ad_rebate switch has to be on for the mall's pages to open. The guide is marked as
    // already shown, so that the tests meet the mall itself.
    PointsMallTest() {
        catmerge::ensureRewardViewComponents(engine::ComponentRegistry::global());
        accountIs("USD");
        catmerge::FrameConst::loginInfo->accountDto.symbol = "$";
        catmerge::FrameConst::loginInfo->configDto.gameScenesMap.ad_rebate = 1;
        engine::Prefs::current().SetInt("had_show_GuideView_PointsMall", 1);
    }

    // An instance alone is not enough: the wait goes on until the view has started, since tiles
    // and panel are read right afterwards. It can still return null, so callers assert.
    QZPointsMallView* open(const nlohmann::json& page) {
        answer(std::string(kGame) + catmerge::QZPointsMallModel::kPagePath, 0, page.dump());
        catmerge::ZOZIVExtends::ShowPage(catmerge::ExtendsSceneType::PointsMall, nullptr);
        pumpUntil([] {
            auto* v = QZPointsMallView::Instance();
            return v && v->started();
        });
        return QZPointsMallView::Instance();
    }

    static nlohmann::json item(int id, int type, double amount, int max, int taken,
                               nlohmann::json tasks = nlohmann::json::array()) {
        return {
            {"id", id},       {"type", type}, {"amount", amount}, {"maxWithdrawTimes", max}, {"withdrawTimes", taken},
            {"tasks", tasks}, {"unCheck", 0}};
    }
    // `items` as nlohmann::json::array({...}): a braced list of one json value, `{item(...)}`,
    // is a copy of that value under one compiler and an array of one under another.
    static nlohmann::json page(nlohmann::json items, double cash = 10, bool sign = false) {
        // The coins are the cash times the rate of 100, so 3 in cash opens the mall with 300
        // coins.
        return {{"amount", cash},         {"coin", cash * 100},           {"sign", sign},
                {"withdrawItems", items}, {"withdrawType", "CreditCard"}, {"rate", 100}};
    }

    // A failed ASSERT returns from this helper only, and the calling test goes on.
    static void tap(catmerge::BaseMallTaskGroupItem* tile) {
        ASSERT_TRUE(tile);
        tile->bg->Press();
    }
    static bool convertOn(QZPointsMallView& v) { return v.convertBtn->IsInteractable(); }
};

TEST_F(PointsMallTest, TilesSkipUsedUpOffersAndThePanelFollowsTheChosenTile) {
    nlohmann::json items = nlohmann::json::array();
    items.push_back(item(1, 1, 1, 1, 1));  // used up: no tile
    // Six offers, ids 2 to 7, enough to fill two rows of three tiles.
    for (int id = 2; id <= 7; ++id) items.push_back(item(id, 1, 1, 2, 0, {{{"gameCode", "sign"}, {"levels", 1}}}));
    QZPointsMallView* v = open(page(items));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->ShownTiles(), 6);
    EXPECT_EQ(v->GroupItemList[0]->data.id, 2);
    // The used-up offer at position 0 has no tile but keeps its place, so the first tile stands
    // for position 1. A tile counted by its place on screen would open the wrong offer.
    EXPECT_EQ(v->GroupItemList[0]->itemIndex, 1) << "the offer's position in the tab";
    EXPECT_EQ(v->infoIndex, 1) << "the first tile opened";

    // The fifth tile: the middle arrow, the panel after the second row.
    tap(v->GroupItemList[4].get());
    // With three tiles in a row, tile index 4 is in column 4 % 3 = 1 and row 4 / 3 = 1. Hence the
    // middle arrow, and a panel at sibling index 2, behind rows 0 and 1.
    EXPECT_TRUE(v->arrows[1]->activeSelf());
    EXPECT_FALSE(v->arrows[0]->activeSelf());
    EXPECT_EQ(v->taskInfo->transform().siblingIndex(), 2);
    EXPECT_TRUE(v->GroupItemList[4]->select->activeSelf());
    EXPECT_FALSE(v->GroupItemList[0]->select->activeSelf());

    // The open tile tapped again closes the panel; once more opens it.
    tap(v->GroupItemList[4].get());
    EXPECT_FALSE(v->taskInfo->activeSelf());
    // With the panel closed no offer is chosen, so there is nothing to convert.
    EXPECT_FALSE(convertOn(*v));
    tap(v->GroupItemList[4].get());
    EXPECT_TRUE(v->taskInfo->activeSelf());
    EXPECT_TRUE(convertOn(*v));
}

TEST_F(PointsMallTest, TasksAppearOneByOneAsTheyAreDone) {
    // The second task comes without a currentLevel, which then reads as 0.
    nlohmann::json tasks = {{{"gameCode", "sign"}, {"title", "Clock in"}, {"levels", 7}, {"currentLevel", 3}},
                            {{"gameCode", "level"}, {"title", "Level"}, {"levels", 5}}};
    // The last argument says that today's clock-in is done, while the task itself stands at 3 of
    // 7.
    QZPointsMallView* v = open(page(nlohmann::json::array({item(1, 1, 1, 1, 0, tasks)}), 10, true));
    ASSERT_TRUE(v);
    // The list may hold empty slots and hidden rows, so its size does not tell how many tasks are
    // on screen.
    auto shownRows = [v] {
        std::vector<catmerge::PointsMallTaskInfoItem*> out;
        for (auto& r : v->taskInfoItemList)
            if (r && r->gameObject().activeSelf()) out.push_back(r.get());
        return out;
    };
    auto rows = shownRows();
    // The level task stays hidden for as long as the sign task before it is unfinished.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->taskInfo->text(), "Clock in: <color=#FFFFFF>3</color>/7");
    // The button is off because of today's clock-in, not because the task is complete.
    EXPECT_FALSE(rows[0]->taskBtn->IsInteractable()) << "clocked in today";
    EXPECT_TRUE(rows[0]->taskBtn->transform().find("Text1")->gameObject().activeSelf());
    EXPECT_FALSE(rows[0]->taskBtn->transform().find("levelTxt")->gameObject().activeSelf());

    // The sign task done (as a clock-in would leave it): the level row shows under it.
    (*v->page->withdrawItems)[0].tasks->at(0).currentLevel = 7;
    // The data was changed behind the view's back, so the view has to be told; 0 is the offer's
    // position.
    v->RefreshTaskInfo(0);
    rows = shownRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]->taskInfo->text(), "Level: <color=#FFFFFF>0</color>/5");
    EXPECT_TRUE(rows[1]->taskBtn->transform().find("levelTxt")->gameObject().activeSelf());
}

TEST_F(PointsMallTest, AnUncheckedClaimWithTooLittleCashIsPaidWithoutANetworkError) {
    // The offer costs 2 and the page holds 0.5, so plain subtraction would leave -1.5 in cash.
    // Both cash and coins have to stop at 0 instead.
    nlohmann::json free = item(5, 1, 2, 2, 0);
    free["unCheck"] = 1;
    QZPointsMallView* v = open(page(nlohmann::json::array({free}), 0.5));
    ASSERT_TRUE(v);
    answerApply(0);
    v->convertBtn->Press();
    ASSERT_TRUE(pumpUntil([this] { return applications() == 1 && !loadingShown(); }));
    settle(0.5);
    // The claim went through, so the shortfall must not surface as a failed request.
    EXPECT_NE(toast(), text("NetworkError"));
    EXPECT_EQ((*v->page->withdrawItems)[0].withdrawTimes, 1);
    EXPECT_DOUBLE_EQ(v->page->amount, 0) << "never below 0";
    EXPECT_DOUBLE_EQ(v->page->coin, 0);
}

TEST_F(PointsMallTest, ACashClaimLowersTheHeadAndTheUsedUpTabClosesItsPanel) {
    QZPointsMallView* v = open(page(nlohmann::json::array({item(1, 1, 1, 1, 0)}), 3));
    ASSERT_TRUE(v);
    answerApply(0);
    v->convertBtn->Press();
    ASSERT_TRUE(pumpUntil([this] { return applications() == 1 && !loadingShown(); }));
    settle(0.5);
    auto& o = (*v->page->withdrawItems)[0];
    EXPECT_EQ(o.withdrawTimes, 1);
    // Cash is 3 - 1 = 2 and the coins follow at the rate of 100, which the head shows as x200.
    EXPECT_DOUBLE_EQ(v->page->amount, 2);
    EXPECT_DOUBLE_EQ(v->page->coin, 200);
    EXPECT_EQ(v->money->text(), "x200");
    // The only offer is now at 1 of 1. It loses its tile, and with no tile left the panel closes
    // and the chosen index goes back to -1.
    EXPECT_EQ(v->ShownTiles(), 0);
    EXPECT_FALSE(v->taskInfo->activeSelf());
    EXPECT_FALSE(convertOn(*v));
    EXPECT_EQ(v->infoIndex, -1);
}

TEST_F(PointsMallTest, TheConfirmPageBindsAfterACheckAndKeepsTheAddressOnlyAfterTheBind) {
    QZPointsMallView* v = open(page(nlohmann::json::array({item(21, 3, 1, 1, 0)}), 3));
    ASSERT_TRUE(v);
    // The offer is of type 3 and belongs to the goods tab, so that tab has to be chosen before
    // converting.
    v->TapsBtnClick(PointsMallEnum::Goods);
    v->convertBtn->Press();
    frame();
    auto* confirm = views().GetExtendsView(catmerge::ExtendsSceneType::ConfirmInformation);
    ASSERT_TRUE(confirm);
    auto* page = confirm->GetComponent<catmerge::QZConfirmInformationView>();
    frame();

    // There is no dot after the @, so the page refuses the address itself and the server never
    // sees a bind.
    page->mail->setText("cat@mailcom");
    page->OnOk();
    EXPECT_EQ(toast(), text("EmailFail"));
    EXPECT_EQ(binds(), 0);

    // A well-formed address now, but the server refuses the bind, so the address must not be
    // stored.
    answerBind(7);
    page->mail->setText("cat.lover@mail.com");
    page->OnOk();
    ASSERT_TRUE(pumpUntil([this] { return binds() == 1 && !loadingShown(); }));
    EXPECT_EQ(engine::Prefs::current().GetString("qz_user_email"), "") << "a refused bind keeps nothing";
    EXPECT_EQ(lastBody(std::string(kPay) + catmerge::QZWithdrawUtils::kBindPath)["withdrawType"], "goods");

    answer(std::string(kPay) + catmerge::QZWithdrawUtils::kBindPath, 0, R"({"withdrawType":"goods"})");
    answerApply(0);
    // The address is still in the field. This one tap binds and, once that succeeds, applies for
    // the offer as well.
    page->OnOk();
    ASSERT_TRUE(pumpUntil([this] { return applications() == 1 && !loadingShown(); }));
    settle(0.5);
    // Stored only now, after the server accepted the bind.
    EXPECT_EQ(engine::Prefs::current().GetString("qz_user_email"), "cat.lover@mail.com");
    EXPECT_EQ(lastBody(std::string(kGame) + catmerge::QZWithdrawUtils::kApplyPath)["withdrawType"], "goods");
    EXPECT_EQ(views().GetExtendsView(catmerge::ExtendsSceneType::ConfirmInformation), nullptr);
    EXPECT_EQ((*v->page->withdrawItems)[0].withdrawTimes, 1);
    // The address must not appear in a log line, neither from the refused try nor from the
    // accepted one.
    for (const auto& line : logs) EXPECT_EQ(line.message.find("cat.lover"), std::string::npos) << line.message;
}

TEST_F(PointsMallTest, AnAnswerIsFilledOnlyWhenItsPageOpened) {
    QZPointsMallView* v = open(page(nlohmann::json::array({item(1, 1, 1, 1, 0)})));
    ASSERT_TRUE(v);
    // This opens the question list, the page from which answers are opened.
    v->OnSendEmail();
    frame();
    auto* list = views().GetExtendsView(catmerge::ExtendsSceneType::Question)->GetComponent<catmerge::QZQuestionView>();
    list->OpenAnswer(1);
    frame();
    auto* answer = catmerge::QZAnswerView::Instance();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->questionText->text(), text("Question1Q"));
    // After a frame Instance must give null; a leftover pointer would let the next answer be
    // written into a destroyed page.
    answer->Destroy();
    frame();
    EXPECT_EQ(catmerge::QZAnswerView::Instance(), nullptr);

    // The mall switched off meanwhile: no answer page, nothing filled, no crash.
    catmerge::FrameConst::loginInfo->configDto.gameScenesMap.ad_rebate = 0;
    // The list was opened before the switch went off and still reacts to taps, so OpenAnswer has
    // to cope with a page that does not come up.
    list->OpenAnswer(2);
    frame();
    EXPECT_EQ(views().GetExtendsView(catmerge::ExtendsSceneType::Answer), nullptr);
}

TEST_F(PointsMallTest, MailsAreFiveADeviceDayAndTheCountStartsAgainTheNextDay) {
    using M = catmerge::QZQuestionViewModel;
    EXPECT_TRUE(M::CanSendMall()) << "nothing stored";
    // Five is the limit itself: the fifth mail of the day is the last one allowed.
    M::SetQuestionCount(5);
    EXPECT_FALSE(M::CanSendMall());
    // The engine's clock moves on by one day of 86400 s, so the day changes without a real wait.
    eng->wallClock().shift(86400);
    EXPECT_TRUE(M::CanSendMall());
    // The test never writes this 0: the new day alone makes the stored 5 stop counting.
    EXPECT_EQ(M::QuestionCount(), 0);
}

}  // namespace
}  // namespace rewardtest
