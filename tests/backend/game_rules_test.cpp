// SPDX-License-Identifier: MIT
#include "backend/game_rules.h"

#include <set>

#include "backend_fixture.h"

namespace backend::test {
namespace {

using Json = nlohmann::ordered_json;

constexpr char kStart[] = "/overseas_game_service/api/game/start";
constexpr char kFinished[] = "/overseas_game_service/api/game/finished";
constexpr std::int64_t kDayMs = 86400000;

// Builds one wheel sector. Each pays into item_2, so the single balance read by balance() covers
// whatever is won. Only id, amount and weight vary between sectors.
Json sector(const char* id, double amount, int weight) {
    return {{"id", id},         {"sysCode", "item_2"}, {"sysName", "Cash"},
            {"amount", amount}, {"weight", weight},    {"doubles", 1}};
}

// Gives each test a running backend with device-1 logged in and nothing won yet, which is why the
// tests can start their running totals at 0. Time is moved by hand through nowMs or the clock
// offset.
class GameRulesTest : public BackendTest {
protected:
    void SetUp() override {
        startBackend(testSettings());
        login("device-1");
    }

    // Replaces the sectors and the daily limit on the running backend, with no restart. The limit
    // is written on each call, so calling wheel() without levelMax sets it back to 5. The ASSERT
    // lines leave only this helper, not the test that called it.
    void wheel(Json awards, int levelMax = 5) {
        ASSERT_TRUE(backend->setConfig("games.LuckyWheel.awards", std::move(awards)));
        ASSERT_TRUE(backend->setConfig("games.LuckyWheel.ads.levelMax", levelMax));
    }
    HttpReply call(const char* path, const char* code) { return post(path, {{"gameCode", code}}); }
    // Reads the balance through the coin service, so the tests compare the stored coins with what
    // the game replies claimed.
    double balance() {
        return post("/overseas_coin_service/api/user/coin/getUserCoinInfo", {{"sysCode", "item_2"}})
            .body["data"]["userCoin"]["coin"]
            .get<double>();
    }
};

TEST_F(GameRulesTest, TheWheelListsItsSectorsAndDrawsOnlyThoseWithWeight) {
    // Two sectors share the id "3" on purpose: the list must keep both, in order, and the amounts
    // 2 and 7 tell them apart. The limit of 200 leaves room for the 60 spins below.
    wheel(Json::array({sector("1", 0.5, 1), sector("3", 2, 0), sector("3", 7, 1)}), 200);
    HttpReply start = call(kStart, "LuckyWheel");
    ASSERT_EQ(start.body["code"], 0) << start.text;
    const Json& sectors = start.body["data"]["config"]["awards"];
    ASSERT_EQ(sectors.size(), 3u);
    EXPECT_EQ(sectors[1]["id"], "3");
    EXPECT_EQ(sectors[2]["amount"], 7);
    // The weight decides the draw on the server and is left out of what the client receives.
    EXPECT_FALSE(sectors[0].contains("weight"));
    EXPECT_EQ(start.body["data"]["ads"]["currentLevel"], 0);

    std::set<double> won;
    double total = 0;
    for (int i = 0; i < 60; ++i) {
        HttpReply spin = call(kFinished, "LuckyWheel");
        ASSERT_EQ(spin.body["code"], 0) << spin.text;
        const double amount = spin.body["data"]["award"]["amount"].get<double>();
        won.insert(amount);
        total += amount;
        // Exact comparison works here because 0.5 and 7 and their sums have exact binary forms,
        // for example 0.5 + 7 = 7.5.
        EXPECT_EQ(spin.body["data"]["userCoin"]["coin"], total);
        EXPECT_EQ(spin.body["data"]["ads"]["currentLevel"], i + 1);
    }
    // Weight 0 is never drawn; the two others both are (a miss in 60 draws has odds of 2^-59).
    EXPECT_EQ(won, (std::set<double>{0.5, 7}));
    EXPECT_DOUBLE_EQ(balance(), total);
}

TEST_F(GameRulesTest, TheWheelRefusesSpinsBeyondTheDaysLevelMaxAndWithoutSectors) {
    wheel(Json::array({sector("1", 1, 1)}), 2);
    EXPECT_EQ(call(kFinished, "LuckyWheel").body["code"], 0);
    EXPECT_EQ(call(kFinished, "LuckyWheel").body["code"], 0);
    // With levelMax 2 the third spin of the day is refused. The balance of 2 below shows that it
    // paid nothing.
    HttpReply refused = call(kFinished, "LuckyWheel");
    EXPECT_EQ(refused.body["code"], codes::kRefused);
    EXPECT_DOUBLE_EQ(balance(), 2);
    // One full day later the count starts again, so this spin succeeds and brings the balance to
    // 3.
    nowMs += kDayMs;
    EXPECT_EQ(call(kFinished, "LuckyWheel").body["code"], 0);

    // The limit goes from 2 to 5 here, and one spin has been used today. The refusal below
    // therefore comes from the empty sector list, not from the daily limit.
    wheel(Json::array());
    HttpReply start = call(kStart, "LuckyWheel");
    ASSERT_EQ(start.body["code"], 0);
    EXPECT_EQ(start.body["data"]["config"]["awards"], nlohmann::json::array());
    EXPECT_EQ(call(kFinished, "LuckyWheel").body["code"], codes::kRefused);
    EXPECT_DOUBLE_EQ(balance(), 3);
}

TEST_F(GameRulesTest, TheSignInMovesOneSlotPerServerDayAndStartsANewCycleAfterDaySeven) {
    // The expected payout by slot, 4.9 for the full cycle. The test sets no sign-in awards of its
    // own.
    const double amounts[] = {0.1, 0.2, 0.3, 0.5, 0.8, 1, 2};
    double total = 0;
    for (int day = 0; day < 7; ++day) {
        SCOPED_TRACE(day);
        HttpReply start = call(kStart, "Checkin");
        ASSERT_EQ(start.body["code"], 0) << start.text;
        // currentDay counts from 0. Before the claim it names the slot to be claimed, and after
        // the claim it stays there until the server day changes while checkedToday turns to 1.
        EXPECT_EQ(start.body["data"]["config"]["currentDay"], day);
        EXPECT_EQ(start.body["data"]["config"]["checkedToday"], 0);
        EXPECT_EQ(start.body["data"]["config"]["awards"].size(), 7u);

        HttpReply claim = call(kFinished, "Checkin");
        ASSERT_EQ(claim.body["code"], 0) << claim.text;
        EXPECT_EQ(claim.body["data"]["award"]["amount"], amounts[day]);
        total += amounts[day];
        EXPECT_DOUBLE_EQ(claim.body["data"]["userCoin"]["coin"].get<double>(), total);

        // The same server day: today's slot is signed and a second claim is refused.
        HttpReply again = call(kStart, "Checkin");
        EXPECT_EQ(again.body["data"]["config"]["currentDay"], day);
        EXPECT_EQ(again.body["data"]["config"]["checkedToday"], 1);
        EXPECT_EQ(call(kFinished, "Checkin").body["code"], codes::kRefused);
        // A day left out does not break the cycle.
        nowMs += day == 3 ? 2 * kDayMs : kDayMs;
    }
    // A tolerance is used because sums of amounts such as 0.1 and 0.2 are not exact in binary.
    EXPECT_NEAR(balance(), total, 1e-9);
    // Seven claims are done, so the slot returns to 0 although eight days have passed, one of them
    // skipped.
    EXPECT_EQ(call(kStart, "Checkin").body["data"]["config"]["currentDay"], 0);
    EXPECT_EQ(call(kFinished, "Checkin").body["data"]["award"]["amount"], 0.1);
}

TEST_F(GameRulesTest, TheClockOffsetMovesTheServerDay) {
    ASSERT_EQ(call(kFinished, "Checkin").body["code"], 0);
    const Json before = backend->gameState("device-1");
    EXPECT_EQ(before["plays"]["Checkin"], 1);
    EXPECT_EQ(before["checkin"]["checkedToday"], 1);
    ASSERT_EQ(before["awards"].size(), 1u);
    EXPECT_EQ(before["awards"][0]["gameCode"], "Checkin");

    // 86400 seconds is one day. nowMs stays where it is, so the offset alone has to move the
    // server day, and with it the sign-in slot from 0 to 1.
    ASSERT_TRUE(backend->applySetting("server.clockOffsetSeconds", "86400"));
    const Json after = backend->gameState("device-1");
    EXPECT_EQ(after["day"], before["day"].get<std::int64_t>() + 1);
    EXPECT_EQ(after["checkin"]["currentDay"], 1);
    EXPECT_EQ(after["checkin"]["checkedToday"], 0);
    HttpReply start = call(kStart, "Checkin");
    EXPECT_EQ(start.body["data"]["config"]["currentDay"], 1);
    EXPECT_EQ(call(kFinished, "Checkin").body["code"], 0);
    // device-9 has not logged in, so it has no state to report.
    EXPECT_TRUE(backend->gameState("device-9").is_null());
}

}  // namespace
}  // namespace backend::test
