// SPDX-License-Identifier: MIT
#include "reward_ext/novice/novice_task_model.h"

#include <gtest/gtest.h>

#include "engine/ugui/selectable.h"
#include "prize_fixture.h"
#include "reward_ext/novice/novice_task_views.h"

namespace rewardtest {
namespace {

using catmerge::ExtendsSceneType;
using catmerge::NoviceTaskModel;

// Checks the newcomer envelope from reading its reply to the cash page or the failure it ends in.
// The model asks for the envelope, and for a coin envelope it then makes a second request to take
// the coins. The outcome reaches the caller through a listener and is also reported as analytics
// events, so tests compare both. Server answers are set before the flow starts, because show()
// runs it until the listener has heard something.
TEST(NewUserAmount, TheCashReadsAsANumberOrItsTextAndOtherTextFails) {
    struct Case {
        const char* data;
        bool ok;
        double cash;
    };
    // Missing cash reads as 0, and whole or decimal text is accepted. A decimal comma, a leading
    // space, a boolean and a video flag given as text each fail the read.
    for (const Case& c :
         {Case{R"({"cash": 1.5, "rewardType": 1})", true, 1.5}, Case{R"({"cash": "1.5", "rewardType": 1})", true, 1.5},
          Case{R"({"cash": "12", "video": 1})", true, 12}, Case{R"({"rewardType": 2})", true, 0},
          Case{R"({"cash": "1,5"})", false, 0}, Case{R"({"cash": "abc"})", false, 0},
          Case{R"({"cash": " 1.5"})", false, 0}, Case{R"({"cash": true})", false, 0},
          Case{R"({"cash": 1, "video": "1"})", false, 0}}) {
        auto read = catmerge::readNewUserAmount(nlohmann::ordered_json::parse(c.data));
        ASSERT_EQ(read.ok(), c.ok) << c.data;
        // A failed read holds no value, so the cash is compared just for the cases that succeed.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(read->cash, c.cash) << c.data;
        }
    }
}

class NoviceTaskTest : public PrizeTest {
protected:
    // Starts the flow by one of its two entry points and pumps until the listener has an event and
    // the overlay is gone. The short settle afterwards gives a second, unwanted event time to
    // arrive, which the exact comparisons in the tests would then catch.
    std::shared_ptr<RecordingListener> show(bool loading = true) {
        auto listener = std::make_shared<RecordingListener>();
        if (loading)
            NoviceTaskModel::Instance().ShowWithLoading(listener);
        else
            NoviceTaskModel::Instance().ShowWithoutLoading(listener);
        pumpUntil([&] { return !listener->events.empty() && !loadingShown(); });
        settle(0.2);
        return listener;
    }
    // Returns null while the page is not shown, which the tests also use to prove that nothing
    // opened.
    catmerge::QZNoviceTaskRewardView* page() {
        engine::GameObject* o = views().GetExtendsView(ExtendsSceneType::NoviceTaskReward);
        return o ? o->GetComponent<catmerge::QZNoviceTaskRewardView>() : nullptr;
    }
};

TEST_F(NoviceTaskTest, ACoinEnvelopeWhoseTakeCreditsNothingFailsWithMinusThreeAndOpensNothing) {
    // Both entry points have to end in the same failure.
    for (bool loading : {true, false}) {
        // Drops the calls recorded in the previous round, so the count of one failure event holds
        // for each round by itself.
        bridge->calls.clear();
        answerGame(NoviceTaskModel::kEnvelopePath, 0, R"({"cash": "0", "rewardType": 2, "video": 1})", "envelope ok");
        // The take succeeds with code 0 but adds nothing. The balance of 10 beside it must not be
        // mistaken for a credit.
        answerGame(NoviceTaskModel::kTakeCoinPath, 0, R"({"addCoin": 0, "coin": "10"})");
        auto listener = show(loading);
        // The listener receives the message of the envelope reply, although that request itself
        // succeeded.
        EXPECT_EQ(listener->events, std::vector<std::string>{"OnFail:envelope ok"});
        EXPECT_EQ(page(), nullptr);
        EXPECT_FALSE(loadingShown());
        auto fails = events("novice_task_page_show_fail");
        ASSERT_EQ(fails.size(), 1u);
        EXPECT_EQ(fails[0]["error_code"], "-3");
        EXPECT_EQ(fails[0]["error_msg"], "envelope ok");
    }
}

TEST_F(NoviceTaskTest, AFailedTakeIsReportedWithItsOwnCodeAndThenWithMinusThree) {
    answerGame(NoviceTaskModel::kEnvelopePath, 0, R"({"cash": 0, "rewardType": 2})", "envelope ok");
    answerGame(NoviceTaskModel::kTakeCoinPath, 7, "null", "taken");
    auto listener = show();
    EXPECT_EQ(listener->events, std::vector<std::string>{"OnFail:envelope ok"});
    auto fails = events("novice_task_page_show_fail");
    // The failed take reports its own code 7 first, and the flow then reports -3 because no coins
    // were credited. The listener still hears a single failure.
    ASSERT_EQ(fails.size(), 2u);
    EXPECT_EQ(fails[0]["error_code"], "7");
    EXPECT_EQ(fails[1]["error_code"], "-3");
}

TEST_F(NoviceTaskTest, RefusalsAndBrokenRepliesFailTheFlowWithTheirCodes) {
    struct Case {
        nettest::Reply reply;
        const char* code;
    };
    // A refusal keeps the server's code, here 5. An HTTP error and a reply that cannot be read,
    // such as cash given as "lots", both become -2.
    for (const Case& c : {Case{{200, R"({"code": 5, "msg": "no", "data": null})"}, "5"}, Case{{500, "down"}, "-2"},
                          Case{{200, R"({"code": 0, "msg": "", "data": {"cash": "lots", "rewardType": 1}})"}, "-2"}}) {
        bridge->calls.clear();
        // Sets the raw reply, since these cases need their own HTTP status and body, which
        // answerGame does not offer.
        server.answer(std::string(kGame) + NoviceTaskModel::kEnvelopePath, c.reply);
        auto listener = show();
        ASSERT_EQ(listener->events.size(), 1u) << c.reply.body;
        // rfind with position 0 tests for the prefix alone, so the text after it is left open.
        EXPECT_EQ(listener->events[0].rfind("OnFail:", 0), 0u);
        EXPECT_EQ(page(), nullptr);
        auto fails = events("novice_task_page_show_fail");
        ASSERT_EQ(fails.size(), 1u) << c.reply.body;
        EXPECT_EQ(fails[0]["error_code"], c.code);
    }
}

TEST_F(NoviceTaskTest, WithTheSwitchOffShowRefusesAtOnceWithAnEmptyText) {
    setSwitches(0);
    auto listener = std::make_shared<RecordingListener>();
    NoviceTaskModel::Instance().Show(listener);
    // No frame is pumped between the call and this check, so the refusal has to reach the listener
    // inside Show itself.
    EXPECT_EQ(listener->events, std::vector<std::string>{"OnFail:"});
    EXPECT_EQ(gameRequests(NoviceTaskModel::kEnvelopePath), 0);
}

TEST_F(NoviceTaskTest, TheCashPageShowsTheWithdrawnAmountAndNoThanksReportsOncePerClose) {
    catmerge::FrameConst::loginInfo->accountDto.symbol = "฿";
    answerGame(NoviceTaskModel::kEnvelopePath, 0, R"({"cash": "1.5", "rewardType": 1, "video": 0})");
    auto listener = show();
    catmerge::QZNoviceTaskRewardView* view = page();
    ASSERT_NE(view, nullptr);
    // The account's currency symbol goes straight before the amount, and the text "1.5" from the
    // reply is shown without padding.
    EXPECT_EQ(view->amountText->text(), "฿1.5");
    EXPECT_EQ(view->noThanksBtn->transform().localScale().x, 1);
    EXPECT_DOUBLE_EQ(catmerge::QZNoviceTaskRewardView::withdrawAmount->cash, 1.5);

    // A locked page does not close, so it reports nothing.
    view->isLockView = true;
    view->noThanksBtn->Press();
    EXPECT_TRUE(events("novice_task_withdraw_close").empty());
    view->isLockView = false;
    view->noThanksBtn->Press();
    // The first press already started the close. This second one, made before the next frame, must
    // not report it again.
    view->noThanksBtn->Press();
    EXPECT_EQ(events("novice_task_withdraw_close").size(), 1u);
    // The page is looked up after one more frame, when the close has taken effect.
    frame();
    EXPECT_EQ(page(), nullptr);
}

}  // namespace
}  // namespace rewardtest
