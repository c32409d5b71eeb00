// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/prefs.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "reward/view/registration.h"
#include "reward/withdraw/withdraw_fixture.h"
#include "reward_ext/daily_task/daily_task_model.h"
#include "reward_ext/daily_task/daily_task_records.h"
#include "reward_ext/daily_task/daily_task_views.h"

namespace rewardtest {
namespace {

using catmerge::DailyTaskModel;
using catmerge::ExtendsSceneType;
using catmerge::QZDailyTaskView;
using catmerge::WithdrawAmount;

// Tests the daily task page from its arithmetic up to the running view. The ladder fill and the
// total's parsing are called directly, while the page tests script a reply for the start path,
// show the model and wait until the view is up. They then press a row's button and read back the
// row's record, the step statuses, the progress bar and the requests the server received. A reply
// has to be in place before the Show or the press that asks for it. These two addresses are what
// replies are scripted and requests counted under.
const std::string kStart = std::string(kGame) + DailyTaskModel::kStartPath;
const std::string kFinished = std::string(kGame) + DailyTaskModel::kFinishedPath;

// Steps get the ids 1, 2, 3 and so on in the order given, and all start locked, so only their
// amounts differ between cases.
std::vector<WithdrawAmount> ladder(std::initializer_list<double> amounts) {
    std::vector<WithdrawAmount> out;
    int id = 1;
    for (double a : amounts) out.push_back(WithdrawAmount{a, id++, WithdrawAmount::kLocked});
    return out;
}

TEST(LadderFillTest, FillsAWholeShareForEachStepReachedAndThePartToTheNext) {
    struct Case {
        double total;
        std::vector<WithdrawAmount> steps;
        float fill;
    };
    // Each of n steps owns 1/n of the bar. A total of 15 on 10, 20, 50 has passed one step and is
    // halfway to the next: 1/3 + 1/2 * 1/3 = 0.5. Past the last step the bar stays at 1, and an
    // empty ladder gives 0. The steps 0, 0 and 10, 10 are there because neighbours with equal
    // amounts have a distance of zero between them, which must not be divided by.
    for (const Case& c : {Case{15, ladder({10, 20, 50}), 0.5f}, Case{20, ladder({10, 20, 50}), 2.0f / 3},
                          Case{0, ladder({10, 20, 50}), 0}, Case{80, ladder({10, 20, 50}), 1}, Case{5, {}, 0},
                          Case{5, ladder({0, 0}), 1}, Case{5, ladder({10, 10}), 0.25f}}) {
        EXPECT_NEAR(catmerge::LadderFill(c.total, c.steps), c.fill, 1e-6) << c.total;
    }
}

TEST(DailyTaskRecordTest, TheTotalReadsAsANumberOrAsDecimalText) {
    struct Case {
        nlohmann::ordered_json total;
        bool ok;
        double value;
    };
    // Text is accepted only with a decimal point; a comma, an empty string and a boolean fail the
    // whole parse instead of counting as 0.
    for (const Case& c : {Case{12.5, true, 12.5}, Case{"12.5", true, 12.5}, Case{"15", true, 15},
                          Case{"12,5", false, 0}, Case{"", false, 0}, Case{true, false, 0}}) {
        auto parsed = catmerge::parseDailyTask({{"totalScore", c.total}, {"tasks", nlohmann::ordered_json::array()}});
        EXPECT_EQ(static_cast<bool>(parsed), c.ok) << c.total.dump();
        // The value is read only from a successful parse, so a row that wrongly fails is reported
        // above without touching a missing value.
        if (parsed && c.ok) {
            EXPECT_DOUBLE_EQ(parsed.value().totalScore, c.value);
        }
    }
}

class DailyTaskPageTest : public WithdrawFixture {
protected:
    // Registered in the constructor, so the view types are known before a test opens the page from
    // its template.
    DailyTaskPageTest() { catmerge::ensureRewardViewComponents(engine::ComponentRegistry::global()); }

    // Scripts the start reply, shows the page and lets it settle. Returns null when the page did
    // not come up, so callers assert on the result before using it.
    QZDailyTaskView* open(const std::string& data) {
        answer(kStart, 0, data);
        DailyTaskModel::Instance().Show(nullptr);
        pumpUntil([&] { return views().IsShow(ExtendsSceneType::DailyTask); });
        settle(0.3);
        engine::GameObject* page = views().GetExtendsView(ExtendsSceneType::DailyTask);
        return page ? page->GetComponent<QZDailyTaskView>() : nullptr;
    }
    // The total is pasted into the JSON unquoted, so a caller chooses its type: "3" becomes a
    // number and "\"15\"" a string.
    static std::string page(const char* total) {
        return std::string(R"({"remainDays": 3, "totalScore": )") + total + R"(, "tasks": [
            {"gameCode": "Slot", "title": "Slot", "levels": 2, "currentLevel": 1, "amount": 5, "taked": 0},
            {"gameCode": "login", "title": "Log in", "levels": 1, "currentLevel": 1, "amount": 5, "taked": 0},
            {"gameCode": "Checkin", "title": "Sign in", "levels": 1, "currentLevel": 1, "amount": 1, "taked": 1}],
            "withdrawAmounts": [{"amount": 10, "id": 1, "status": 0}, {"amount": 20, "id": 2, "status": 0},
                                {"amount": 50, "id": 3, "status": 2}]})";
    }
    // Collects the status held by each line's step, in the order the view lists its lines.
    static std::vector<int> statuses(const QZDailyTaskView& view) {
        std::vector<int> out;
        for (const auto* line : view.Lines()) out.push_back(line->Step()->status);
        return out;
    }
};

