// SPDX-License-Identifier: MIT
#include "backend/games.h"

#include "backend/coins.h"

#include "backend_fixture.h"

namespace backend::test {
namespace {

// Exercises the start, finished and doubles calls that games share. A start reports the day's play
// count, a finished call adds a play and may credit an award, and a doubles call pays that award a
// second time. The fixture tests go through the running backend with one game set up to pay, while
// the last test wires the services to a router by hand to replace a single handler.
constexpr char kStart[] = "/overseas_game_service/api/game/start";
constexpr char kFinished[] = "/overseas_game_service/api/game/finished";
constexpr char kDoubles[] = "/overseas_game_service/api/game/doubles";
constexpr std::int64_t kDayMs = 86400000;

class GamesTest : public BackendTest {
protected:
    // Adds an award to Openbox__float before the backend starts; Slot keeps what testSettings()
    // and the defaults give it. The amount is written as the text "2.5" so that its conversion to
    // a number is covered too. levelMax 2 allows two plays a day, and doubles 1 marks the award as
    // open to doubling.
    void SetUp() override {
        auto settings = testSettings();
        settings["games"]["Openbox__float"] = {
            {"ads",
             {{"levelMax", 2},
              {"levelMaxPerRound", 1},
              {"video", 1},
              {"interstitial", 1},
              {"countdown", 0},
              {"lockInterval", 30}}},
            {"award", {{"id", "7"}, {"sysCode", "item_2"}, {"sysName", "Cash"}, {"amount", "2.5"}, {"doubles", 1}}}};
        startBackend(settings);
        login("device-1");
    }

