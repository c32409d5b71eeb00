// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "backend/backend.h"
#include "engine/ugui/particles.h"
#include "net_fixture.h"
#include "platform/net/sdk_tool.h"
#include "reward/core/config_manager.h"
#include "reward/core/frame_const.h"
#include "reward/core/header_utils.h"

using namespace catmerge;
using nettest::NetTest;
using nettest::Reply;

namespace {

// SDKTool's requests run against a loopback server, and each test compares what the callbacks
// received with what the server recorded; further tests cover its text, colour, screen, folder and
// particle helpers. An Outcome hands out callbacks that capture its own address, so it must stay
// in place until the request has ended. The usual path is to script a reply, start the coroutine
// on the host object, pump frames until the Outcome is done and then inspect both sides. A second
// fixture uses an in-process Backend instead, so GetConfig also passes through header signing.
// Time limits and startsPerFrame are static, so tests that change them restore them before a fatal
// assertion can leave the test.
struct Outcome {
    std::optional<std::string> success;
    std::optional<std::string> fail;
    // Counts both callbacks together; which of the two ran shows in the optional that is set.
    int calls = 0;
    bool done() const { return calls > 0; }
    SDKTool::TextCallback onSuccess() {
        return [this](const std::string& t) { success = t, ++calls; };
    }
    SDKTool::TextCallback onFail() {
        return [this](const std::string& t) { fail = t, ++calls; };
    }
};

class SDKToolTest : public NetTest {
protected:
    void post(const std::string& path, const std::string& body, Outcome& out) {
        host->StartCoroutine(SDKTool::SendPostRequest(server.url(path), body, out.onSuccess(), out.onFail()));
    }
    void get(const std::string& url, std::optional<SDKTool::Query> data, Outcome& out) {
        host->StartCoroutine(SDKTool::SendGetRequest(url, std::move(data), out.onSuccess(), out.onFail()));
    }
};

TEST_F(SDKToolTest, BeforeLoginBothRequestsFailAtOnceWithoutTraffic) {
    Outcome p, g;
    post("/x", "{}", p);
    get(server.url("/x"), std::nullopt, g);
    // No frame has been pumped yet, so the callbacks must already have run inside StartCoroutine.
    EXPECT_EQ(p.fail, "login info is null");
    EXPECT_EQ(g.fail, "logininfo is null");
    // The POST text spells "login info" with a space, so this search matches only the message from
    // the GET.
    EXPECT_EQ(logsContaining("logininfo is null"), 1);
    // A header without the login reply is not enough either.
    FrameConst::AdHeader = nettest::kHeader;
    Outcome again;
    post("/x", "{}", again);
    EXPECT_EQ(again.fail, "login info is null");
    // Gives a request that was queued by mistake a chance to reach the server before the record is
    // checked.
    frames(3);
    EXPECT_TRUE(server.seen().empty());
}

TEST_F(SDKToolTest, PostCarriesHeadersAndBodyAndPassesTheReplyUnchanged) {
    login();
    server.answer("/p", Reply{200, R"({"code":0,"msg":null,"data":{}})"});
    Outcome out;
    post("/p", R"({"data": {"a": "é"}})", out);
    ASSERT_TRUE(pumpUntil([&] { return out.done(); }));
    // The nulls survive here, whereas a GET reply has its null members rewritten.
    EXPECT_EQ(out.success, R"({"code":0,"msg":null,"data":{}})");
    auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].authorization, nettest::kHeader);
    EXPECT_EQ(seen[0].contentType, "application/json");
    // Byte for byte the text passed in, including the space after the colon and the UTF-8 letter,
    // so the body is not parsed and written again.
    EXPECT_EQ(seen[0].body, R"({"data": {"a": "é"}})");
}

TEST_F(SDKToolTest, PostWithAnEmptyBodySendsNoBody) {
    login();
    server.answer("/p", Reply{200, "{}"});
    Outcome out;
    post("/p", "", out);
    ASSERT_TRUE(pumpUntil([&] { return out.done(); }));
    auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].hasBody);
    EXPECT_TRUE(seen[0].body.empty());
}

