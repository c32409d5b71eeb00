// SPDX-License-Identifier: MIT
#include "backend/coin_wall.h"

#include "backend/withdraw.h"
#include "backend_fixture.h"

namespace backend::test {
namespace {

// Covers a wall of partner offers whose tasks pay a reward once a level is reached. progress
// reports a level straight to the Backend object, take claims the reward over HTTP, and wall reads
// the page back. The reward type passed to start decides which claim pays: with 0 kTake adds
// points, with 1 kTakeCash fills the wall cash, which apply then withdraws. A take is refused
// until the task's levels are reached, so tests report progress first.
constexpr char kWall[] = "/overseas_game_service/api/coin_wall";
constexpr char kTake[] = "/overseas_game_service/api/coin_wall/take";
constexpr char kTakeCash[] = "/overseas_game_service/api/coin_wall/take_withdraw_coin";
constexpr char kApply[] = "/overseas_game_service/api/game/withdraw/apply";
constexpr char kBindEmail[] = "/overseas_account_service/api/account/bindEmail";

// Offer "a" has a one-level task worth 100 and a five-level task worth 0.75, so sums show which of
// them was paid. Offer "b" has no tasks, which is allowed.
nlohmann::ordered_json wallSettings(int rewardType) {
    return {
        {"rewardType", rewardType},
        {"weight", 10},
        {"prdIdAdNumMap", {{"a", 2}}},
        {"minAmount", 1},
        {"offers",
         {{{"prdId", "a"},
           {"index", 5},
           {"pkgName", "com.partner.a"},
           {"tasks",
            {{{"id", 1}, {"gameCode", "install"}, {"levels", 1}, {"amount", 100}},
             {{"id", 2}, {"gameCode", "level"}, {"title", "Reach level 5"}, {"levels", 5}, {"amount", 0.75}}}}},
          {{"prdId", "b"}, {"index", 1}, {"tasks", nlohmann::ordered_json::array()}}}},
        {"otherItems", {{{"index", 0}, {"type", "Velinth"}, {"image", "v.png"}, {"url", "https://v.example/?a=1"}}}}};
}

class CoinWallTest : public BackendTest {
protected:
    void SetUp() override { start(0); }

    void start(int rewardType) {
        auto settings = testSettings();
        settings["campaigns"]["coinWall"] = wallSettings(rewardType);
        startBackend(settings);
        // Progress is reported by user id, not by device, so the id is read again after each
        // restart.
        userId = login("device-1")["loginInfo"]["accountDto"]["userId"].get<std::int64_t>();
    }

    nlohmann::json wall() {
        HttpReply r = post(kWall, {{"gaid", "ad-1"}});
        EXPECT_EQ(r.body["code"], 0) << r.text;
        return r.body["data"];
    }
    HttpReply take(const char* path, const std::string& prd, int task) {
        return post(path, {{"prdId", prd}, {"taskId", task}});
    }
    void progress(const std::string& prd, int task, int level) {
        auto r = backend->coinWallProgress(userId, prd, task, level);
        ASSERT_TRUE(r) << r.error().message;
    }
    // The wall cash has a single step, id 1; another id answers kStepTaken. The reply's code is
    // returned, or -1 if there is none.
    int apply(const nlohmann::json& amount, int id = 1) {
        return post(kApply, {{"amount", amount}, {"businessCode", "coin_wall"}, {"id", id}, {"withdrawType", ""}})
            .body.value("code", -1);
    }

