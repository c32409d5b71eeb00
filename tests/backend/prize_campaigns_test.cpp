// SPDX-License-Identifier: MIT
#include "backend/prize_campaigns.h"

#include "backend_fixture.h"

namespace backend::test {
namespace {

// Covers three prize campaigns: the new user envelope, the lucky wheel and the Christmas gift box.
// The HTTP tests start the backend again with just the campaign section they need, take the prize
// and, where cash is involved, apply for it through the common withdraw call. Coins go to the
// account's balance, while cash is held until an application names its exact amount. The weighted
// draw and the parsing of settings are tested directly, without a server.
constexpr char kEnvelope[] = "/overseas_game_service/api/new_user_envelope";
constexpr char kTakeCoin[] = "/overseas_game_service/api/new_user_envelope/take_coin";
constexpr char kWheelInfo[] = "/overseas_game_service/api/ad_rebate/wheel_info";
constexpr char kSettle[] = "/overseas_game_service/api/ad_rebate/finished";
constexpr char kConfig[] = "/overseas_game_service/api/game/config";
constexpr char kApply[] = "/overseas_game_service/api/game/withdraw/apply";
constexpr char kBindEmail[] = "/overseas_account_service/api/account/bindEmail";

using Json = nlohmann::ordered_json;

// The type follows from the cash: 2 for a slice that holds some, 1 for coins only.
Json slice(int id, int weight, double coin, double cash) {
    return {{"id", id},         {"title", "s"}, {"rate", 1.5}, {"type", cash > 0 ? 2 : 1},
            {"weight", weight}, {"coin", coin}, {"cash", cash}};
}

class PrizeCampaignTest : public BackendTest {
protected:
    // Starts without campaign settings; the tests call start() again with their own section.
    void SetUp() override { start(Json::object()); }

    void start(const Json& campaigns) {
        auto settings = testSettings();
        settings["campaigns"] = campaigns;
        startBackend(settings);
        login("device-1");
        ASSERT_EQ(post(kBindEmail, {{"email", "player@mail.com"}}).body["code"], 0);
    }

