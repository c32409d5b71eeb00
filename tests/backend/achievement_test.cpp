// SPDX-License-Identifier: MIT
#include "backend/achievement.h"

#include "backend_fixture.h"

namespace backend::test {
namespace {

// Exercises the achievement game over HTTP: claims pay out a fixed row of boxes in turn, credit
// the coin balance and stop at levelMax. The fixture starts a backend with three small boxes and
// logs in one device, and the tests then post to the start, finished and doubles paths. Progress
// is kept per account and shared with the plain game paths. The last test needs no server: it
// parses faulty settings and checks that the error names the faulty member.
constexpr char kStart[] = "/overseas_game_service/api/game/achievement/start";
constexpr char kFinished[] = "/overseas_game_service/api/game/achievement/finished";
constexpr char kDoubles[] = "/overseas_game_service/api/game/doubles";

// Amounts are given as text here, while the claim replies carry them as numbers. A doubles of 1
// allows the claim to be doubled, and the reply to the doubling shows 0.
nlohmann::ordered_json box(const char* id, const char* amount) {
    return {{"id", id}, {"sysCode", "item_2"}, {"amount", amount}, {"doubles", 1}};
}

// Three scores go with three awards, and the two lists must keep the same length or the settings
// are refused. Only levelMax varies between callers.
nlohmann::ordered_json achievementSettings(int levelMax) {
    auto settings = testSettings();
    settings["games"]["Achievement"] = {{"ads",
                                         {{"levelMax", levelMax},
                                          {"levelMaxPerRound", 1},
                                          {"video", 1},
                                          {"interstitial", 0},
                                          {"countdown", 0},
                                          {"lockInterval", 0}}},
                                        {"scores", {10, 20, 30}},
                                        {"awards", {box("a", "1"), box("b", "2"), box("c", "3.5")}}};
    return settings;
}

class AchievementTest : public BackendTest {
protected:
    void SetUp() override {
        // Four claims over three boxes make the last one wrap round to the first box.
        startBackend(achievementSettings(4));
        login("device-1");
    }
};

TEST_F(AchievementTest, ClaimsGoRoundTheBoxesCreditEachAndStopAtLevelMax) {
    HttpReply start = post(kStart, nullptr);
    ASSERT_EQ(start.body["code"], 0) << start.text;
    EXPECT_EQ(start.body["data"]["config"]["scores"], (nlohmann::json{10, 20, 30}));
    EXPECT_EQ(start.body["data"]["ads"]["currentLevel"], 0);
    EXPECT_EQ(start.body["data"]["ads"]["levelMax"], 4);

    // coin is the balance after the claim, not the amount paid: 1, then 1 + 2 = 3, 3 + 3.5 = 6.5,
    // and 6.5 + 1 = 7.5.
    struct Claim {
        const char* id;
        double amount;
        double coin;
    };
    int claimed = 0;
    for (const Claim& c : {Claim{"a", 1, 1}, Claim{"b", 2, 3}, Claim{"c", 3.5, 6.5}, Claim{"a", 1, 7.5}}) {
        // Adds the claim's index to a failure message, since all rounds of the loop report the
        // same lines.
        SCOPED_TRACE(claimed);
        HttpReply r = post(kFinished, nullptr);
        ASSERT_EQ(r.body["code"], 0) << r.text;
        EXPECT_EQ(r.body["data"]["award"]["id"], c.id);
        EXPECT_EQ(r.body["data"]["award"]["amount"], c.amount);
        EXPECT_EQ(r.body["data"]["userCoin"]["coin"], c.coin);
        // The macro evaluates its argument once, so the count goes up by one per claim and the
        // level is expected to run from 1 to 4.
        EXPECT_EQ(r.body["data"]["ads"]["currentLevel"], ++claimed);
        EXPECT_EQ(r.body["data"]["config"]["scores"].size(), 3u);
    }
    // Beyond levelMax: refused, nothing credited, the count kept (also on another server day).
    nowMs += 86400000;
    // The clock has moved on by a day and the claim is still refused, so levelMax limits the
    // account for good and not per day.
    HttpReply refused = post(kFinished, nullptr);
    EXPECT_EQ(refused.body["code"], codes::kRefused);
    // Start still answers at the limit, with the level unchanged by the refused claim.
    EXPECT_EQ(post(kStart, nullptr).body["data"]["ads"]["currentLevel"], 4);
    // The coin service gives the balance as text; 7.5 is the sum after the fourth claim, so the
    // refused one added nothing.
    EXPECT_EQ(post("/overseas_coin_service/api/user/coin/getUserCoinInfo", {{"sysCode", "item_2"}})
                  .body["data"]["userCoin"]["balance"],
              "7.5");
    // The plain game rounds of the code are the same handlers.
    EXPECT_EQ(post("/overseas_game_service/api/game/start", {{"gameCode", "Achievement"}})
                  .body["data"]["ads"]["currentLevel"],
              4);
}

TEST_F(AchievementTest, TheLastClaimIsDoubledOnceAndEachAccountCountsItsOwnBoxes) {
    ASSERT_EQ(post(kFinished, nullptr).body["code"], 0);
    // The first claim paid 1 from box a. Doubling pays that amount once more, so award.amount is
    // the extra 1 and the balance becomes 2.
    HttpReply doubled = post(kDoubles, {{"gameCode", "Achievement"}});
    ASSERT_EQ(doubled.body["code"], 0) << doubled.text;
    EXPECT_EQ(doubled.body["data"]["award"]["amount"], 1);
    EXPECT_EQ(doubled.body["data"]["award"]["doubles"], 0);
    EXPECT_EQ(doubled.body["data"]["userCoin"]["coin"], 2);
    // A second doubling of the same claim is turned down, recognised here by its message.
    EXPECT_EQ(post(kDoubles, {{"gameCode", "Achievement"}}).body["msg"], GameService::kAlreadyDoubled);

    login("device-2");
    // device-1 has claimed once by now, yet a new account starts at level 0.
    EXPECT_EQ(post(kStart, nullptr, "device-2").body["data"]["ads"]["currentLevel"], 0);
    // device-9 has never logged in, so there is no account to credit.
    EXPECT_EQ(post(kFinished, nullptr, "device-9").body["code"], codes::kNoAccount);
}

TEST(AchievementSettingsTest, TheBoxesAreCheckedWhenTheSettingsLoad) {
    // Replaces one member of otherwise valid settings and parses the result, so a refusal can only
    // come from that member.
    auto with = [](const char* member, nlohmann::ordered_json value) {
        // Merged over the defaults: null removes the member.
        auto settings = achievementSettings(4);
        settings["games"]["Achievement"][member] = std::move(value);
        return Settings::fromJson(settings);
    };
    // Proves that the helper's base settings parse; without this the refusals below could have
    // another cause.
    ASSERT_TRUE(with("scores", {1, 2, 3}));
    struct Case {
        const char* member;
        nlohmann::ordered_json value;
        const char* names;
    };
    // Indexes in the names count from zero: the -2 is scores.1 and the third box is awards.2. A
    // single award fails because it does not match the three scores.
    for (const Case& c : {Case{"scores", nullptr, "games.Achievement.scores"},
                          Case{"scores", nlohmann::ordered_json::array(), "games.Achievement.scores"},
                          Case{"scores", {1, -2, 3}, "games.Achievement.scores.1"},
                          Case{"awards", {box("a", "1")}, "games.Achievement.awards"},
                          Case{"awards",
                               {box("a", "1"), box("b", "2"), {{"sysCode", "nope"}, {"amount", 1}}},
                               "games.Achievement.awards.2.sysCode"}}) {
        SCOPED_TRACE(c.names);
        auto parsed = with(c.member, c.value);
        // Stops here if parsing succeeded, because the next line reads the error.
        ASSERT_FALSE(parsed);
        EXPECT_NE(parsed.error().message.find(c.names), std::string::npos) << parsed.error().message;
    }
    // The box members belong to the achievement's code only.
    auto slot = testSettings();
    // The ads block gives only levelMax, and the error must still name scores: the other ads
    // members come from the defaults.
    slot["games"]["Slot"] = {{"ads", {{"levelMax", 1}}}, {"scores", {1}}};
    auto parsed = Settings::fromJson(slot);
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.error().message.find("games.Slot.scores"), std::string::npos);
}

}  // namespace
}  // namespace backend::test
