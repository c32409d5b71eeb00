// SPDX-License-Identifier: MIT
#include "backend/backend.h"

#include <sstream>

#include "backend_fixture.h"

namespace backend::test {
namespace {

// Checks the behaviour all endpoints share, not a single game feature: the signature, the
// timestamp age, error envelopes, log contents, and starting and stopping. The fixture tests
// mostly send one client_json request to the config endpoint and vary the header, the clock or the
// body, so a different answer comes from what was varied. The last two tests do without the
// fixture and use Backend or runBackendMain directly, to cover failures that come before serving.
constexpr char kConfigPath[] = "/overseas_game_service/api/game/config";
const nlohmann::json kClientJson = {{"gameCode", "client_json"}};

TEST_F(BackendTest, RefusesRequestsThatAreNotSignedWithTheKey) {
    nlohmann::json good = nlohmann::json::parse(signedHeader("device-1"));
    nlohmann::json tampered = good;
    // Only deviceId changes. The signature still belongs to device-1, so the server has to compute
    // it again over the received fields to notice.
    tampered["deviceId"] = "device-2";
    struct Case {
        const char* name;
        std::string authorization;
        int status;
    };
    const Case cases[] = {
        {"good", good.dump(), 200},         {"missing", "", 401},
        {"tampered", tampered.dump(), 401}, {"wrong key", signedHeader("device-1", "WrongKey12345678"), 401},
        {"garbage", "{not json", 401},
    };
    for (const auto& c : cases) {
        HttpReply r = postWith(*client, kConfigPath, kClientJson, c.authorization);
        EXPECT_EQ(r.status, c.status) << c.name;
        // A refusal has to be a JSON object too. The ASSERT also guards the member lookups below,
        // which need one.
        ASSERT_TRUE(r.body.is_object()) << c.name << ": " << r.text;
        if (c.status == 200) {
            EXPECT_EQ(r.body["code"], 0) << c.name;
        } else {
            EXPECT_NE(r.body["code"], 0) << c.name;
            EXPECT_FALSE(r.body["msg"].get<std::string>().empty()) << c.name;
        }
    }
}

TEST_F(BackendTest, EveryServiceBaseRequiresTheSignature) {
    // One path for each service prefix. The empty authorization makes postWith leave the header
    // out altogether.
    for (const char* path : {"/overseas_game_service/api/game/config", "/overseas_account_service/api/account/login",
                             "/overseas_coin_service/api/coin/config/getCoinConfigList"}) {
        EXPECT_EQ(postWith(*client, path, kClientJson, "").status, 401) << path;
    }
}

TEST_F(BackendTest, OldTimeStampsPassUnlessAnAgeLimitIsSet) {
    // The game re-signs its header only before two requests; every other request
    // carries the header of the login, however long ago that was.
    nowMs = kStartMs + 3LL * 86400 * 1000;
    EXPECT_EQ(post(kConfigPath, kClientJson).status, 200);

    // The limit applies to the running back end without a restart. The header is now 259200 s old,
    // far over 300, so the request that has just passed is refused.
    ASSERT_TRUE(backend->setConfig("auth.maxClockSkewSeconds", 300).ok());
    HttpReply stale = post(kConfigPath, kClientJson);
    EXPECT_EQ(stale.status, 401);
    EXPECT_EQ(stale.body["msg"], "stale timestamp");
    // Back to an age of 299 s, one second inside the limit; the same header passes again.
    nowMs = kStartMs + 299 * 1000;
    EXPECT_EQ(post(kConfigPath, kClientJson).status, 200);
}

TEST_F(BackendTest, AnswersUnknownEndpointsAndBadBodiesWithAnEnvelope) {
    HttpReply unknown = post("/overseas_game_service/api/nothing", kClientJson);
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.body["code"], 404);

    httplib::Headers headers{{"Authorization", signedHeader("device-1")}};
    // Posted through the client directly because postWith can only send well-formed JSON. This
    // text breaks off after the colon.
    HttpReply malformed = toReply(client->Post(kConfigPath, headers, "{\"data\": ", "application/json"));
    EXPECT_EQ(malformed.status, 400);
    EXPECT_EQ(malformed.body["code"], 400);

    // Valid JSON, but an array: the top level has to be an object.
    HttpReply notObject = toReply(client->Post(kConfigPath, headers, "[1]", "application/json"));
    EXPECT_EQ(notObject.status, 400);

    // The exact status is left open for a wrong method; what counts is an error status with an
    // object as the body.
    HttpReply put = toReply(client->Put(kConfigPath, headers, "{}", "application/json"));
    EXPECT_GE(put.status, 400);
    EXPECT_TRUE(put.body.is_object()) << put.text;
}

TEST_F(BackendTest, RequestLogsCarryNoSecret) {
    ASSERT_TRUE(backend->setConfig("server.logRequests", true).ok());
    const std::string header = signedHeader("device-1");
    const std::string signature = nlohmann::json::parse(header)["signature"];
    post(kConfigPath, kClientJson);
    // A refused request, so the lines logged on the failure path are searched as well as those of
    // a success.
    postWith(*client, kConfigPath, kClientJson, signedHeader("device-1", "WrongKey12345678"));
    const auto lines = logs();
    // Without at least one line the loop below would pass without checking anything.
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) {
        EXPECT_EQ(line.find(kTestKey), std::string::npos) << line;
        EXPECT_EQ(line.find(signature), std::string::npos) << line;
        // The member name stands for the whole header: a line that quoted the header in full would
        // contain it.
        EXPECT_EQ(line.find("prdId"), std::string::npos) << line;
    }
}

TEST_F(BackendTest, StopsAndStartsAgainOnAFreshPort) {
    EXPECT_TRUE(backend->running());
    EXPECT_EQ(backend->baseUrl(), "http://127.0.0.1:" + std::to_string(backend->port()));
    // Starting while running throws and leaves the server up; stopping twice, as below, is
    // harmless.
    EXPECT_THROW(backend->start(), BackendError);
    backend->stop();
    backend->stop();
    EXPECT_FALSE(backend->running());
    EXPECT_EQ(backend->baseUrl(), "");
    const std::uint16_t port = backend->start();
    // The fixture's client still points at the port of the first start, so the new port needs its
    // own client.
    auto again = makeClient(port);
    EXPECT_EQ(postWith(*again, kConfigPath, kClientJson, signedHeader("device-1")).status, 200);
}

TEST(BackendSetup, RefusesInvalidSettingsAndBusyPorts) {
    // A default config has no settings, and the constructor itself refuses it.
    EXPECT_THROW(Backend(BackendConfig{}), BackendError);

    BackendConfig config;
    config.settings = testSettings();
    config.log = [](std::string_view) {};
    Backend first(config);
    const std::uint16_t port = first.start();
    // Building a second back end from the same config works, since no port is taken until start.
    // Only the bind to the port that first holds fails.
    Backend second(config);
    EXPECT_THROW(second.start("127.0.0.1", port), BackendError);
}

TEST(BackendMain, ReportsConfigurationErrorsWithoutServing) {
    std::ostringstream out, err;
    BackendMainOptions options;
    options.configFile = "/nonexistent/backend.json";
    // A missing config file gives exit code 2 and an error text that names the path, with nothing
    // written to the normal output.
    EXPECT_EQ(runBackendMain(options, out, err), 2);
    EXPECT_NE(err.str().find("/nonexistent/backend.json"), std::string::npos);
    EXPECT_TRUE(out.str().empty());
}

}  // namespace
}  // namespace backend::test
