// SPDX-License-Identifier: MIT
#include "backend/daily_task.h"
#include "backend/newcomer_task.h"

#include "backend_fixture.h"

namespace backend::test {
namespace {

// Drives the newcomer and daily task campaigns end to end over HTTP, with small settings whose
// sums can be checked by hand. The fixture installs the campaign and ladder settings and then logs
// in device-1. The tests claim tasks and apply for cash in an order that matters, since later
// steps rely on the balance left by earlier ones. Adding to nowMs opens the next task day, ends
// the campaign or renews the daily claims. The outcome is read from the reply's code field, where
// 0 means accepted.
constexpr char kNewcomer[] = "/overseas_game_service/api/newcomer_task";
constexpr char kTake[] = "/overseas_game_service/api/newcomer_task/take";
constexpr char kDailyStart[] = "/overseas_game_service/api/game/daily_task/start";
constexpr char kDailyFinished[] = "/overseas_game_service/api/game/daily_task/finished";
constexpr char kGameFinished[] = "/overseas_game_service/api/game/finished";
constexpr char kApply[] = "/overseas_game_service/api/game/withdraw/apply";
constexpr std::int64_t kDayMs = 86400000;

class CampaignTaskTest : public BackendTest {
protected:
    // The base SetUp comes first because backend is used right after it. A failed ASSERT in here
    // keeps the test body from running, so a test does not work with half of the settings.
    void SetUp() override {
        BackendTest::SetUp();
        // With both tasks claimed the balance is 1 + 2.5 + 0.5 = 4, exactly withdrawAmount.
        // Changing one of these amounts breaks the cash-out test.
        ASSERT_TRUE(backend->setConfig("campaigns.newcomer_task",
                                       nlohmann::json::parse(R"({"days": 7, "initAmount": 1, "withdrawAmount": 4,
            "tasks": [{"id": 1, "day": 1, "gameCode": "game_level", "title": "Merge", "levels": 10, "amount": 2.5},
                      {"id": 2, "day": 2, "gameCode": "invite", "title": "Invite", "levels": 1, "amount": 0.5}]})")));
        ASSERT_TRUE(backend->setConfig("campaigns.daily_task.tasks", nlohmann::json::parse(R"([
            {"gameCode": "login", "title": "Log in", "levels": 1, "amount": 12.5},
            {"gameCode": "Openbox__bubble", "title": "Box", "levels": 1, "amount": 5}])")));
        // One login claim is worth 12.5 and passes the step at 10; both daily claims make 17.5 and
        // still miss the step at 20.
        ASSERT_TRUE(backend->setConfig("withdraw.ladders", nlohmann::json::parse(R"([{"businessCode": "daily_task",
            "amounts": [{"amount": 10, "id": 1, "status": 0}, {"amount": 20, "id": 2, "status": 0}]}])")));
        // A USD account pays to its card, so the applications need no bound wallet.
        ASSERT_TRUE(backend->setConfig("/devices/device-1/countryCode", "US"));
        login("device-1");
    }

    nlohmann::json get(const std::string& path) {
        httplib::Headers headers{{"Authorization", signedHeader("device-1")}};
        return toReply(client->Get(path, headers)).body;
    }
    // Only the reply's body is returned, so callers judge by its code and not by the HTTP status.
    nlohmann::json postBare(const std::string& path, const nlohmann::json& body) {
        httplib::Headers headers{{"Authorization", signedHeader("device-1")}};
        return toReply(client->Post(path, headers, body.dump(), "application/json")).body;
    }
    // A reply without a code gives -1, which no test expects, so it cannot pass for a success.
    int take(int id) { return postBare(kTake, {{"id", id}}).value("code", -1); }
    int apply(const std::string& code, double amount, int id) {
        return postBare(kApply,
                        {{"amount", amount}, {"businessCode", code}, {"id", id}, {"withdrawType", "CreditCard"}})
            .value("code", -1);
    }
};

TEST_F(CampaignTaskTest, NewcomerCampaignCountsFromTheAccountsCreation) {
    nlohmann::json reply = get(kNewcomer);
    ASSERT_EQ(reply.value("code", -1), 0) << reply.dump();
    EXPECT_EQ(reply["data"]["leftTime"], "604800");
    EXPECT_EQ(reply["data"]["amount"], 1);
    EXPECT_EQ(reply["data"]["withdraw"], 0);
    ASSERT_EQ(reply["data"]["taskList"].size(), 2u);
    EXPECT_EQ(reply["data"]["taskList"][1]["currentLevel"], 0);  // no friend bound

    // One second short of a day: 604800 - 86399 = 518401 seconds are left.
    nowMs += kDayMs - 1000;
    EXPECT_EQ(get(kNewcomer)["data"]["leftTime"], "518401");
    // This brings the clock to exactly 7 days after the start, which already counts as over.
    nowMs += 6 * kDayMs + 1000;
    reply = get(kNewcomer);
    EXPECT_EQ(reply.value("code", -1), NewcomerTaskService::kOver);
    EXPECT_EQ(take(1), NewcomerTaskService::kOver);
}

TEST_F(CampaignTaskTest, ATaskIsClaimedOnceAndOnlyOnItsOpenDay) {
    struct Case {
        int id;
        std::int64_t advanceMs;
        int code;
        const char* why;
    };
    // The cases share one account and their time shifts add up, so their order is part of the
    // test: the second claim of task 1 is refused because the case before it took the task.
    for (const Case& c :
         {Case{2, 0, 1, "day 2 is not open on day 1"}, Case{1, 0, 0, "day 1 is open"}, Case{1, 0, 1, "a second claim"},
          Case{9, 0, 404, "no such task"}, Case{2, kDayMs, 0, "day 2 opens a day later"}}) {
        nowMs += c.advanceMs;
        EXPECT_EQ(take(c.id), c.code) << c.why;
    }
    // take() sends a number, so the string id is posted directly. It is refused with 400, unlike
    // the unknown id 9, which gets 404.
    EXPECT_EQ(postBare(kTake, {{"id", "1"}}).value("code", -1), 400);
    nlohmann::json data = get(kNewcomer)["data"];
    // 1 + 2.5 + 0.5 = 4, so the refused claims added nothing.
    EXPECT_EQ(data["amount"], 4);
    EXPECT_EQ(data["taskList"][0]["taked"], 1);
}

TEST_F(CampaignTaskTest, NewcomerCashOutPaysTheWithdrawAmountOnceTheBalanceReachesIt) {
    EXPECT_EQ(apply("newcomer_task", 4, 1), 1) << "the balance is 1";
    ASSERT_EQ(take(1), 0);
    // Task 2 opens on day 2. Without this shift its claim would be refused and the balance would
    // stop at 3.5.
    nowMs += kDayMs;
    ASSERT_EQ(take(2), 0);
    EXPECT_EQ(apply("newcomer_task", 3, 1), WithdrawService::kLimit) << "not the cash-out amount";
    EXPECT_EQ(apply("newcomer_task", 4, 1), 0);
    EXPECT_EQ(apply("newcomer_task", 4, 1), WithdrawService::kStepTaken) << "paid once";
    EXPECT_EQ(get(kNewcomer)["data"]["withdraw"], 1);
    // Three applications were refused and one was accepted, so a single row shows that refusals
    // are not listed.
    auto applied = backend->withdrawApplications("device-1", {"newcomer_task"});
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied.value().size(), 1u);
}

TEST_F(CampaignTaskTest, DailyTaskClaimsCompleteTasksOnceADayAndTheLadderFollowsTheTotal) {
    nlohmann::json start = post(kDailyStart, nlohmann::json::object()).body;
    ASSERT_EQ(start.value("code", -1), 0) << start.dump();
    EXPECT_EQ(start["data"]["totalScore"], "0");
    // The login made in SetUp already fills this one-level task before it is claimed.
    EXPECT_EQ(start["data"]["tasks"][0]["currentLevel"], 1);
    EXPECT_EQ(start["data"]["withdrawAmounts"][0]["status"], 0);

    EXPECT_EQ(post(kDailyFinished, {{"gameCode", "Openbox__bubble"}}).body.value("code", -1), 1) << "no plays yet";
    EXPECT_EQ(post(kDailyFinished, {{"gameCode", "nope"}}).body.value("code", -1), 404);
    // The same code answers for a step not yet reached and, further down, for one already paid.
    EXPECT_EQ(apply("daily_task", 10, 1), WithdrawService::kStepTaken) << "not reached";
    ASSERT_EQ(post(kDailyFinished, {{"gameCode", "login"}}).body.value("code", -1), 0);
    EXPECT_EQ(post(kDailyFinished, {{"gameCode", "login"}}).body.value("code", -1), 1) << "once a day";

    // A box opening completes the box task.
    ASSERT_EQ(post(kGameFinished, {{"gameCode", "Openbox__bubble"}}).body.value("code", -1), 0);
    ASSERT_EQ(post(kDailyFinished, {{"gameCode", "Openbox__bubble"}}).body.value("code", -1), 0);
    start = post(kDailyStart, nlohmann::json::object()).body;
    // 12.5 + 5 = 17.5 is past the step at 10 but short of the one at 20. A step's status reads 0
    // while not reached, 1 once reached and 2 once paid.
    EXPECT_EQ(start["data"]["totalScore"], "17.5");
    EXPECT_EQ(start["data"]["withdrawAmounts"][0]["status"], 1);
    EXPECT_EQ(start["data"]["withdrawAmounts"][1]["status"], 0);

    EXPECT_EQ(apply("daily_task", 20, 2), WithdrawService::kStepTaken) << "step 20 is not reached";
    EXPECT_EQ(apply("daily_task", 10, 1), 0);
    EXPECT_EQ(apply("daily_task", 10, 1), WithdrawService::kStepTaken) << "paid once";
    start = post(kDailyStart, nlohmann::json::object()).body;
    EXPECT_EQ(start["data"]["withdrawAmounts"][0]["status"], 2);

    // The next server day: the claims start again, the total stays.
    nowMs += kDayMs;
    ASSERT_EQ(post(kDailyFinished, {{"gameCode", "login"}}).body.value("code", -1), 0);
    // 17.5 + 12.5 = 30: the payout of 10 did not lower the total, which counts what was claimed
    // and not what is left.
    EXPECT_EQ(post(kDailyStart, nlohmann::json::object()).body["data"]["totalScore"], "30");
}

// Each pair turns one value of the SetUp settings into an unacceptable one: a zero amount or level
// count, a day past the 7-day campaign, an unsupported gameCode, or an id or gameCode that another
// task already has. A number in the key is a zero-based list index, so tasks.0 is the first task.
TEST_F(CampaignTaskTest, CampaignSettingsAreChecked) {
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, nlohmann::json>>{{"campaigns.newcomer_task.withdrawAmount", 0},
                                                             {"campaigns.newcomer_task.tasks.0.day", 8},
                                                             {"campaigns.newcomer_task.tasks.0.gameCode", "coins"},
                                                             {"campaigns.newcomer_task.tasks.1.id", 1},
                                                             {"campaigns.daily_task.tasks.1.gameCode", "login"},
                                                             {"campaigns.daily_task.tasks.0.levels", 0}}) {
        EXPECT_FALSE(backend->setConfig(key, value)) << key;
    }
}

}  // namespace
}  // namespace backend::test