    // Calls one of the three game paths for a code. The device picks the account, and it must have
    // logged in for the call to succeed.
    HttpReply call(const char* path, const std::string& code, const std::string& device = "device-1") {
        return post(path, {{"gameCode", code}}, device);
    }
};

TEST_F(GamesTest, TheDefaultAnswersTheAdGateAndCountsTheDaysPlays) {
    HttpReply start = call(kStart, "Slot");
    ASSERT_EQ(start.body["code"], 0) << start.text;
    // Starting a game awards nothing and does not count as a play; only the finished call moves
    // currentLevel.
    EXPECT_TRUE(start.body["data"]["award"].is_null());
    EXPECT_EQ(start.body["data"]["ads"]["levelMaxPerRound"], 3);
    EXPECT_EQ(start.body["data"]["ads"]["currentLevel"], 0);

    HttpReply played = call(kFinished, "Slot");
    ASSERT_EQ(played.body["code"], 0) << played.text;
    EXPECT_EQ(played.body["data"]["ads"]["currentLevel"], 1);
    // Slot has no award here, so no coins change and the reply carries a null userCoin.
    EXPECT_TRUE(played.body["data"]["userCoin"].is_null());
    EXPECT_EQ(call(kStart, "Slot").body["data"]["ads"]["currentLevel"], 1);
    // levelMax 1: a second play of the day is refused; the next server day counts afresh.
    EXPECT_EQ(call(kFinished, "Slot").body["code"], codes::kRefused);
    nowMs += kDayMs;
    EXPECT_EQ(call(kStart, "Slot").body["data"]["ads"]["currentLevel"], 0);
}

// Follows one award through its life. The win credits 2.5, the doubling adds another 2.5, and the
// second doubling is refused with the balance still at 5.
TEST_F(GamesTest, AnAwardIsCreditedAndDoubledOnceOnly) {
    HttpReply won = call(kFinished, "Openbox__float");
    ASSERT_EQ(won.body["code"], 0) << won.text;
    // The text "2.5" of the settings comes back as a number.
    EXPECT_EQ(won.body["data"]["award"]["amount"], 2.5);
    EXPECT_EQ(won.body["data"]["award"]["doubles"], 1);
    EXPECT_EQ(won.body["data"]["award"]["sysName"], "Cash");
    EXPECT_EQ(won.body["data"]["userCoin"]["coin"], 2.5);
    EXPECT_EQ(won.body["data"]["userCoin"]["sysCode"], "item_2");

    HttpReply doubled = call(kDoubles, "Openbox__float");
    ASSERT_EQ(doubled.body["code"], 0) << doubled.text;
    // The amount remains that of the original award, not the doubled sum. The second payment shows
    // in the coin value, 2.5 + 2.5 = 5, and doubles falls to 0 because the chance is used.
    EXPECT_EQ(doubled.body["data"]["award"]["amount"], 2.5);
    EXPECT_EQ(doubled.body["data"]["award"]["doubles"], 0);
    EXPECT_EQ(doubled.body["data"]["userCoin"]["coin"], 5);

    HttpReply again = call(kDoubles, "Openbox__float");
    EXPECT_EQ(again.body["code"], codes::kRefused);
    EXPECT_EQ(again.body["msg"], GameService::kAlreadyDoubled);
    // The coin service gives the balance as text, hence "5" in quotes. It confirms that the
    // refused call credited nothing.
    EXPECT_EQ(post("/overseas_coin_service/api/user/coin/getUserCoinInfo", {{"sysCode", "item_2"}})
                  .body["data"]["userCoin"]["balance"],
              "5");
}

TEST_F(GamesTest, OnlyTheLastAwardOfTheCodeAndAccountMayBeDoubled) {
    // Nothing won yet, or only under another code or account.
    EXPECT_EQ(call(kDoubles, "Openbox__float").body["msg"], GameService::kAlreadyDoubled);
    login("device-2");
    ASSERT_EQ(call(kFinished, "Openbox__float", "device-2").body["code"], 0);
    // The win belongs to device-2, so device-1 still has nothing to double, and neither does
    // device-2 under the code Slot.
    EXPECT_EQ(call(kDoubles, "Openbox__float").body["msg"], GameService::kAlreadyDoubled);
    EXPECT_EQ(call(kDoubles, "Slot", "device-2").body["msg"], GameService::kAlreadyDoubled);
    // The refused attempts above must not have used up the award, so the rightful account can
    // still double it.
    EXPECT_EQ(call(kDoubles, "Openbox__float", "device-2").body["code"], 0);
}

TEST_F(GamesTest, UnknownCodesAndBadBodiesAreRefused) {
    // The three paths must refuse alike: an unknown code, a body without a code, and a known code
    // from a device without an account each have their own result code.
    for (const char* path : {kStart, kFinished, kDoubles}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(call(path, "Bogus").body["code"], codes::kNotFound);
        EXPECT_EQ(post(path, nlohmann::json::object()).body["code"], codes::kBadRequest);
        EXPECT_EQ(call(path, "Slot", "device-9").body["code"], codes::kNoAccount);
    }
}

TEST(GameHandlersTest, ACodeWithHandlersOfItsOwnUsesThemAndKeepsTheDefaultForTheRest) {
    auto store = Store::open("");
    {
        // The schemas are created in a session that ends with this block, before the services are
        // built on the store.
        Store::Session session = store->session();
        AccountService::createSchema(session);
        CoinService::createSchema(session);
        GameService::createSchema(session);
    }
    AccountService accounts(*store);
    GameService games(*store);
    // Only the first handler, the one for start, is filled in. The two empty ones leave finished
    // and doubles to the default.
    games.setHandlers("Slot", {[](GameCall& c) -> Result<nlohmann::ordered_json> {
                                   return nlohmann::ordered_json{{"own", c.gameCode}};
                               },
                               {}});
    Router router;
    accounts.registerRoutes(router);
    games.registerRoutes(router);
    auto settings = Settings::fromJson(testSettings());
    ASSERT_TRUE(settings);
    // Stands in for the HTTP layer: wraps the data as a request body, names the caller directly
    // instead of signing a header, and returns the reply body. The path must be registered,
    // because the result of find is used at once.
    auto request = [&](const char* path, nlohmann::json data) {
        ApiRequest r;
        r.body = {{"data", std::move(data)}};
        r.caller = {kPrdId, "device-1"};
        r.nowMs = kStartMs;
        r.settings = settings.value();
        return router.find("POST", path)->handler(r).body;
    };
    // The login creates the account that the default handlers look up, so it has to come before
    // the game calls.
    ASSERT_EQ(request("/overseas_account_service/api/account/login", nlohmann::json::object())["code"], 0);
    EXPECT_EQ(request(kStart, {{"gameCode", "Slot"}})["data"], (nlohmann::ordered_json{{"own", "Slot"}}));
    // No finished handler of its own: the default counts the play.
    EXPECT_EQ(request(kFinished, {{"gameCode", "Slot"}})["data"]["ads"]["currentLevel"], 1);
    // LuckyScratch was given no handlers, so replacing those of Slot must not affect it.
    EXPECT_EQ(request(kStart, {{"gameCode", "LuckyScratch"}})["data"]["ads"]["currentLevel"], 0);
}

}  // namespace
}  // namespace backend::test