TEST_F(SDKToolTest, FailureStatusesReachFailWithTheBodyOrTheErrorText) {
    login();
    struct Case {
        int status;
        std::string body;
        bool expectBody;
    };
    // 204 is a 2xx status and is still expected to end in fail, so success cannot be tested as the
    // whole 2xx range.
    for (const Case& c :
         {Case{500, R"({"code":500,"msg":"boom"})", true}, Case{404, "", false}, Case{204, "", false}}) {
        SCOPED_TRACE(c.status);
        // Replaces the reply of the previous round on the same path, and serves both the POST and
        // the GET of this one.
        server.answer("/f", Reply{c.status, c.body});
        Outcome out;
        post("/f", "{}", out);
        ASSERT_TRUE(pumpUntil([&] { return out.done(); }));
        ASSERT_TRUE(out.fail);
        EXPECT_FALSE(out.success);
        if (c.expectBody) {
            EXPECT_EQ(*out.fail, c.body);
        } else {
            // With no body to pass on, a POST falls back to some error text, so the caller never
            // gets an empty reason.
            EXPECT_FALSE(out.fail->empty());
        }
        Outcome g;
        get(server.url("/f"), std::nullopt, g);
        ASSERT_TRUE(pumpUntil([&] { return g.done(); }));
        ASSERT_TRUE(g.fail);
        EXPECT_FALSE(g.fail->empty());
        if (c.expectBody) {
            EXPECT_NE(*g.fail, c.body);  // GET reports the error text, never the body
        }
    }
}

TEST_F(SDKToolTest, RequestsThatTimeOutFailWithTheErrorText) {
    login();
    // Checks the defaults before they are changed; the same literals are put back below.
    EXPECT_EQ(SDKTool::postTimeoutSeconds, 20);
    EXPECT_EQ(SDKTool::getTimeoutSeconds, 10);
    EXPECT_EQ(SDKTool::pingTimeoutSeconds, 10);
    // The answer takes 700 ms against limits of 100 ms, so both requests give up well before it is
    // sent.
    server.answer("/slow", Reply{200, "late", "text/plain", 700});
    SDKTool::postTimeoutSeconds = 0.1;
    SDKTool::getTimeoutSeconds = 0.1;
    Outcome p, g;
    post("/slow", "{}", p);
    get(server.url("/slow"), std::nullopt, g);
    // The result is kept instead of asserted here, because a fatal assertion would return with the
    // short limits still set for later tests.
    bool finished = pumpUntil([&] { return p.done() && g.done(); });
    SDKTool::postTimeoutSeconds = 20;
    SDKTool::getTimeoutSeconds = 10;
    ASSERT_TRUE(finished);
    ASSERT_TRUE(p.fail);
    ASSERT_TRUE(g.fail);
    EXPECT_NE(*p.fail, "late");
    EXPECT_FALSE(p.fail->empty());
    // A POST that timed out has no body to prefer, so it reports the same text as the GET.
    EXPECT_EQ(*p.fail, *g.fail);
}

TEST_F(SDKToolTest, GetBuildsAnEscapedQueryInOrderAndFixesNulls) {
    login();
    // Covers four places for a null: a member value, one after a space, the text inside a string
    // and an array element. Only the first two become empty strings.
    server.answer("/g", Reply{200, R"({"msg":null,"data":{"a": null,"t":"x:null"},"l":[null]})"});
    Outcome out;
    get(server.url("/g"), SDKTool::Query{{"pageNum", std::int64_t{1}}, {"pageSize", std::int64_t{20}}}, out);
    ASSERT_TRUE(pumpUntil([&] { return out.done(); }));
    EXPECT_EQ(out.success, R"({"msg":"","data":{"a": "","t":"x:null"},"l":[null]})");
    auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    // The parameters keep the order in which they were given.
    EXPECT_EQ(seen[0].target, "/g?pageNum=1&pageSize=20");
    EXPECT_EQ(seen[0].authorization, nettest::kHeader);
    EXPECT_EQ(seen[0].contentType, "application/json");

    Outcome tricky;
    get(server.url("/g"), SDKTool::Query{{"q", std::string("a&b=c d/é")}, {"k y", std::string("")}}, tricky);
    ASSERT_TRUE(pumpUntil([&] { return tricky.done(); }));
    seen = server.seen();
    // Each reserved character is escaped: & becomes %26, = becomes %3D, a space becomes %20 and
    // not a plus, / becomes %2F, and é becomes its two UTF-8 bytes, %C3%A9. Keys are escaped as
    // well, and an empty value keeps its equals sign.
    EXPECT_EQ(seen.back().target, "/g?q=a%26b%3Dc%20d%2F%C3%A9&k%20y=");
    EXPECT_EQ(seen.back().params.at("q"), "a&b=c d/é");

    Outcome empty;
    get(server.url("/g"), SDKTool::Query{}, empty);
    ASSERT_TRUE(pumpUntil([&] { return empty.done(); }));
    // A query that is present but has no entries still adds the question mark.
    EXPECT_EQ(server.seen().back().target, "/g?");
}