    std::int64_t userId = 0;
};

TEST_F(CoinWallTest, TheWallCarriesTheSettingsWithTheAccountsProgress) {
    nlohmann::json data = wall();
    EXPECT_EQ(data["weight"], 10);
    EXPECT_EQ(data["prdIdAdNumMap"], (nlohmann::json{{"a", 2}}));
    EXPECT_EQ(data["rewardType"], 0);
    EXPECT_EQ(data["minAmount"], 1);
    EXPECT_EQ(data["amount"], 0);
    ASSERT_EQ(data["withdrawItems"].size(), 2u);
    // Offers keep the order of the settings: "a" comes first although its index, 5, is higher than
    // the 1 of "b".
    const auto& a = data["withdrawItems"][0];
    EXPECT_EQ(a["prdId"], "a");
    EXPECT_EQ(a["invitedType"], 0);
    EXPECT_EQ(a["tasks"][1]["amount"], 0.75);
    EXPECT_EQ(a["tasks"][1]["currentLevel"], 0);
    EXPECT_EQ(data["otherCoinWallItems"][0]["type"], "Velinth");

    // Completes the install task but leaves the second at level 3 of 5. invitedType goes from 0 to
    // 1 here; it reads 2 in the next test, after the rewards are taken.
    progress("a", 1, 1);
    progress("a", 2, 3);
    data = wall();
    EXPECT_EQ(data["withdrawItems"][0]["invitedType"], 1) << "installed, its reward still to take";
    EXPECT_EQ(data["withdrawItems"][0]["tasks"][1]["currentLevel"], 3);

    // Unknown offer, unknown task, negative level and unknown account each come back as a failed
    // result, not as an exception.
    EXPECT_FALSE(backend->coinWallProgress(userId, "zz", 1, 1));
    EXPECT_FALSE(backend->coinWallProgress(userId, "a", 9, 1));
    EXPECT_FALSE(backend->coinWallProgress(userId, "a", 1, -1));
    EXPECT_FALSE(backend->coinWallProgress(userId + 99, "a", 1, 1));
}

TEST_F(CoinWallTest, ATakePaysACompleteTaskOnce) {
    EXPECT_EQ(take(kTake, "a", 1).body["code"], codes::kRefused) << "not complete";
    progress("a", 1, 1);
    HttpReply first = take(kTake, "a", 1);
    ASSERT_EQ(first.body["code"], 0) << first.text;
    // addCoin is what this take paid and coin is the balance after it. They are equal because the
    // account started at 0.
    EXPECT_EQ(first.body["data"], (nlohmann::json{{"addCoin", 100}, {"coin", 100}}));
    EXPECT_EQ(take(kTake, "a", 1).body["code"], codes::kRefused) << "a repeat pays nothing";
    progress("a", 2, 5);
    // 100 from the first task plus 0.75 makes 100.75, so points can have a fraction.
    EXPECT_EQ(take(kTake, "a", 2).body["data"]["coin"], 100.75);
    EXPECT_EQ(take(kTakeCash, "a", 2).body["code"], codes::kRefused) << "the points wall pays no cash";
    EXPECT_EQ(take(kTake, "zz", 1).body["code"], codes::kRefused);
    // A taskId sent as text is a malformed request, while the unknown offer above is well formed
    // and merely refused.
    EXPECT_EQ(post(kTake, {{"prdId", "a"}, {"taskId", "1"}}).body["code"], codes::kBadRequest);

    nlohmann::json data = wall();
    EXPECT_EQ(data["withdrawItems"][0]["invitedType"], 2);
    EXPECT_EQ(data["withdrawItems"][0]["tasks"][0]["taked"], 1);
    EXPECT_EQ(data["withdrawItems"][0]["tasks"][1]["taked"], 1);
    // Progress reported after the take leaves it taken.
    progress("a", 1, 1);
    EXPECT_EQ(wall()["withdrawItems"][0]["tasks"][0]["taked"], 1);
}

TEST_F(CoinWallTest, CashModeFillsTheWallCashOnceAndACashOutDebitsIt) {
    // Restarts with cash rewards. This is a new account with no progress, and start has renewed
    // userId.
    start(1);
    ASSERT_EQ(post(kBindEmail, {{"email", "cat@mail.example"}}).body["code"], 0);
    progress("a", 1, 1);
    progress("a", 2, 5);
    EXPECT_EQ(take(kTake, "a", 1).body["code"], codes::kRefused) << "the cash wall pays no points";
    EXPECT_EQ(take(kTakeCash, "a", 2).body["data"], (nlohmann::json{{"takeAmount", 0.75}, {"amount", 0.75}}));
    EXPECT_EQ(take(kTakeCash, "a", 2).body["code"], codes::kRefused);
    // The wall holds 0.75, so the balance would cover it; the minimum of 1 is what refuses it.
    EXPECT_EQ(apply(0.75), WithdrawService::kLimit) << "below minAmount";
    // The second take adds up: 0.75 + 100 = 100.75. Task order does not matter, as task 2 was
    // taken first.
    EXPECT_EQ(take(kTakeCash, "a", 1).body["data"]["amount"], 100.75);

    EXPECT_EQ(apply(101), WithdrawService::kLimit) << "above the wall cash";
    EXPECT_EQ(apply(100, 2), WithdrawService::kStepTaken) << "the wall cash is step 1";
    // The refused attempts above left the cash whole, so this takes 100 from 100.75. The page then
    // shows 0.75 left and 100 in totalAmount.
    EXPECT_EQ(apply(100), 0);
    nlohmann::json data = wall();
    EXPECT_EQ(data["amount"], 0.75);
    EXPECT_EQ(data["totalAmount"], 100);
    // 1 meets the minimum but exceeds the remaining 0.75, so here the balance is what refuses.
    EXPECT_EQ(apply(1), WithdrawService::kLimit) << "no balance goes negative";
    EXPECT_EQ(wall()["amount"], 0.75);

    auto rows = backend->campaignRows(userId);
    ASSERT_TRUE(rows);
    // The campaign row gives the amount as text, whereas the page gives a number.
    EXPECT_EQ((*rows)["rows"]["coin_wall"]["amount"], "0.75");
    EXPECT_EQ((*rows)["rows"]["coin_wall"]["tasks"].size(), 2u);
}

TEST(CoinWallSettingsTest, BadSettingsAreRefusedByName) {
    struct Case {
        nlohmann::ordered_json wall;
        const char* where;
    };
    // Where the expected text is a full path, the message has to name the member exactly. For
    // faults inside offers and otherItems a telling word is enough, such as "twice" for two tasks
    // with id 1.
    const Case cases[] = {
        {{{"rewardType", 2}}, "campaigns.coinWall.rewardType"},
        {{{"sysCode", "nope"}}, "campaigns.coinWall.sysCode"},
        {{{"offers", {{{"prdId", ""}, {"tasks", nlohmann::ordered_json::array()}}}}}, "prdId"},
        {{{"offers", {{{"prdId", "a"}, {"tasks", {{{"id", 1}}, {{"id", 1}}}}}}}}, "twice"},
        {{{"offers", {{{"prdId", "a"}, {"tasks", {{{"id", 1}, {"amount", -1}}}}}}}}, "amount"},
        {{{"otherItems", {{{"type", "Other"}}}}}, "type"},
        {{{"bogus", 1}}, "campaigns.coinWall.bogus"},
    };
    for (const auto& c : cases) {
        auto settings = testSettings();
        settings["campaigns"]["coinWall"] = c.wall;
        auto parsed = Settings::fromJson(settings);
        ASSERT_FALSE(parsed) << c.wall.dump();
        EXPECT_NE(parsed.error().message.find(c.where), std::string::npos) << parsed.error().message;
    }
}

}  // namespace
}  // namespace backend::test
