// SPDX-License-Identifier: MIT
#include "backend/partner.h"

#include "backend_fixture.h"

namespace backend::test {
namespace {

// Exercises the partner services, the signed ad request and the materials list, which run on a
// port of their own. signedQuery turns parameters into a request target with a matching signature;
// the tests send it as it is for a valid call, or spoil one thing for a refusal. partnerClient
// talks to the partner origin and client to the main one, which lets the last test show that
// neither origin answers the other's paths.
constexpr char kCampaigns[] = R"(["11040000833417","11040000832475","11040000833416"])";

// The request as the game builds it: pairs in order, values unescaped, "sign" last.
std::string signedQuery(QueryPairs params, const std::string& secret = kTestPartnerSecret) {
    // The signature is computed before sign is added, so it covers the other parameters and not
    // itself. The API name goes into it along with the secret.
    const std::string sign = partnerSignature(params, secret, kPartnerApiName);
    params.emplace_back("sign", sign);
    std::string query;
    // The right side is evaluated before the append, so the first pair still sees an empty query
    // and gets no leading ampersand.
    for (const auto& [k, v] : params) query += (query.empty() ? "" : "&") + k + "=" + v;
    return std::string(kPartnerAdPath) + "?" + query;
}

// Keep app_key first: the test of bad signatures replaces it by its index.
QueryPairs gameParams() {
    return {{"app_key", "586219"},           {"timestamp", "1700000000123"},
            {"sign_method", "sha256"},       {"country", ""},
            {"member_id", "731948026"},      {"gaid", "38400000-8cf0-11bd-b23e-10b96e40000d"},
            {"campaign_id_list", kCampaigns}};
}

TEST_F(BackendTest, PartnerAnswersASignedRequestWithItsTargets) {
    HttpReply r = toReply(partnerClient->Get(signedQuery(gameParams())));
    ASSERT_EQ(r.status, 200);
    ASSERT_EQ(r.body["code"], "0") << r.text;
    const auto& list = r.body["data"]["target_list"];
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["campaign_id"], "11040000833417");
    EXPECT_FALSE(list[0]["target"].get<bool>());
    EXPECT_TRUE(list[1]["target"].get<bool>());  // the configured target
    EXPECT_FALSE(list[2]["target"].get<bool>());
    EXPECT_FALSE(r.body["data"]["token"].get<std::string>().empty());

    // Without configured targets the request still succeeds, and each campaign is answered with
    // false.
    ASSERT_TRUE(backend->setConfig("partner.targets", nlohmann::json::array()).ok());
    HttpReply none = toReply(partnerClient->Get(signedQuery(gameParams())));
    EXPECT_EQ(none.body["code"], "0");
    for (const auto& item : none.body["data"]["target_list"]) EXPECT_FALSE(item["target"].get<bool>());
}

TEST_F(BackendTest, PartnerRefusesBadSignatures) {
    std::string tampered = signedQuery(gameParams());
    // The member id is replaced after signing, so the signature no longer fits the parameters.
    tampered.replace(tampered.find("731948026"), 9, "731948027");

    QueryPairs wrongKey = gameParams();
    // The key is changed before signing, so the signature fits the parameters and the unknown key
    // is the only reason to refuse.
    wrongKey[0].second = "111111";

    const std::string unsignedQuery = std::string(kPartnerAdPath) + "?app_key=586219&timestamp=1&sign_method=sha256";

    struct Case {
        const char* name;
        std::string target;
    };
    const Case cases[] = {
        {"tampered", tampered},
        {"wrong secret", signedQuery(gameParams(), "SomeOtherSecret0123456789abcdefg")},
        {"unsigned", unsignedQuery},
        {"unknown app key", signedQuery(wrongKey)},
    };
    for (const auto& c : cases) {
        HttpReply r = toReply(partnerClient->Get(c.target));
        // A refusal still comes with HTTP status 200; the code and the absent data tell it from an
        // answer.
        EXPECT_EQ(r.status, 200) << c.name;
        ASSERT_TRUE(r.body.is_object()) << c.name;
        EXPECT_NE(r.body["code"], "0") << c.name;
        EXPECT_FALSE(r.body.contains("data")) << c.name;
    }
}

TEST_F(BackendTest, PartnerMaterialsAreServedByAppKey) {
    HttpReply r = toReply(partnerClient->Get(std::string(kMaterialsPath) + "?app_key=okspin-catmerge"));
    // The code is a number here, while the ad request answers with the string "0". The JSON
    // comparison treats the two as different, so the expected type matters.
    ASSERT_EQ(r.body["code"], 0) << r.text;
    ASSERT_TRUE(r.body["data"].is_array());
    EXPECT_EQ(r.body["data"][0]["placement_id"], "okspin_home");
    EXPECT_TRUE(r.body["data"][0]["urls"].is_array());

    EXPECT_NE(toReply(partnerClient->Get(std::string(kMaterialsPath) + "?app_key=other")).body["code"], 0);
    EXPECT_NE(toReply(partnerClient->Get(std::string(kMaterialsPath))).body["code"], 0);
}

TEST_F(BackendTest, PartnersServeOnTheirOwnOriginAndRefuseTheMakersAuthorization) {
    EXPECT_NE(backend->partnerPort(), backend->port());
    EXPECT_EQ(backend->partnerBaseUrl(), "http://127.0.0.1:" + std::to_string(backend->partnerPort()));
    const std::string materials = std::string(kMaterialsPath) + "?app_key=okspin-catmerge";
    const struct {
        const char* name;
        std::string path;
    } partnerPaths[] = {{"ad request", signedQuery(gameParams())}, {"materials", materials}};
    for (const auto& p : partnerPaths) {
        EXPECT_EQ(toReply(client->Get(p.path)).status, 404) << p.name << " is not among the makers' services";
        // The same request without the header gets 200 a few lines below, so the 403 is caused by
        // Authorization alone.
        const HttpReply signedReply =
            toReply(partnerClient->Get(p.path, {{"Authorization", signedHeader("device-1")}}));
        EXPECT_EQ(signedReply.status, 403) << p.name;
        EXPECT_EQ(signedReply.body["code"], "Forbidden") << p.name;
        EXPECT_EQ(toReply(partnerClient->Get(p.path)).status, 200) << p.name;
    }
    // Nor do the makers' services answer on the partners' origin.
    httplib::Headers headers;
    // The body and path belong to the main origin's login call, so 404 means the path is unknown
    // here, not that the login failed.
    EXPECT_EQ(
        toReply(partnerClient->Post("/overseas_account_service/api/account/login", headers, "{}", "application/json"))
            .status,
        404);
}

}  // namespace
}  // namespace backend::test