    HttpReply get(const std::string& path) {
        httplib::Headers headers{{"Authorization", signedHeader("device-1")}};
        return toReply(client->Get(path, headers));
    }
    int apply(const Json& amount, const std::string& code) {
        httplib::Headers headers{{"Authorization", signedHeader("device-1")}};
        Json body{{"amount", amount}, {"businessCode", code}, {"id", 1}, {"withdrawType", "Paypal"}};
        return toReply(client->Post(kApply, headers, body.dump(), "application/json")).body.value("code", -1);
    }
    // Expects code 0 on the way, so it suits only replies meant to succeed. Refusals are compared
    // on the raw code instead.
    nlohmann::json data(const HttpReply& r) {
        EXPECT_EQ(r.body.value("code", -1), 0) << r.text;
        return r.body.is_object() ? r.body["data"] : nlohmann::json();
    }
};

TEST_F(PrizeCampaignTest, ACashEnvelopeIsFixedAtItsFirstRequestAndPaidOnceForItsAmount) {
    // The test account is Indonesian: its envelope is the rupiah amount of the table.
    start({{"newUserEnvelope", {{"cash", "1.5"}, {"cashByCurrency", {{"IDR", 12000.5}}}}}});
    const auto envelope = data(post(kEnvelope, nullptr));
    EXPECT_EQ(envelope["cash"], "12000.5");
    EXPECT_EQ(envelope["currency"], "IDR");
    EXPECT_EQ(envelope["rewardType"], 1);
    EXPECT_EQ(envelope["video"], 1);
    // A later change of the settings leaves the account's envelope as it was given.
    ASSERT_TRUE(backend->setConfig("campaigns.newUserEnvelope.cashByCurrency.IDR", 9));
    // Reading the settings afresh would give 9 here; the amount was fixed by the first request.
    EXPECT_EQ(data(post(kEnvelope, nullptr))["cash"], "12000.5");
    // Taking coins from a cash envelope is answered normally but adds nothing.
    EXPECT_EQ(data(post(kTakeCoin, nullptr))["addCoin"], 0);

    // Both amounts are refused: 12001 is not what the envelope holds, and 1.5 is the general cash
    // value, which the IDR entry overrides for this account.
    EXPECT_EQ(apply(12001, "new_user_envelope"), WithdrawService::kLimit);
    EXPECT_EQ(apply(1.5, "new_user_envelope"), WithdrawService::kLimit);
    EXPECT_EQ(apply(12000.5, "new_user_envelope"), 0);
    EXPECT_EQ(apply(12000.5, "new_user_envelope"), WithdrawService::kStepTaken);
    auto rows = backend->withdrawApplications("device-1", {"new_user_envelope"});
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 1u);
}

TEST_F(PrizeCampaignTest, ACoinEnvelopeCreditsItsCoinsOnceAndOwesNoCash) {
    start({{"newUserEnvelope", {{"rewardType", 2}, {"coin", 500}}}});
    // For a coin envelope the cash field carries the number of coins, as a string.
    EXPECT_EQ(data(post(kEnvelope, nullptr))["cash"], "500");
    EXPECT_EQ(data(post(kTakeCoin, nullptr)), (nlohmann::json{{"addCoin", 500}, {"coin", 500}}));
    // A repeated call succeeds with 0 added, so the total stays at 500 instead of growing to 1000.
    EXPECT_EQ(data(post(kTakeCoin, nullptr)), (nlohmann::json{{"addCoin", 0}, {"coin", 500}}));
    // No cash is owed, and the answer is the same code as for a prize already paid.
    EXPECT_EQ(apply(500, "new_user_envelope"), WithdrawService::kStepTaken);
}

TEST(PrizeDraw, TheDrawFollowsTheRunningSumOfTheWeightsAndNeverPicksAWeightOfZero) {
    std::vector<PrizeSettings::Slice> slices(4);
    slices[0].weight = 0;
    slices[1].weight = 5;
    slices[2].weight = 5;
    slices[3].weight = 0;
    struct Case {
        std::int64_t r;
        int index;
    };
    // The running sums are 0, 5, 10 and 10, and the first sum greater than r wins: r 4 falls to
    // slice 1 and r 5 to slice 2. The comparison must be strict, or r 0 would pick slice 0 despite
    // its weight of zero. At r 10 no sum is greater, which gives -1.
    for (Case c : {Case{0, 1}, Case{4, 1}, Case{5, 2}, Case{9, 2}, Case{10, -1}})
        EXPECT_EQ(PrizeCampaignService::pick(slices, c.r), c.index) << "r " << c.r;
    EXPECT_EQ(PrizeCampaignService::pick({}, 0), -1);
}

TEST_F(PrizeCampaignTest, AWheelSpinPaysItsCoinsHoldsItsCashAndTheCashIsPaidOnce) {
    // Slice 1 has weight 0 and the weights add up to 1, so the draw can only land on slice 7 and
    // the result does not depend on chance.
    start({{"newLuckyWheel", {{"slices", Json::array({slice(1, 0, 100, 0), slice(7, 1, 40, 0.5)})}}}});
    const auto info = data(get(kWheelInfo));
    // The slice with weight 0 cannot be won but is still listed.
    ASSERT_EQ(info["wheelRewards"].size(), 2u);
    EXPECT_EQ(info["wheelRewards"][1]["id"], 7);

    const auto spin = data(post(kSettle, {{"gameCode", "new_lucky_wheel"}}));
    EXPECT_EQ(spin["wheelId"], 7);
    EXPECT_EQ(spin["addCoin"], 40);
    EXPECT_EQ(spin["coin"], 40);
    EXPECT_EQ(spin["withdrawAmount"], 0.5);

    EXPECT_EQ(apply(1, "new_lucky_wheel"), WithdrawService::kLimit);
    EXPECT_EQ(apply(0.5, "new_lucky_wheel"), 0);
    EXPECT_EQ(apply(0.5, "new_lucky_wheel"), WithdrawService::kStepTaken);
    // Logging in again serves to read the numeric user id, by which the campaign rows are looked
    // up.
    auto rows = backend->campaignRows(login("device-1")["loginInfo"]["accountDto"]["userId"].get<std::int64_t>());
    ASSERT_TRUE(rows);
    // The win is kept after the payout and marked as paid; its cash is stored as a string.
    EXPECT_EQ((*rows)["rows"]["new_lucky_wheel"]["wins"],
              (Json::array({{{"sliceId", 7}, {"cash", "0.5"}, {"paid", true}}})));
}

TEST_F(PrizeCampaignTest, AWheelWithoutWeightsOrBeyondItsDailySpinsRefusesAndPaysNothing) {
    start({{"newLuckyWheel", {{"dailyLimit", 1}, {"slices", Json::array({slice(1, 0, 100, 0)})}}}});
    // The only slice has weight 0, so there is nothing to draw.
    EXPECT_EQ(post(kSettle, {{"gameCode", "new_lucky_wheel"}}).body["code"], codes::kRefused);

    ASSERT_TRUE(backend->setConfig("campaigns.newLuckyWheel.slices", Json::array({slice(1, 1, 100, 0)})));
    // The daily limit is 1 and this spin still passes, so the refused one above did not use up the
    // day.
    EXPECT_EQ(data(post(kSettle, {{"gameCode", "new_lucky_wheel"}}))["addCoin"], 100);
    EXPECT_EQ(post(kSettle, {{"gameCode", "new_lucky_wheel"}}).body["code"], codes::kRefused);
    nowMs += 86400000;
    // 100 + 100 = 200: the new day allows another spin, and the coins of the day before remain.
    EXPECT_EQ(data(post(kSettle, {{"gameCode", "new_lucky_wheel"}}))["coin"], 200);
}

TEST_F(PrizeCampaignTest, TheChristmasGiftBoxPaysUpToItsDailyLimitAndItsConfigurationIsServed) {
    start({{"christmas", {{"addCoin", 20}, {"dailyLimit", 1}}}});
    const auto config = data(post(kConfig, {{"gameCode", "christmas"}}));
    // The config field is a string that itself holds JSON, so it needs a second parse.
    const auto parsed = nlohmann::json::parse(config["config"].get<std::string>());
    EXPECT_EQ(parsed["config"]["level"], 3);
    EXPECT_EQ(parsed["config"]["Trees"].size(), 3u);

    EXPECT_EQ(data(post(kSettle, {{"gameCode", "christmas"}}))["addCoin"], 20);
    const auto over = data(post(kSettle, {{"gameCode", "christmas"}}));
    // Past its limit the gift box still answers with code 0 and merely adds nothing, whereas the
    // wheel refuses.
    EXPECT_EQ(over["addCoin"], 0);
    EXPECT_EQ(over["coin"], 20);
}

TEST(PrizeSettings, BadSectionsAreRefusedNamingTheSetting) {
    auto defaults = Settings::fromJson(testSettings());
    ASSERT_TRUE(defaults);
    struct Case {
        const char* key;
        Json value;
        const char* named;
    };
    for (const Case& c :
         {Case{"campaigns.newLuckyWheel.slices", Json::array({{{"weight", -1}}}), "campaigns.newLuckyWheel.slices.0"},
          Case{"campaigns.newUserEnvelope.cash", "lots", "campaigns.newUserEnvelope.cash"},
          Case{"campaigns.christmas.extra", 1, "campaigns.christmas.extra"}}) {
        // withValue has to accept even the bad value, so that the refusal is known to come from
        // fromJson.
        auto doc = Settings::withValue((*defaults)->document, c.key, c.value);
        ASSERT_TRUE(doc) << c.key;
        auto parsed = Settings::fromJson(*doc);
        ASSERT_FALSE(parsed) << c.key;
        // The message must contain the setting's full path, including the index for a list entry,
        // as in slices.0.
        EXPECT_NE(parsed.error().message.find(c.named), std::string::npos) << parsed.error().message;
    }
}

}  // namespace
}  // namespace backend::test
