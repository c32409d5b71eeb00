// SPDX-License-Identifier: MIT
#include "backend/ad_rebate.h"

#include "backend_fixture.h"

namespace backend::test {
namespace {

// Checks the rebate paid for a settled ad: every settle adds coin and a daily bonus, up to a
// number per server day and no faster than a minimum interval. The fixture starts a backend with
// small round numbers and logs in device-1, and settle() sends the signed GET. Tests move the
// fixture's clock through nowMs to cross an interval or a day, then compare the reply with the
// state the backend reports. The last test parses faulty settings without a server.
constexpr char kSettle[] = "/overseas_game_service/api/ad_rebate/finished";
constexpr std::int64_t kDayMs = 86400000;

class AdRebateTest : public BackendTest {
protected:
    void SetUp() override { start(nlohmann::ordered_json::object()); }

    // Starts a new backend with the given members laid over the values below and logs in again, so
    // a test may call it a second time to run under other limits.
    void start(const nlohmann::ordered_json& rebate) {
        auto settings = testSettings();
        // addCoin is a number and addBonus a text on purpose: the settings accept both forms of an
        // amount.
        settings["adRebate"] = {{"addCoin", 12.5}, {"addBonus", "0.25"}, {"dailyLimit", 3}, {"minIntervalSeconds", 0}};
        settings["adRebate"].merge_patch(rebate);
        startBackend(settings);
        login("device-1");
    }

    // Sends its own request because this form of the path is a GET, while the fixture's post() is
    // for the POST form.
    HttpReply settle(const std::string& device = "device-1") {
        httplib::Headers headers{{"Authorization", signedHeader(device)}};
        return toReply(client->Get(kSettle, headers));
    }
};

TEST_F(AdRebateTest, ASettleCreditsTheCoinAndTheDaysBonusAndIsKept) {
    HttpReply first = settle();
    ASSERT_EQ(first.body["code"], 0) << first.text;
    // addCoin and addBonus are what this settle paid; coin and bonus are the totals after it.
    EXPECT_EQ(first.body["data"],
              (nlohmann::json{{"addCoin", 12.5}, {"coin", 12.5}, {"addBonus", 0.25}, {"bonus", 0.25}}));
    HttpReply second = settle();
    EXPECT_EQ(second.body["data"]["coin"], 25);
    EXPECT_EQ(second.body["data"]["bonus"], 0.5);

    // The coin is the coin service's own balance.
    HttpReply info = post("/overseas_coin_service/api/user/coin/getUserCoinInfo", {{"sysCode", "item_2"}});
    EXPECT_EQ(info.body["data"]["userCoin"]["balance"], "25");

    auto state = backend->adRebateState("device-1");
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["coin"], 25);
    EXPECT_EQ(state["bonus"], 0.5);
    EXPECT_EQ(state["settlesToday"], 2);
    ASSERT_EQ(state["ledger"].size(), 2u);
    // The ledger lists the newest entry first: the first settle left 12.5, the second 25.
    EXPECT_EQ(state["ledger"][0]["coin"], 25);
    EXPECT_TRUE(backend->adRebateState("device-unknown").is_null());
}

TEST_F(AdRebateTest, SettlesBeyondTheDailyLimitPayNothingUntilTheNextServerDay) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(settle().body["data"]["addCoin"], 12.5);
    HttpReply over = settle();
    ASSERT_EQ(over.body["code"], 0) << over.text;
    // Over the limit is not an error: code stays 0 and the added amounts are 0. The totals are
    // those of three paid settles, 3 x 12.5 = 37.5 and 3 x 0.25 = 0.75.
    EXPECT_EQ(over.body["data"], (nlohmann::json{{"addCoin", 0}, {"coin", 37.5}, {"addBonus", 0}, {"bonus", 0.75}}));
    // The settle that paid nothing is still written to the ledger, as its fourth entry.
    EXPECT_EQ(backend->adRebateState("device-1")["ledger"].size(), 4u);

