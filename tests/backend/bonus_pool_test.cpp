// SPDX-License-Identifier: MIT
#include "backend/bonus_pool.h"

#include "backend/daily_bonus.h"
#include "backend_fixture.h"

namespace backend::test {
namespace {

// Follows campaign money from earning to payout. Ad settlements build the bonus pool and a
// daily_bonus request credits the daily bonus; apply then withdraws, with businessCode choosing
// the campaign. The fixture starts a back end with small amounts and three devices that are logged
// in and have sent a payout account. Days pass by adding kDayMs to nowMs. For the pool and the
// daily bonus a credit has to exist before apply can pay it, and a second apply on the same day
// answers kStepTaken.
constexpr char kSettle[] = "/overseas_game_service/api/ad_rebate/finished";
constexpr char kCoinInfo[] = "/overseas_game_service/api/ad_rebate/coin_info";
constexpr char kDailyBonus[] = "/overseas_game_service/api/daily_bonus";
constexpr char kApply[] = "/overseas_game_service/api/game/withdraw/apply";
constexpr char kBind[] = "/overseas_pay_service/api/withdraw_account/bind";
constexpr std::int64_t kDayMs = 86400000;

class CampaignPayoutTest : public BackendTest {
protected:
    void SetUp() override { start(nlohmann::ordered_json::object()); }

    void start(const nlohmann::ordered_json& campaigns) {
        auto settings = testSettings();
        // Each settlement adds 0.25 bonus points, so settle(2) gives 0.5 and settle(4) gives 1.
        // The zero interval lets settle loop without moving the clock, and the limit of 100 is far
        // above the counts used.
        settings["adRebate"] = {{"addCoin", 1}, {"addBonus", "0.25"}, {"dailyLimit", 100}, {"minIntervalSeconds", 0}};
        settings["campaigns"] = {{"bonusPool", {{"minAmount", 0.1}, {"rate", 5}}},
                                 {"dailyBonus", {{"amount", 0.2}, {"minWithdrawAmount", 0.2}}}};
        // Merges member by member: {"bonusPool":{"rate":0}} changes the rate and keeps minAmount
        // at 0.1.
        settings["campaigns"].merge_patch(campaigns);
        startBackend(settings);
        // Accounts do not survive a restart, so each start logs the devices in again. The order
        // fixes their user ids: device-2 is the second account.
        for (const char* device : {"device-1", "device-2", "device-3"}) {
            login(device);
            httplib::Headers headers{{"Authorization", signedHeader(device)}};
            // This request has its members at the top level, without the "data" wrapper that post
            // would add.
            client->Post(
                kBind, headers,
                nlohmann::json{{"exts", {{"payeeAccount", "0812345678"}}}, {"withdrawType", "TrueMoney"}}.dump(),
                "application/json");
        }
    }