TEST_F(SDKToolTest, TheSignedHeaderGoesOnlyToTheMakersOrigins) {
    login();
    nettest::TestServer partner;
    partner.answer("/v1/materials/get", Reply{200, "{}"});
    Outcome out;
    get(partner.url("/v1/materials/get"), SDKTool::Query{{"app_key", std::string("k")}}, out);
    ASSERT_TRUE(pumpUntil([&] { return out.done(); }));
    ASSERT_EQ(partner.seen().size(), 1u);
    // The test is logged in, so a header was available and its absence comes from the origin
    // check.
    EXPECT_FALSE(partner.seen()[0].hasAuthorization);
    EXPECT_EQ(partner.seen()[0].contentType, "application/json");

    // A partner service on the makers' own origin is kept from the header by the caller.
    server.answer("/v1/materials/get", Reply{200, "{}"});
    Outcome same;
    // Started directly because the get() helper has no parameter for the credentials; None must
    // win even though this origin would otherwise receive the header.
    host->StartCoroutine(SDKTool::SendGetRequest(server.url("/v1/materials/get"), std::nullopt, same.onSuccess(),
                                                 same.onFail(), SDKTool::Credentials::None));
    ASSERT_TRUE(pumpUntil([&] { return same.done(); }));
    EXPECT_TRUE(same.success);
    EXPECT_FALSE(server.seen().back().hasAuthorization);

    EXPECT_TRUE(SDKTool::IsMakersOrigin(server.url("/a?b")));
    // With port 4000 the address would end in ":40000/a", which a plain prefix comparison would
    // accept. The next check does the same with a host name that merely starts with the right
    // text.
    EXPECT_FALSE(SDKTool::IsMakersOrigin(server.base() + "0/a"));  // another port
    EXPECT_FALSE(SDKTool::IsMakersOrigin("http://127.0.0.1.evil.example/x"));
    EXPECT_FALSE(SDKTool::IsMakersOrigin("not an address"));
}

TEST_F(SDKToolTest, ThePlacementMaterialsRequestNeverCarriesTheSignedHeader) {
    login();
    catmerge::ServiceSettings settings = catmerge::FrameConst::Settings();
    // Since this host equals productionHost, the origin rule alone would let the header through;
    // the test shows that GetOkSpinMaterials itself keeps it off.
    settings.okSpinMaterialsHost = server.base();  // the makers' own origin, as with the embedded back end
    catmerge::FrameConst::SetServiceSettings(settings);
    server.answer("/v1/materials/get", Reply{200, R"({"code":0,"data":[]})"});
    bool answered = false;
    catmerge::ConfigManager::GetOkSpinMaterials("k", [&](const auto*) { answered = true; });
    ASSERT_TRUE(pumpUntil([&] { return answered; }));
    EXPECT_EQ(server.seen().back().target, "/v1/materials/get?app_key=k");
    EXPECT_FALSE(server.seen().back().hasAuthorization);
}

TEST_F(SDKToolTest, ABurstOfRequestsBeginsAFewPerFrameAndAllAreAnswered) {
    login();
    server.answer("/p", Reply{200, "{}"});
    // Sized up front and never grown, because the callbacks hold the addresses of the elements.
    std::vector<Outcome> outs(7);
    for (auto& out : outs) post("/p", "{}", out);
    // Read before any tick, so it shows what one frame may begin: the smaller of the limit and 7.
    // A limit of 10 gives 7, a limit of 3 gives 3.
    EXPECT_EQ(web->inFlight(), static_cast<std::size_t>(SDKTool::startsPerFrame < 7 ? SDKTool::startsPerFrame : 7));
    SDKTool::startsPerFrame = 3;
    std::vector<Outcome> more(7);
    // Moves on to a new frame before the second burst. The count is taken after the tick because
    // requests of the first burst may still be in flight.
    eng.tick(1.0f / 60);
    std::size_t before = web->inFlight();
    for (auto& out : more) post("/p", "{}", out);
    // Seven are posted but at most three may start in this frame; the rest have to wait for later
    // ones.
    EXPECT_LE(web->inFlight(), before + 3);
    bool all = pumpUntil([&] {
        for (auto* list : {&outs, &more})
            for (auto& o : *list)
                if (!o.done()) return false;
        return true;
    });
    // Restored before the assertion, which would otherwise leave the lower limit to later tests.
    SDKTool::startsPerFrame = 10;
    ASSERT_TRUE(all);
    for (auto& o : more) EXPECT_TRUE(o.success);
}

