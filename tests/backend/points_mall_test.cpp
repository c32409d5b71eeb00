// SPDX-License-Identifier: MIT
#include "backend/points_mall.h"

#include "backend_fixture.h"

namespace backend::test {
namespace {

// Checks the points mall, where points earned by settle calls are turned into cash at a fixed rate
// and paid out through offers that may also ask for clock-ins or invites. The settings keep the
// sums short: 60 points per settle call, and 100 points for 1.0 of cash. A typical test earns
// points, applies for an offer and reads the page again to see what is left. Server days follow
// nowMs, which the clock-in test moves forward.
constexpr char kPage[] = "/overseas_game_service/api/ad_rebate/V1";
constexpr char kSign[] = "/overseas_game_service/api/ad_rebate/sign";
constexpr char kSettle[] = "/overseas_game_service/api/ad_rebate/finished";
constexpr char kApply[] = "/overseas_game_service/api/game/withdraw/apply";
constexpr char kBind[] = "/overseas_pay_service/api/withdraw_account/bind";
constexpr char kRecords[] = "/overseas_pay_service/api/pointsWithdraw/withdrawRecord";
constexpr std::int64_t kDayMs = 86400000;

// Two offers: cash 1.0 after one clock-in (once), and a free newcomer cash
// offer of 0.5 that skips the points check.
nlohmann::ordered_json mallSettings() {
    auto settings = testSettings();
    // The zero interval lets earn() settle several times without moving the clock, and the daily
    // limit is far above what a test uses.
    settings["adRebate"] = {{"addCoin", 60}, {"addBonus", 0}, {"dailyLimit", 100}, {"minIntervalSeconds", 0}};
    // Offer 21 costs 0.2 * 100 = 20 points and needs one invite. The braces matter: a tasks list
    // with a single entry has an extra pair, without which it would become an object instead of an
    // array.
    settings["campaigns"] = {{"pointsMall",
                              {{"rate", 100},
                               {"offers",
                                {{{"id", 1},
                                  {"type", 1},
                                  {"amount", 1},
                                  {"maxWithdrawTimes", 1},
                                  {"tasks", {{{"gameCode", "sign"}, {"title", "Clock in"}, {"levels", 1}}}}},
                                 {{"id", 3}, {"type", 1}, {"amount", 0.5}, {"resetType", 3}, {"unCheck", 1}},
                                 {{"id", 21},
                                  {"type", 3},
                                  {"amount", 0.2},
                                  {"maxWithdrawTimes", 2},
                                  {"tasks", {{{"gameCode", "invite"}, {"title", "Invite"}, {"levels", 1}}}}}}}}}};
    return settings;
}

class PointsMallTest : public BackendTest {
protected:
    void SetUp() override {
        // The base SetUp is not called; the backend starts directly with the mall settings.
        startBackend(mallSettings());
        login("device-1");
        // A USD account: its cash payouts go to the card, no wallet to bind.
        ASSERT_TRUE(backend->setConfig("/devices/device-1/countryCode", "US"));
    }

