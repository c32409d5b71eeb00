// SPDX-License-Identifier: MIT
#include "backend/rating.h"

#include "backend_fixture.h"

namespace backend::test {
namespace {

// Reads the rating configuration for the product named in the signed request header, changes it
// through the settings and checks what is refused.
constexpr char kPath[] = "/overseas_common_service/api/score/getByPrdId";

class RatingTest : public BackendTest {};

TEST_F(RatingTest, TheCallersProductGetsItsConfiguration) {
    HttpReply r = post(kPath, nullptr);
    ASSERT_EQ(r.status, 200) << r.text;
    EXPECT_EQ(r.body["code"], 0);
    const auto& data = r.body["data"];
    EXPECT_EQ(data["prdId"], kPrdId);
    EXPECT_EQ(data["status"], 1);
    EXPECT_EQ(data["dayLimit"], 1);
    EXPECT_EQ(data["totalLimit"], 3);
    EXPECT_EQ(data["versionLimit"], "");
    EXPECT_EQ(data["appleId"], "com.catmerge.game");
}

TEST_F(RatingTest, SettingsChangeTheConfigurationAndBadOnesAreRefused) {
    ASSERT_TRUE(backend->setConfig("rating.40726.versionLimit", "12,13"));
    ASSERT_TRUE(backend->setConfig("rating.40726.status", 0));
    HttpReply r = post(kPath, nullptr);
    EXPECT_EQ(r.body["data"]["versionLimit"], "12,13");
    EXPECT_EQ(r.body["data"]["status"], 0);

    // A negative limit, a number in place of text and an unknown key are all refused, and the last
    // check shows that the dayLimit of 1 is still in force.
    EXPECT_FALSE(backend->setConfig("rating.40726.dayLimit", -2));
    EXPECT_FALSE(backend->setConfig("rating.40726.title", 5));
    EXPECT_FALSE(backend->setConfig("rating.40726.colour", "red"));
    EXPECT_EQ(post(kPath, nullptr).body["data"]["dayLimit"], 1);
}

TEST_F(RatingTest, AProductWithoutAConfigurationIsRefusedAndTheHeaderIsRequired) {
    nlohmann::ordered_json header;
    header["prdId"] = "99999";
    header["deviceId"] = "device-1";
    header["timestamp"] = "1700000000";
    // The signature is made for product 99999, so the request passes the header check and is
    // refused for its missing configuration: HTTP status 200 with code 404 in the body.
    header["signature"] = headerSignature("99999", "device-1", "1700000000", kTestKey);
    HttpReply r = postWith(*client, kPath, nullptr, header.dump());
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body["code"], 404);
    EXPECT_FALSE(r.body["msg"].get<std::string>().empty());

    // An empty header is refused by the HTTP status itself, not by a code in the body.
    HttpReply unsigned_ = postWith(*client, kPath, nullptr, "");
    EXPECT_EQ(unsigned_.status, 401);
}

}  // namespace
}  // namespace backend::test