TEST_F(SDKToolTest, PingSendsNoHeadersAndOnlyLogs) {
    login();
    server.answer("/track", Reply{200, R"({"a":null})"});
    SDKTool::PingUrl(server.url("/track?id=1"));
    // PingUrl takes no callback, so its log line is the only sign that it ended. The line shows
    // the reply with its null already rewritten, followed by status 200.
    ASSERT_TRUE(pumpUntil([&] { return logsContaining("/track?id=1 ,返回结果={\"a\":\"\"},结果码=200") == 1; }));
    auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].hasAuthorization);
    EXPECT_TRUE(seen[0].contentType.empty());
}

TEST(SDKToolPieces, FixNullsTouchesOnlyNullMembersOutsideStrings) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Spaces around a replaced null are kept. The escaped quote in "x\":null" does not end the
    // string, so that null stays; nullx is not a whole null, and an array element is not a member.
    // Empty text comes back empty.
    for (const Case& c : {Case{R"({"a":null})", R"({"a":""})"}, Case{R"({"a" : null ,"b":1})", R"({"a" : "" ,"b":1})"},
                          Case{R"({"s":"x\":null"})", R"({"s":"x\":null"})"}, Case{R"({"a":nullx})", R"({"a":nullx})"},
                          Case{"[null]", "[null]"}, Case{"", ""}}) {
        EXPECT_EQ(SDKTool::FixNulls(c.in), c.out) << c.in;
    }
}

TEST(SDKToolPieces, HexToColorAndPhoneShape) {
    // Two hex digits per channel in the order red, green, blue, alpha: FF is 255 and gives 1,
    // while 80 is 128 and gives 128/255, about 0.5.
    auto c = SDKTool::HexToColor("FF000080");
    EXPECT_FLOAT_EQ(c.r, 1);
    EXPECT_FLOAT_EQ(c.g, 0);
    EXPECT_FLOAT_EQ(c.b, 0);
    EXPECT_FLOAT_EQ(c.a, 128.0f / 255);
    // Four digits are too few for a colour; the alpha of the result is still expected to be 1.
    auto bad = SDKTool::HexToColor("FF00");
    EXPECT_FLOAT_EQ(bad.a, 1);

    // IsPhone takes no argument, and this test has no fixture to supply an engine, so one is
    // created here and its screen is resized for each case.
    engine::Engine eng;
    struct Case {
        int w, h;
        bool phone;
    };
    // Height over width is about 1.78, 1.33 and exactly 1.5 in the first three cases, so 1.5
    // itself does not count as a phone. A width of 0 must give false as well.
    for (const Case& k :
         {Case{1080, 1920, true}, Case{1536, 2048, false}, Case{1000, 1500, false}, Case{0, 10, false}}) {
        eng.screen().width = k.w;
        eng.screen().height = k.h;
        EXPECT_EQ(SDKTool::IsPhone(), k.phone) << k.w << "x" << k.h;
    }
}