    void settle(int times, const std::string& device = "device-1") {
        httplib::Headers headers{{"Authorization", signedHeader(device)}};
        // ASSERT leaves only settle, not the calling test, so a failure here still lets the test
        // run on.
        for (int i = 0; i < times; ++i) ASSERT_EQ(toReply(client->Get(kSettle, headers)).body["code"], 0);
    }
    nlohmann::json coinInfo() {
        httplib::Headers headers{{"Authorization", signedHeader("device-1")}};
        HttpReply r = toReply(client->Get(kCoinInfo, headers));
        EXPECT_EQ(r.body["code"], 0) << r.text;
        return r.body["data"];
    }
    // Not a plain read: the first call of a day also credits that day's bonus.
    nlohmann::json daily(const std::string& device = "device-1") {
        HttpReply r = post(kDailyBonus, nullptr, device);
        EXPECT_EQ(r.body["code"], 0) << r.text;
        return r.body["data"];
    }
    // Gives the envelope's code, 0 for a payout, or -1 when the reply has none, so one comparison
    // covers both outcomes.
    int apply(const nlohmann::json& amount, const std::string& code, const std::string& device = "device-1") {
        httplib::Headers headers{{"Authorization", signedHeader(device)}};
        nlohmann::json body{{"amount", amount}, {"businessCode", code}, {"id", 1}, {"withdrawType", "TrueMoney"}};
        return toReply(client->Post(kApply, headers, body.dump(), "application/json")).body.value("code", -1);
    }
};

TEST_F(CampaignPayoutTest, TodaysBonusBecomesTomorrowsPoolPaidOnceAtMostWhatIsOwed) {
    settle(2);  // 0.5 points today
    nlohmann::json today = coinInfo();
    EXPECT_EQ(today["todayBonus"], 0.5);
    EXPECT_EQ(today["yesterdayBonus"], 0);
    EXPECT_EQ(today["take"], 0);
    EXPECT_EQ(today["rate"], 5);
    EXPECT_EQ(today["minAmount"], 0.1);
    // The page's time is in seconds while the clock runs in milliseconds.
    EXPECT_EQ(today["curTime"], nowMs / 1000);
    EXPECT_EQ(apply(0.1, "bonus_pool"), WithdrawService::kLimit) << "nothing is owed on the day itself";

    // The 0.5 points move from today to yesterday. At rate 5 they are worth 0.5 / 5 = 0.1, so 0.2
    // is refused and 0.1 is paid.
    nowMs += kDayMs;
    nlohmann::json tomorrow = coinInfo();
    EXPECT_EQ(tomorrow["yesterdayBonus"], 0.5);
    EXPECT_EQ(tomorrow["todayBonus"], 0);
    EXPECT_EQ(apply(0.2, "bonus_pool"), WithdrawService::kLimit) << "more than 0.5 / 5";
    EXPECT_EQ(apply(0.1, "bonus_pool"), 0);
    EXPECT_EQ(coinInfo()["take"], 1);
    EXPECT_EQ(apply(0.1, "bonus_pool"), WithdrawService::kStepTaken) << "paid once";

    // Nothing was settled on the day of the payout, so this day's pool is empty, and the taken
    // mark does not carry over.
    nowMs += kDayMs;
    EXPECT_EQ(coinInfo()["take"], 0);
    EXPECT_EQ(coinInfo()["yesterdayBonus"], 0);
}

TEST_F(CampaignPayoutTest, APoolBelowTheMinimumOrWithRateZeroOwesNothing) {
    struct Case {
        nlohmann::ordered_json pool;
        int settles;
        int code;
    };
    // Four settlements make 1 point, worth 0.2 at rate 5. Rate 0 owes nothing, a minimum of 0.3 is
    // above 0.2, and a minimum of exactly 0.2 still pays.
    for (const Case& c : {Case{{{"rate", 0}}, 4, WithdrawService::kLimit},
                          Case{{{"minAmount", 0.3}}, 4, WithdrawService::kLimit},  // 1 point / 5 = 0.2
                          Case{{{"minAmount", 0.2}}, 4, 0}}) {
        start({{"bonusPool", c.pool}});
        settle(c.settles);
        nowMs += kDayMs;
        EXPECT_EQ(apply(0.2, "bonus_pool"), c.code) << c.pool.dump();
        // start does not reset nowMs, so each case runs on later days than the one before.
        nowMs += kDayMs;
    }
}

TEST_F(CampaignPayoutTest, TheDailyBonusIsCreditedOnceADayAndPaidOnce) {
    nlohmann::json first = daily();
    EXPECT_EQ(first["dailyBonusAmount"], 0.2);
    EXPECT_EQ(first["isTakeBonus"], 0);
    EXPECT_EQ(daily()["dailyBonusAmount"], 0.2) << "a second request credits nothing more";
    // 0.3 is more than the 0.2 credited. The refusal does not use up the day, as the next call
    // shows.
    EXPECT_EQ(apply(0.3, "daily_bonus"), WithdrawService::kLimit);
    EXPECT_EQ(apply(0.2, "daily_bonus"), 0);
    EXPECT_EQ(apply(0.2, "daily_bonus"), WithdrawService::kStepTaken);
    nlohmann::json after = daily();
    EXPECT_EQ(after["isTakeBonus"], 1);
    EXPECT_EQ(after["dailyBonusTotalAmount"], 0.2);

    EXPECT_EQ(apply(0.2, "daily_bonus", "device-2"), WithdrawService::kLimit)
        << "an account that never asked has no credit";
    // The new day clears the taken mark, and the daily() call credits it before apply. The total
    // then grows from 0.2 to 0.4.
    nowMs += kDayMs;
    EXPECT_EQ(daily()["isTakeBonus"], 0);
    EXPECT_EQ(apply(0.2, "daily_bonus"), 0);
    EXPECT_EQ(daily()["dailyBonusTotalAmount"], 0.4);
}

TEST_F(CampaignPayoutTest, PlayersAreRankedByWhatTheyWithdrew) {
    // All three get the same credit, so the withdrawal by device-2 is the only thing that can set
    // them apart.
    daily("device-1");
    daily("device-2");
    daily("device-3");
    ASSERT_EQ(apply(0.2, "daily_bonus", "device-2"), 0);
    nlohmann::json leader = daily("device-2");
    // myRank is the share of the other players beaten, not a position: 2 of 2 gives 1.0 here, and
    // device-1 gets 0.0 below. The position is the rank member in rankList.
    EXPECT_EQ(leader["myRank"], 1.0) << "beats both others";
    ASSERT_EQ(leader["rankList"].size(), 3u);
    EXPECT_EQ(leader["rankList"][0]["rank"], 1);
    EXPECT_EQ(leader["rankList"][0]["dailyBonusTotalAmount"], 0.2);
    EXPECT_EQ(leader["rankList"][0]["name"], std::to_string(AccountService::kUserIdBase + 2));
    EXPECT_EQ(daily("device-1")["myRank"], 0.0);
}

TEST_F(CampaignPayoutTest, TheEnvelopeShowsAsItsServicePaysItAndCountsAsTakenOnceApplied) {
    // Two amounts are configured to show which one counts: the IDR entry of 15000 replaces the
    // general cash of 1.5, both on the page and in apply.
    start({{"newUserEnvelope", {{"rewardType", 1}, {"cash", 1.5}, {"cashByCurrency", {{"IDR", 15000}}}}}});
    nlohmann::json page = daily();
    EXPECT_EQ(page["isTakeEnvelope"], 0);
    EXPECT_EQ(page["newUserEnvelopeAmount"], 15000) << "the envelope of an IDR account";
    EXPECT_EQ(page["envelopeRewardType"], 1);
    EXPECT_EQ(apply(1.5, "new_user_envelope"), WithdrawService::kLimit) << "not the envelope's amount";
    ASSERT_EQ(apply(15000, "new_user_envelope"), 0) << "the page's payout, before any envelope request";
    EXPECT_EQ(daily()["isTakeEnvelope"], 1);
    EXPECT_EQ(apply(15000, "new_user_envelope"), WithdrawService::kStepTaken);
}

TEST(CampaignSettingsTest, BadCampaignSettingsAreRefusedByName) {
    // Each entry breaks one rule: a negative rate, a zero minimum, an amount that is not a number,
    // and an unknown member. Settings are parsed alone, so no server is needed.
    for (auto [key, value] : std::vector<std::pair<std::string, nlohmann::ordered_json>>{
             {"bonusPool", {{"rate", -1}}},
             {"bonusPool", {{"minAmount", 0}}},
             {"dailyBonus", {{"amount", "x"}}},
             {"dailyBonus", {{"extra", 1}}},
         }) {
        auto settings = testSettings();
        settings["campaigns"][key] = value;
        auto parsed = Settings::fromJson(settings);
        ASSERT_FALSE(parsed) << value.dump();
        EXPECT_NE(parsed.error().message.find("campaigns." + key), std::string::npos) << parsed.error().message;
    }
}

}  // namespace
}  // namespace backend::test