TEST_F(DailyTaskPageTest, TheLadderAndTheRowsShowTheDay) {
    QZDailyTaskView* view = open(page("\"15\""));
    ASSERT_NE(view, nullptr);
    // 15 lies halfway between the steps 10 and 20, giving 1/3 + 1/6 of the bar.
    EXPECT_FLOAT_EQ(view->progress->fillAmount(), 0.5f);
    // Reached: withdrawable; withdrawn stays withdrawn.
    EXPECT_EQ(statuses(*view), (std::vector<int>{1, 0, 2}));
    const auto lines = view->Lines();
    EXPECT_TRUE(lines[0]->btn->gameObject().activeSelf());
    EXPECT_FALSE(lines[0]->icon->activeSelf());
    EXPECT_TRUE(lines[2]->icon->activeSelf());
    EXPECT_FALSE(lines[2]->Line->gameObject().activeSelf());

    const auto rows = view->Tasks();
    ASSERT_EQ(rows.size(), 3u);
    // Level 1 of 2 is unfinished, so this row shows the text GO and hides the sprite. The next row
    // is finished but not taken and shows Claim; the third is taken and shows Finished on grey.
    EXPECT_EQ(rows[0]->taskProgress->text(), "GO");
    EXPECT_FALSE(rows[0]->taskBtnText->gameObject().activeSelf());
    EXPECT_EQ(rows[1]->taskBtnText->spriteName(), "UI/Atlas/DailyTask/Claim");
    EXPECT_EQ(rows[2]->taskBtnText->spriteName(), "UI/Atlas/DailyTask/Finished");
    EXPECT_EQ(rows[2]->claimBtnBg->spriteName(), "UI/Atlas/DailyTask/btn_grey");
    EXPECT_EQ(rows[0]->taskTitle->text(), "Slot <color=\"#19D71E\">1</color>/2");
    // A claimed row ignores taps.
    rows[2]->claimBtn->Press();
    settle(0.2);
    EXPECT_EQ(requests(kFinished), 0);
}

TEST_F(DailyTaskPageTest, AClaimRaisesTheTotalAndAFailedOneKeepsTheRowClaimable) {
    QZDailyTaskView* view = open(page("3"));
    ASSERT_NE(view, nullptr);
    auto* row = view->Tasks()[1];
    // One reply is refused by its code inside a normal HTTP answer, the other is a bare HTTP 500.
    // Both must end alike, and the user sees the general network text, not the server's "not
    // today".
    for (const nettest::Reply& reply :
         {nettest::Reply{200, envelope(1, "null", "not today")}, nettest::Reply{500, ""}}) {
        server.answer(kFinished, reply);
        // The server's count carries over from the first round, so each round compares with its
        // own starting value.
        const int before = requests(kFinished);
        row->claimBtn->Press();
        // Waiting for the loading cover to go as well means the reply has been handled, not just
        // the request sent.
        EXPECT_TRUE(pumpUntil([&] { return requests(kFinished) == before + 1 && !loadingShown(); }));
        settle(0.2);
        EXPECT_EQ(row->Info()->taked, 0);
        EXPECT_EQ(toast(), text("NetworkError"));
        EXPECT_FALSE(loadingShown());
    }
    answer(kFinished, 0);
    row->claimBtn->Press();
    ASSERT_TRUE(pumpUntil([&] { return row->Info()->taked == 1; }));
    EXPECT_EQ(lastBody(kFinished), nlohmann::json({{"data", {{"gameCode", "login"}}}}));
    EXPECT_EQ(row->Info()->taked, 1);
    // 3 plus the row's 5 is 8, still short of the first step at 10, so no step changes its status.
    EXPECT_DOUBLE_EQ(view->data->totalScore, 8);
    EXPECT_EQ(statuses(*view), (std::vector<int>{0, 0, 2}));
    // 8 of the first 10 is 0.8 of one share, and a share is a third of the bar.
    EXPECT_FLOAT_EQ(view->progress->fillAmount(), 0.8f / 3);
}

TEST_F(DailyTaskPageTest, AFailedStartKeepsThePageClosed) {
    // The third reply succeeds by its code but carries a total that is no number, so unreadable
    // data has to end like a refusal.
    for (const nettest::Reply& reply : {nettest::Reply{200, envelope(3, "null", "closed")}, nettest::Reply{500, ""},
                                        nettest::Reply{200, envelope(0, R"({"totalScore": "lots"})")}}) {
        server.answer(kStart, reply);
        // A new listener for each round keeps an earlier round's event from satisfying the wait
        // below.
        auto listener = std::make_shared<RecordingListener>();
        DailyTaskModel::Instance().Show(listener);
        ASSERT_TRUE(pumpUntil([&] { return !listener->events.empty(); }));
        // The extra time gives a second event or a late opening the chance to show up before the
        // checks.
        settle(0.2);
        ASSERT_EQ(listener->events.size(), 1u);
        // rfind with position 0 can match only at the start, so this tests for the prefix.
        EXPECT_EQ(listener->events[0].rfind("OnFail:", 0), 0u);
        EXPECT_FALSE(views().IsShow(ExtendsSceneType::DailyTask));
        EXPECT_FALSE(loadingShown());
    }
}

}  // namespace
}  // namespace rewardtest
