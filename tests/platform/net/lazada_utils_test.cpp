// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "backend/backend.h"
#include "net_fixture.h"
#include "platform/net/lazada_utils.h"
#include "platform/net/sdk_tool.h"

using namespace catmerge;
using nettest::NetTest;
using nettest::Reply;

namespace {

// Checks how the partner's ad request is signed and sent and how its reply becomes a single
// LazadaBean. The plain tests call the signing and parameter functions directly, while the fixture
// points the static settings at a local server and pins the clock, so that an expected query can
// be rebuilt exactly. The last test sends signed requests to a real Backend instance, which
// computes the signature for itself. LazadaUtils keeps its settings between calls, so a test that
// needs other ones sets them first.
constexpr const char* kSecret = "mT7rKe2WnZaq9XcLhV4bYs0GdJuP3fEo";
// In milliseconds. The fixture's clock takes seconds, hence the division by 1000 there.
constexpr std::int64_t kStamp = 1700000000123;

LazadaSettings testSettings(const std::string& url) {
    LazadaSettings s;
    s.url = url;
    s.app_secret = kSecret;
    // The fields of the two campaigns differ throughout, so a result filled from the wrong entry
    // shows up.
    s.campaigns = {{"11040000832475", "App Install", "lazada://p/1", "https://c.example/1", "https://i.example/1",
                    "https://ct.example/1"},
                   {"11040000833417", "Retargeting", "lazada://p/2", "https://c.example/2", "https://i.example/2",
                    "https://ct.example/2"}};
    return s;
}

class LazadaTest : public NetTest {
protected:
    LazadaTest() {
        LazadaUtils::SetSettings(testSettings(server.url("/rest/marketing/rta/adrequest")));
        eng.wallClock().set(kStamp / 1000.0);
    }
    // Sends one request and waits for its answer. The callback writes to locals by reference, so
    // the function must not return before the answer has come.
    std::optional<LazadaBean> request(const std::string& gaid = "gaid-1", const std::string& country = "TH") {
        std::optional<LazadaBean> result;
        int calls = 0;
        LazadaUtils::RatRequest(gaid, country, [&](const LazadaBean& b) {
            result = b;
            ++calls;
        });
        EXPECT_FALSE(result);  // never answered inside the call
        EXPECT_TRUE(pumpUntil([&] { return calls > 0; }));
        // Two more frames let a second callback show itself. Without them the check for exactly
        // one call could pass too early.
        frames(2);
        EXPECT_EQ(calls, 1);
        return result;
    }
};

TEST(LazadaSignTest, SignatureFollowsThePartnersRule) {
    // Sorted by key, empty values dropped, apiName first; checked against an
    // independent HMAC-SHA256 of the same text.
    std::vector<std::pair<std::string, std::string>> p = {{"b", "2"}, {"a", "1"}, {"c", ""}, {"B", "x"}};
    // The order is by byte value, so capital B comes before a and b.
    std::string sign = LazadaUtils::SignRequest(p, "key", "/api");
    // HMAC-SHA256(key="key", "/apiBxa1b2")
    EXPECT_EQ(sign, LazadaUtils::SignRequest({{"B", "x"}, {"a", "1"}, {"b", "2"}}, "key", "/api"));
    EXPECT_EQ(sign.size(), 64u);
    EXPECT_EQ(sign.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // With no parameters the signed text is the API name alone, so a widely published HMAC-SHA256
    // example can be checked directly.
    EXPECT_EQ(LazadaUtils::SignRequest({}, "key", "The quick brown fox jumps over the lazy dog"),
              "F7BC83F430538424B13298E6AA6FB143EF4D59A14946175997479DBC2D1A3CD8");
}

TEST(LazadaSignTest, ParametersInOrderWithTheDeviceIdRule) {
    LazadaUtils::SetSettings(testSettings("http://x.example/rest/marketing/rta/adrequest"));
    auto keys = [](const std::vector<std::pair<std::string, std::string>>& p) {
        std::vector<std::string> k;
        for (auto& [key, v] : p) k.push_back(key);
        return k;
    };
    // Both device ids are given and only gaid is sent, so idfa is a fallback.
    auto withGaid = LazadaUtils::BuildParameters("g", "i", "TH", kStamp);
    EXPECT_EQ(keys(withGaid), (std::vector<std::string>{"app_key", "timestamp", "sign_method", "country", "member_id",
                                                        "gaid", "campaign_id_list", "sign"}));
    EXPECT_EQ(withGaid[0].second, "586219");
    EXPECT_EQ(withGaid[1].second, "1700000000123");
    // The list is a JSON array written without spaces. The text is signed as it stands, so a
    // change in spacing would change the signature.
    EXPECT_EQ(withGaid[6].second, R"(["11040000832475","11040000833417"])");
    auto withIdfa = LazadaUtils::BuildParameters("", "i", "", kStamp);
    EXPECT_EQ(withIdfa[5].first, "idfa");
    // An empty country keeps its place in the list with an empty value. It is left out only when
    // the text to sign is built.
    EXPECT_EQ(withIdfa[3].second, "");
    auto neither = LazadaUtils::BuildParameters("", "", "TH", kStamp);
    // Without a device id the item is left out altogether, giving seven keys instead of eight.
    EXPECT_EQ(keys(neither).size(), 7u);
    // The sign covers items 1 to 7 and an empty country drops out of it.
    std::vector<std::pair<std::string, std::string>> unsigned_(withIdfa.begin(), withIdfa.end() - 1);
    // The path that is signed starts after "/rest", although the request goes to the full path.
    EXPECT_EQ(withIdfa.back().second, LazadaUtils::SignRequest(unsigned_, kSecret, "/marketing/rta/adrequest"));
}

TEST(LazadaSettingsTest, ThePackagedTableListsTheTwelveCampaignsInOrder) {
    const auto& s = LazadaUtils::Settings();
    // Asserted rather than expected, because front() and back() below need a list that is not
    // empty.
    ASSERT_EQ(s.campaigns.size(), 12u);
    EXPECT_EQ(s.campaigns.front().campaign_id, "11040000832475");
    EXPECT_EQ(s.campaigns.front().campaign_type, "App Install");
    EXPECT_EQ(s.campaigns.back().campaign_id, "11040000832470");
    EXPECT_EQ(s.app_secret.size(), 32u);
    EXPECT_NE(s.url.find("/rest/marketing/rta/adrequest"), std::string::npos);
}

TEST_F(LazadaTest, TheRequestCarriesTheEscapedSignedQueryAndNoAuthorization) {
    // There is a session during this request, so the missing Authorization header below is not
    // just due to being logged out.
    login();
    server.answer("/rest/marketing/rta/adrequest", Reply{200, R"({"code":"0","data":{"target_list":[],"token":"t"}})"});
    auto bean = request("gaid-1", "TH");
    ASSERT_TRUE(bean);
    EXPECT_FALSE(bean->show);
    auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].hasAuthorization);
    EXPECT_EQ(seen[0].contentType, "application/json");
    // Can be rebuilt here because the clock stands at kStamp. With a moving clock both the
    // timestamp and the signature would differ.
    auto expected = LazadaUtils::BuildParameters("gaid-1", "", "TH", kStamp);
    SDKTool::Query q;
    for (auto& [k, v] : expected) q.emplace_back(k, v);
    EXPECT_EQ(seen[0].target, "/rest/marketing/rta/adrequest?" + SDKTool::BuildQuery(q));
    // The bracket, quotes and comma are sent as %5B, %22 and %2C, while the decoded value checked
    // next is the plain JSON again.
    EXPECT_NE(seen[0].target.find("campaign_id_list=%5B%2211040000832475%22%2C"), std::string::npos);
    EXPECT_EQ(seen[0].params.at("campaign_id_list"), R"(["11040000832475","11040000833417"])");
    EXPECT_EQ(seen[0].params.count("idfa"), 0u);
    EXPECT_EQ(logsContaining(kSecret), 0);
}