    nowMs += kDayMs;
    HttpReply tomorrow = settle();
    // The coin carries over, 37.5 + 12.5 = 50, while the bonus starts again from nothing and shows
    // only this settle's 0.25.
    EXPECT_EQ(tomorrow.body["data"],
              (nlohmann::json{{"addCoin", 12.5}, {"coin", 50}, {"addBonus", 0.25}, {"bonus", 0.25}}));
}

TEST_F(AdRebateTest, ASettleTooSoonAfterTheLastIsRefusedAndChangesNothing) {
    start({{"minIntervalSeconds", 10}});
    ASSERT_EQ(settle().body["code"], 0);
    // One millisecond short of the 10 seconds.
    nowMs += 9999;
    HttpReply soon = settle();
    // The refusal travels in the body's code; the HTTP status stays 200.
    EXPECT_EQ(soon.status, 200);
    EXPECT_EQ(soon.body["code"], codes::kRefused);
    EXPECT_EQ(backend->adRebateState("device-1")["coin"], 12.5);
    // Unlike a settle over the daily limit, one that comes too soon leaves no ledger entry.
    EXPECT_EQ(backend->adRebateState("device-1")["ledger"].size(), 1u);
    // Now exactly 10000 ms have passed, which is enough: the limit itself is allowed.
    nowMs += 1;
    EXPECT_EQ(settle().body["data"]["coin"], 25);
}

TEST_F(AdRebateTest, RefusalsOfTheRequestItself) {
    // device-2 signs its request properly but has never logged in.
    EXPECT_EQ(settle("device-2").body["code"], codes::kNoAccount);
    // The POST form names a page's own rebate; a code without one is not found.
    EXPECT_EQ(post(kSettle, {{"gameCode", "no_such_page"}}).body["code"], codes::kNotFound);
    EXPECT_EQ(post(kSettle, nlohmann::json::object()).body["code"], codes::kBadRequest);
    // A header without a signature is stopped with HTTP status 401, whereas the cases above are
    // told apart by the code in the body.
    httplib::Headers unsigned_{{"Authorization", "{}"}};
    EXPECT_EQ(toReply(client->Get(kSettle, unsigned_)).status, 401);
}

TEST(AdRebateSettingsTest, BadRebateAndGameSettingsAreRefusedByName) {
    using J = nlohmann::ordered_json;
    // patch is laid over valid settings, and names is the dotted path the error must contain.
    struct Case {
        J patch;
        const char* names;
    };
    // A complete ads block, so that the Wheel cases can fail only on their award.
    const J gate{{"levelMax", 1},     {"levelMaxPerRound", 1}, {"video", 1},
                 {"interstitial", 0}, {"countdown", 0},        {"lockInterval", 0}};
    for (const Case& c :
         {Case{{{"adRebate", {{"sysCode", "item_9"}}}}, "adRebate.sysCode"},
          Case{{{"adRebate", {{"addCoin", -1}}}}, "adRebate.addCoin"},
          Case{{{"adRebate", {{"addBonus", "x"}}}}, "adRebate.addBonus"},
          Case{{{"adRebate", {{"dailyLimit", -1}}}}, "adRebate.dailyLimit"},
          Case{{{"adRebate", {{"extra", 1}}}}, "adRebate.extra"},
          Case{{{"games", {{"Slot", {{"ads", {{"levelMax", "1"}}}}}}}}, "games.Slot.ads.levelMax"},
          Case{{{"games", {{"Wheel", {{"ads", gate}, {"award", {{"sysCode", "item_9"}, {"amount", 1}}}}}}}},
               "games.Wheel.award.sysCode"},
          Case{{{"games",
                 {{"Wheel", {{"ads", gate}, {"award", {{"sysCode", "item_2"}, {"amount", 1}, {"doubles", 2}}}}}}}},
               "games.Wheel.award.doubles"}}) {
        // Every case starts from fresh settings, so patches do not pile up from one to the next.
        J settings = testSettings();
        settings.merge_patch(c.patch);
        auto parsed = Settings::fromJson(settings);
        ASSERT_FALSE(parsed) << c.names;
        EXPECT_NE(parsed.error().message.find(c.names), std::string::npos) << parsed.error().message;
    }
}

}  // namespace
}  // namespace backend::test