TEST(SDKToolPieces, DeleteADirectoryRemovesEverythingOrReportsFalse) {
    auto root = std::filesystem::temp_directory_path() / ("catmerge-del-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "a" / "b");
    // The temporary stream closes at the end of the statement, so the file is written before the
    // folder is deleted.
    std::ofstream(root / "f.txt") << "x";
    std::ofstream(root / "a" / "b" / "g.txt") << "y";
    EXPECT_TRUE(SDKTool::DeleteADirectory(root.string()));
    EXPECT_FALSE(std::filesystem::exists(root));
    // The folder is already gone, and having nothing to delete is reported as false.
    EXPECT_FALSE(SDKTool::DeleteADirectory(root.string()));
}

TEST_F(SDKToolTest, SetParticleLayerReachesInactiveSystemsAndKeepsOrderBelowZero) {
    auto* root = engine::GameObject::create("root");
    auto* child = engine::GameObject::create("child", root);
    auto* a = root->AddComponent<engine::ugui::ParticleSystem>();
    auto* b = child->AddComponent<engine::ugui::ParticleSystem>();
    child->SetActive(false);
    // A value other than the default, so that the negative order below can be seen to leave it
    // alone.
    b->sortingOrder = 7;
    // The order of -1 changes only the layer name; the later call with 3 replaces the order as
    // well, on the inactive child too.
    SDKTool::SetParticleLayer(root, "UI", -1);
    EXPECT_EQ(a->sortingLayerName, "UI");
    EXPECT_EQ(b->sortingLayerName, "UI");
    EXPECT_EQ(b->sortingOrder, 7);
    SDKTool::SetParticleLayer(root, "Top", 3);
    EXPECT_EQ(a->sortingOrder, 3);
    EXPECT_EQ(b->sortingOrder, 3);
}

// Against the stand-in back end: the client configuration round trip.
class SDKToolBackendTest : public NetTest {
protected:
    // The back end, the client settings and the signed header all take this one key; if they
    // differed, the back end would refuse the requests.
    static constexpr const char* kKey = "test-signing-key";
    SDKToolBackendTest() {
        backend::BackendConfig config;
        config.settings = {{"auth", {{"signingKey", kKey}}}, {"partner", {{"appSecret", "test-partner-secret"}}}};
        config.log = [](std::string_view) {};
        service = std::make_unique<backend::Backend>(config);
        service->start();
        ServiceSettings settings;
        settings.productionHost = service->baseUrl();
        settings.testHost = service->baseUrl();
        settings.signingKey = kKey;
        // Replaces the hosts that the NetTest constructor had pointed at the loopback server.
        FrameConst::SetServiceSettings(settings);
    }
    ~SDKToolBackendTest() override {
        // Ends the client side before the service stops. The base destructor resets it again,
        // which does nothing on an empty optional.
        web.reset();
        service->stop();
    }
    void signedLogin() {
        FrameConst::loginInfo = std::make_shared<LoginInfo>();
        FrameConst::AdHeader = *HeaderUtils::SignHeader(R"({"prdId":"40726","deviceId":"dev-7"})", 1700000000, kKey);
    }
    std::unique_ptr<backend::Backend> service;
};

TEST_F(SDKToolBackendTest, GetConfigParsesTheConfigurationText) {
    signedLogin();
    std::optional<ConfigModel> model;
    std::optional<std::string> failure;
    SDKTool::GetConfig([&](const ConfigModel& m) { model = m; }, [&](const std::string& f) { failure = f; });
    ASSERT_TRUE(pumpUntil([&] { return model || failure; }));
    // The message is evaluated only when the model is missing, and the pump has then ended because
    // failure was set, so the dereference is valid.
    ASSERT_TRUE(model) << *failure;
    ASSERT_TRUE(model->OKSpin);
    EXPECT_EQ(model->OKSpin->AppKey, "okspin-catmerge");
    ASSERT_TRUE(model->OKSpin->home);
    EXPECT_EQ(model->OKSpin->home->Placement, "okspin_home");
}

TEST_F(SDKToolBackendTest, GetConfigReportsRefusalsAndBrokenConfigurations) {
    // An unsigned header is refused with 401; a configuration that is not an object fails to parse.
    FrameConst::AdHeader = R"({"prdId":"40726","deviceId":"dev-7","signature":"00"})";
    std::optional<std::string> failure;
    SDKTool::GetConfig([](const ConfigModel&) { ADD_FAILURE(); }, [&](const std::string& f) { failure = f; });
    ASSERT_TRUE(pumpUntil([&] { return failure.has_value(); }));
    EXPECT_GE(logsContaining("请求通用配置失败"), 1);

    signedLogin();
    // The array is valid JSON and the request is now signed, so the failure has to come from
    // reading the configuration and not from the signature.
    ASSERT_TRUE(service->setConfig("gameConfigs.client_json", nlohmann::ordered_json::array({1, 2})).ok());
    // Without this the text from the first request would end the next pump at once.
    failure.reset();
    SDKTool::GetConfig([](const ConfigModel&) { ADD_FAILURE(); }, [&](const std::string& f) { failure = f; });
    ASSERT_TRUE(pumpUntil([&] { return failure.has_value(); }));
    EXPECT_FALSE(failure->empty());
}

}  // namespace