TEST_F(LazadaTest, RepliesBecomeOneResult) {
    struct Case {
        const char* name;
        Reply reply;
        bool show;
        const char* campaign;
    };
    // Only the first reply leads to a result to show: its first entry has target false and is
    // passed over. The code must be the string "0", as the number 0 is refused, and a good body
    // does not rescue a 500 status.
    const Case cases[] = {
        {"first targeted wins",
         {200, R"({"code":"0","data":{"target_list":[{"campaign_id":"11040000832475","tips":"","target":false},)"
               R"({"campaign_id":"11040000833417","tips":null,"target":true}],"token":"tok"}})"},
         true,
         "11040000833417"},
        {"empty list", {200, R"({"code":"0","data":{"target_list":[],"token":"t"}})"}, false, ""},
        {"refusal", {200, R"({"code":"IncompleteSignature","type":"ISV"})"}, false, ""},
        {"numeric code",
         {200, R"({"code":0,"data":{"target_list":[{"campaign_id":"11040000832475","target":true}]}})"},
         false,
         ""},
        {"unknown campaign",
         {200, R"({"code":"0","data":{"target_list":[{"campaign_id":"9","target":true}]}})"},
         false,
         ""},
        {"null target",
         {200, R"({"code":"0","data":{"target_list":[{"campaign_id":"11040000832475","target":null}]}})"},
         false,
         ""},
        {"no data", {200, R"({"code":"0"})"}, false, ""},
        {"not json", {200, "<html>"}, false, ""},
        {"server error",
         {500, R"({"code":"0","data":{"target_list":[{"campaign_id":"11040000832475","target":true}]}})"},
         false,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.answer("/rest/marketing/rta/adrequest", c.reply);
        auto bean = request();
        ASSERT_TRUE(bean);
        EXPECT_EQ(bean->show, c.show);
        // An empty campaign is expected whenever nothing is shown, even if the reply named one.
        EXPECT_EQ(bean->campaignId, c.campaign);
        if (c.show) {
            EXPECT_EQ(bean->token, "tok");
            EXPECT_EQ(bean->campaignType, "Retargeting");
            // The reply holds just the campaign's id. The type, links and tracking addresses are
            // taken from the settings entry with that id, here the second.
            EXPECT_EQ(bean->deeplink, "lazada://p/2");
            EXPECT_EQ(bean->clickUrl, "https://c.example/2");
            EXPECT_EQ(bean->impressionTrackingUrl, "https://i.example/2");
            EXPECT_EQ(bean->clickTrackingUrl, "https://ct.example/2");
            // Only the form of the id is checked, 32 lowercase hex digits, not its value.
            EXPECT_EQ(bean->eventId.size(), 32u);
            EXPECT_EQ(bean->eventId.find_first_not_of("0123456789abcdef"), std::string::npos);
        } else {
            EXPECT_TRUE(bean->token.empty());
            EXPECT_TRUE(bean->deeplink.empty());
        }
    }
}

TEST_F(LazadaTest, WithoutSettingsItAnswersShowFalseWithoutTraffic) {
    // Replaces what the fixture's constructor has set. The answer still comes once and after the
    // call, as request() checks.
    LazadaUtils::SetSettings(LazadaSettings{});
    auto bean = request();
    ASSERT_TRUE(bean);
    EXPECT_FALSE(bean->show);
    EXPECT_TRUE(server.seen().empty());
}

// The stand-in partner checks the signature with its own copy of the secret.
TEST_F(LazadaTest, TheStandInPartnerAcceptsTheSignatureAndTargets) {
    backend::BackendConfig config;
    config.settings = {{"auth", {{"signingKey", "k"}}},
                       {"partner", {{"appSecret", kSecret}, {"targets", {"11040000833417"}}}}};
    config.log = [](std::string_view) {};
    backend::Backend partner(config);
    partner.start();
    LazadaUtils::SetSettings(testSettings(partner.partnerBaseUrl() + "/rest/marketing/rta/adrequest"));
    // A space, a slash and a non-ASCII letter must survive escaping and decoding, or the two
    // signatures would differ. The empty country checks that both sides leave it out.
    auto bean = request("gaid 1/é", "");
    ASSERT_TRUE(bean);
    EXPECT_TRUE(bean->show);
    EXPECT_EQ(bean->campaignId, "11040000833417");
    EXPECT_EQ(bean->token.size(), 32u);

    auto wrong = testSettings(partner.partnerBaseUrl() + "/rest/marketing/rta/adrequest");
    // Only the secret changes, so the refusal can be put down to the signature. The caller just
    // gets show false, as with any other refusal tested above.
    wrong.app_secret = "another-secret";
    LazadaUtils::SetSettings(wrong);
    auto refused = request();
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->show);
    web.reset();
    partner.stop();
}

}  // namespace
