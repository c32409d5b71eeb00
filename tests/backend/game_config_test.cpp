// SPDX-License-Identifier: MIT
#include "backend/game_config.h"

#include "backend_fixture.h"

namespace backend::test {
namespace {

// Checks what the game configuration endpoint sends back for a game code. The tests post a code
// and unpack the reply in two stages, since the configuration travels as JSON text inside the JSON
// reply. One test pins the shape of the built-in client model, the other follows a settings change
// through to the reply and covers unknown and absent codes.
constexpr char kPath[] = "/overseas_game_service/api/game/config";

TEST_F(BackendTest, ClientConfigurationIsAJsonTextOfTheConfigModel) {
    HttpReply r = post(kPath, {{"gameCode", "client_json"}});
    ASSERT_EQ(r.status, 200);
    ASSERT_EQ(r.body["code"], 0);
    ASSERT_TRUE(r.body["data"]["config"].is_string());
    // The second parse is needed because config is a string, not an object. Malformed text makes
    // parse throw, which fails the test.
    nlohmann::json model = nlohmann::json::parse(r.body["data"]["config"].get<std::string>());
    EXPECT_TRUE(model["Velinth"]["url"].is_string());
    EXPECT_TRUE(model["Velinth"]["images"].is_array());
    const auto& okspin = model["OKSpin"];
    EXPECT_TRUE(okspin["AppKey"].is_string());
    for (const char* placement : {"home", "offerwall"}) {
        const auto& p = okspin[placement];
        EXPECT_TRUE(p["Placement"].is_string()) << placement;
        for (const char* member : {"isShow", "isApi", "time", "index"}) {
            EXPECT_TRUE(p[member].is_number_integer()) << placement << "." << member;
        }
        EXPECT_TRUE(p["images"].is_array()) << placement;
        EXPECT_TRUE(p["image"].is_string()) << placement;
    }
}

TEST_F(BackendTest, GameConfigurationsFollowTheSettings) {
    ASSERT_TRUE(backend->setConfig("gameConfigs.christmas", {{"config", {{"level", 3}}}}).ok());
    HttpReply r = post(kPath, {{"gameCode", "christmas"}});
    ASSERT_EQ(r.body["code"], 0);
    EXPECT_EQ(nlohmann::json::parse(r.body["data"]["config"].get<std::string>())["config"]["level"], 3);

    // An unknown code keeps HTTP status 200. The failure shows in the body's code, with a message
    // that must not be empty.
    HttpReply unknown = post(kPath, {{"gameCode", "no_such_game"}});
    EXPECT_EQ(unknown.status, 200);
    EXPECT_NE(unknown.body["code"], 0);
    EXPECT_FALSE(unknown.body["msg"].get<std::string>().empty());

    // A body without gameCode is a bad request, told apart from an unknown code by its own value,
    // 400.
    HttpReply missing = post(kPath, nlohmann::json::object());
    EXPECT_EQ(missing.body["code"], 400);
}

}  // namespace
}  // namespace backend::test
