// SPDX-License-Identifier: MIT
#include "backend/lucky_draw.h"

#include "backend/partner.h"
#include "backend_fixture.h"

namespace backend::test {
namespace {

// Covers the lucky draw campaign and its partner task. The app reads the campaign through the game
// configuration, while the partner reports a click with an issued token on a server port of its
// own. That click is stored without an account and goes to the first account that queries
// afterwards, for that server day. The host can also record a completion for an account directly.
constexpr char kQueryPath[] = "/overseas_game_service/api/game/lazada/query";

class LuckyDrawTest : public BackendTest {
protected:
    // Asks, signed as the given device, whether the partner task is done today; data is 1 or 0.
    HttpReply query(const std::string& device) {
        return toReply(client->Get(kQueryPath, httplib::Headers{{"Authorization", signedHeader(device)}}));
    }
    // Plays the partner's ping. It goes through the partner client without an Authorization header
    // and is recognised by its token alone.
    HttpReply click(const std::string& token) {
        return toReply(partnerClient->Get(std::string(kPartnerClickPath) +
                                          "?campaign=11040000832475&rta_token=" + token + "&rta_event_id=e1"));
    }
    // A token as the partner's ad request issues it.
    std::string issuedToken() { return issuePartnerToken(backend->settings()->partner.appSecret); }
};

TEST_F(LuckyDrawTest, ConfigServesTheCampaignOfTheSettingsAsText) {
    login("device-1");
    HttpReply r = post("/overseas_game_service/api/game/config", {{"gameCode", "lucky_draw"}});
    ASSERT_EQ(r.body["code"], 0) << r.text;
    const auto& data = r.body["data"];
    EXPECT_EQ(data["gameCode"], "lucky_draw");
    // The flag is sent twice, beside the configuration text and inside it, and the two must agree.
    EXPECT_EQ(data["showLazada"], 1);
    const auto config = nlohmann::json::parse(data["config"].get<std::string>());
    EXPECT_EQ(config["title"], "Seven-day lucky draw");
    EXPECT_EQ(config["showLazada"], 1);
    EXPECT_EQ(config["lotteryProbabilities"].size(), 8u);

    // A new campaign is served at the next request.
    ASSERT_TRUE(backend->setConfig("campaigns.luckyDraw.title", "Next week").ok());
    HttpReply next = post("/overseas_game_service/api/game/config", {{"gameCode", "lucky_draw"}});
    EXPECT_EQ(nlohmann::json::parse(next.body["data"]["config"].get<std::string>())["title"], "Next week");
    // The campaign must be an object, so replacing it with plain text is refused.
    EXPECT_FALSE(backend->setConfig("campaigns.luckyDraw", "text").ok());
}

// The check takes nothing but the token and the secret, so no list of issued tokens is consulted.
// A different secret, a changed character, an empty token and one that is a character short must
// all fail.
TEST_F(LuckyDrawTest, IssuedTokensAreKnownByTheirDigest) {
    const std::string secret = "s3cret";
    const std::string token = issuePartnerToken(secret);
    EXPECT_TRUE(isIssuedPartnerToken(token, secret));
    EXPECT_FALSE(isIssuedPartnerToken(token, "other"));
    std::string forged = token;
    // Picks a character that surely differs from the last one: '0' becomes '1', anything else
    // becomes '0'.
    forged.back() = forged.back() == '0' ? '1' : '0';
    EXPECT_FALSE(isIssuedPartnerToken(forged, secret));
    EXPECT_FALSE(isIssuedPartnerToken("", secret));
    EXPECT_FALSE(isIssuedPartnerToken(token.substr(1), secret));
}

TEST_F(LuckyDrawTest, AClickOfAnIssuedTokenCompletesTheTaskOnceForTheFirstAccountToAsk) {
    login("device-1");
    login("device-2");
    EXPECT_EQ(query("device-1").body["data"], 0);

    HttpReply forged = click("00000000000000000000000000000000");
    EXPECT_EQ(forged.body["code"], "InvalidToken") << forged.text;
    // A missing token has an error code of its own. Neither this ping nor the one before may leave
    // a completion, as the next query shows.
    HttpReply missing = toReply(partnerClient->Get(std::string(kPartnerClickPath) + "?campaign=1"));
    EXPECT_EQ(missing.body["code"], "MissingParameter");
    EXPECT_EQ(query("device-1").body["data"], 0);

    const std::string token = issuedToken();
    // The partner side answers with its code as text, so success is "0" and not the number 0.
    EXPECT_EQ(click(token).body["code"], "0");
    EXPECT_EQ(click(token).body["code"], "0");  // a repeated ping of one token counts once
    // This query assigns the completion to device-1, so it has to run before the one for device-2.
    // Asking again still gives 1, and the 0 for device-2 shows that the repeated ping left no
    // second completion to hand out.
    EXPECT_EQ(query("device-1").body["data"], 1);
    EXPECT_EQ(query("device-1").body["data"], 1);
    EXPECT_EQ(query("device-2").body["data"], 0);

    // A completion counts on its server day only.
    nowMs += 86'400'000;
    EXPECT_EQ(query("device-1").body["data"], 0);
    // The completion no longer counts on the next day, but its row stays stored, and there is just
    // one for the two pings.
    auto rows = backend->campaignRows(login("device-1")["loginInfo"]["accountDto"]["userId"].get<std::int64_t>());
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ(rows.value()["rows"]["luckyDraw"]["partnerCompletions"].size(), 1u);
}

TEST_F(LuckyDrawTest, TheQueryNeedsAnAccountAndTheTrackerNoHeader) {
    // The query reports a device without an account in the body's code, whereas the tracker below
    // refuses a request that carries an Authorization header with HTTP status 403, even though its
    // token is valid.
    EXPECT_EQ(query("device-9").body["code"], 403);
    HttpReply withHeader = toReply(partnerClient->Get(std::string(kPartnerClickPath) + "?rta_token=" + issuedToken(),
                                                      httplib::Headers{{"Authorization", signedHeader("device-1")}}));
    EXPECT_EQ(withHeader.status, 403);
}

TEST_F(LuckyDrawTest, TheHostRecordsACompletionForAnAccount) {
    const auto userId = login("device-1")["loginInfo"]["accountDto"]["userId"].get<std::int64_t>();
    // Recorded for a known user id, the completion needs no token and no click. An id without an
    // account is refused.
    ASSERT_TRUE(backend->recordPartnerCompletion(userId).ok());
    EXPECT_EQ(query("device-1").body["data"], 1);
    EXPECT_FALSE(backend->recordPartnerCompletion(userId + 1000).ok());
}

}  // namespace
}  // namespace backend::test