    HttpReply get(const char* path) {
        httplib::Headers headers{{"Authorization", signedHeader("device-1")}};
        return toReply(client->Get(path, headers));
    }
    // EXPECT is used because a fatal ASSERT is not possible in a function that returns a value. A
    // bad code is reported and the test goes on.
    nlohmann::json page() {
        HttpReply r = get(kPage);
        EXPECT_EQ(r.body.value("code", -1), 0) << r.text;
        return r.body["data"];
    }
    // The amount is taken as JSON, so a whole 1 and a fraction such as 0.5 are sent just as the
    // test wrote them.
    HttpReply apply(const nlohmann::json& amount, int id, const std::string& wallet = "CreditCard") {
        httplib::Headers headers{{"Authorization", signedHeader("device-1")}};
        nlohmann::json body{{"amount", amount}, {"businessCode", "ad_rebate"}, {"id", id}, {"withdrawType", wallet}};
        return toReply(client->Post(kApply, headers, body.dump(), "application/json"));
    }
    void earn(int settles) {
        // A failed ASSERT leaves only this helper; the calling test carries on.
        for (int i = 0; i < settles; ++i) ASSERT_EQ(get(kSettle).body.value("code", -1), 0);
    }
};

TEST_F(PointsMallTest, ThePageHasThePointsTheCashAndEachOffersProgress) {
    earn(2);
    nlohmann::json data = page();
    EXPECT_EQ(data["coin"], 120);
    // 120 points / 100 = 1.2 of cash.
    EXPECT_EQ(data["amount"], 1.2);
    EXPECT_EQ(data["rate"], 100);
    EXPECT_EQ(data["sign"], false);
    EXPECT_EQ(data["withdrawType"], "CreditCard");
    ASSERT_EQ(data["withdrawItems"].size(), 3u);
    EXPECT_EQ(data["withdrawItems"][0]["withdrawTimes"], 0);
    EXPECT_EQ(data["withdrawItems"][0]["tasks"][0]["currentLevel"], 0);
    // An offer without tasks must show an empty array; a missing key would read as null and fail
    // the comparison.
    EXPECT_EQ(data["withdrawItems"][1]["tasks"], nlohmann::json::array());
    EXPECT_EQ(data["withdrawItems"][2]["tasks"][0]["currentLevel"], 0) << "no friends bound";
}

TEST_F(PointsMallTest, ClockingInCountsOncePerServerDay) {
    struct Step {
        std::int64_t shiftMs;
        int day;
        bool signResult;
    };
    // The shifts add up. The second step is a minute after the first and the fourth is at the same
    // moment as the third, so both repeat a day already clocked: day stays, signResult is false
    // and the code is still 0. The starting time must therefore lie more than a minute before the
    // end of a server day.
    const Step steps[] = {{0, 1, true}, {60000, 1, false}, {kDayMs, 2, true}, {0, 2, false}};
    for (const Step& s : steps) {
        nowMs += s.shiftMs;
        HttpReply r = get(kSign);
        ASSERT_EQ(r.body.value("code", -1), 0) << r.text;
        EXPECT_EQ(r.body["data"], (nlohmann::json{{"day", s.day}, {"signResult", s.signResult}}));
    }
    nlohmann::json data = page();
    EXPECT_EQ(data["sign"], true);
    // The offer asks for one clock-in, yet both are counted: progress is not capped at levels.
    EXPECT_EQ(data["withdrawItems"][0]["tasks"][0]["currentLevel"], 2);
}

TEST_F(PointsMallTest, AnOfferIsRefusedUntilItsTasksAndPointsAllowAndPaysOnce) {
    earn(1);  // 60 points: 0.6 of cash
    EXPECT_EQ(apply(1, 1).body["code"], PointsMallService::kRefused) << "not clocked in";
    get(kSign);
    EXPECT_EQ(apply(1, 1).body["code"], PointsMallService::kRefused) << "60 points are short of 100";
    earn(1);
    // With 120 points and a clock-in the offer could now be paid, so the amount alone causes this
    // refusal.
    EXPECT_EQ(apply(2, 1).body["code"], PointsMallService::kWrongAmount);
    EXPECT_EQ(apply(1, 99).body["code"], PointsMallService::kRefused) << "no such offer";
    HttpReply paid = apply(1, 1);
    ASSERT_EQ(paid.body["code"], 0) << paid.text;
    EXPECT_EQ(apply(1, 1).body["code"], PointsMallService::kRefused) << "used up";

    nlohmann::json data = page();
    // 120 - 100 = 20: only the paid application took points.
    EXPECT_EQ(data["coin"], 20);
    EXPECT_EQ(data["amount"], 0.2);
    EXPECT_EQ(data["withdrawItems"][0]["withdrawTimes"], 1);
    HttpReply records = post(kRecords, {{"sysCode", "ad_rebate"}});
    ASSERT_EQ(records.body["data"]["beanList"].size(), 1u);
    EXPECT_EQ(records.body["data"]["beanList"][0]["amount"], "1");
}

TEST_F(PointsMallTest, AnUncheckedOfferIsPaidWithoutPointsAndNoBalanceGoesNegative) {
    earn(1);  // 60 points, the offer "costs" 50
    ASSERT_EQ(apply(0.5, 3).body["code"], 0);
    // The offer costs 0.5 * 100 = 50, and 60 - 50 = 10: points are deducted although the offer
    // does not check them.
    EXPECT_EQ(page()["coin"], 10);
    // Another account with no points at all.
    login("device-2");
    ASSERT_TRUE(backend->setConfig("/devices/device-2/countryCode", "US"));
    httplib::Headers headers{{"Authorization", signedHeader("device-2")}};
    // apply() signs for device-1, so the request for the second account is built by hand.
    nlohmann::json body{{"amount", 0.5}, {"businessCode", "ad_rebate"}, {"id", 3}, {"withdrawType", "CreditCard"}};
    HttpReply r = toReply(client->Post(kApply, headers, body.dump(), "application/json"));
    ASSERT_EQ(r.body["code"], 0) << r.text;
    HttpReply pageOf2 = toReply(client->Get(kPage, headers));
    // The deduction stops at 0 instead of reaching -50.
    EXPECT_EQ(pageOf2.body["data"]["coin"], 0);
}

TEST_F(PointsMallTest, GoodsAndGiftCardsBindAnEmailAddress) {
    httplib::Headers headers{{"Authorization", signedHeader("device-1")}};
    auto bind = [&](const std::string& wallet, const std::string& address) {
        nlohmann::json body{{"exts", {{"payeeAccount", address}, {"payeeName", ""}}}, {"withdrawType", wallet}};
        return toReply(client->Post(kBind, headers, body.dump(), "application/json")).body.value("code", -1);
    };
    // The domain has no dot, which is enough for a refusal; the same address with .com is accepted
    // below.
    EXPECT_EQ(bind("goods", "cat@mail"), 400);
    EXPECT_EQ(bind("giftcard", "not an address"), 400);
    EXPECT_EQ(bind("goods", "cat@mail.com"), 0);
    EXPECT_EQ(bind("giftcard", "cat@mail.com"), 0);
    // The goods offer needs a friend bound, which no account has yet.
    earn(1);
    // 60 points cover the cost of 20, so the missing invite is what refuses it.
    EXPECT_EQ(apply(0.2, 21, "goods").body["code"], PointsMallService::kRefused);
}

TEST_F(PointsMallTest, OffersAreCheckedWhenTheSettingsAreRead) {
    // Each entry is a whole campaigns section with one defect: a zero rate, an offer without an
    // id, a negative amount, a repeated id or an unknown key.
    const nlohmann::ordered_json bad[] = {
        {{"pointsMall", {{"rate", 0}}}},
        {{"pointsMall", {{"offers", {{{"type", 1}, {"amount", 1}}}}}}},
        {{"pointsMall", {{"offers", {{{"id", 1}, {"amount", -1}}}}}}},
        {{"pointsMall", {{"offers", {{{"id", 1}, {"amount", 1}}, {{"id", 1}, {"amount", 2}}}}}}},
        {{"pointsMall", {{"offers", {{{"id", 1}, {"amount", 1}, {"colour", "red"}}}}}}},
    };
    for (const auto& campaigns : bad) EXPECT_FALSE(PointsMallSettings::read(campaigns)) << campaigns.dump();
    // A change on the running backend is checked too, not only a section read as a whole.
    EXPECT_FALSE(backend->setConfig("campaigns.pointsMall.rate", -3));
}

}  // namespace
}  // namespace backend::test
