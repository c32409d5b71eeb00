// SPDX-License-Identifier: MIT
#include "backend/assist.h"

#include "backend_fixture.h"

namespace backend::test {
namespace {

// Covers two small account requests: uploading the conversion data of an install, and changing a
// user's country with an access code. Both are signed as a device; the tests send one good request
// among many bad ones and then look at the stored uploads or at the next login to see that only
// the good one had an effect. The country request exists only while admin.updateCountryCode is
// set.
constexpr char kUploadPath[] = "/overseas_account_service/api/appsflyer/uploadTransformInfo";
constexpr char kCountryPath[] = "/overseas_account_service/api/assist/update_country";

class AssistTest : public BackendTest {
protected:
    // The query goes into the URL as it is, so callers must pass text that needs no escaping.
    HttpReply get(const std::string& query, const std::string& device = "device-1") {
        httplib::Headers headers{{"Authorization", signedHeader(device)}};
        return toReply(client->Get(std::string(kCountryPath) + "?" + query, headers));
    }
    // The login reply holds the id as a number; the query needs it as text.
    std::string userIdOf(const nlohmann::json& login) {
        return std::to_string(login["loginInfo"]["accountDto"]["userId"].get<std::int64_t>());
    }
};

TEST_F(AssistTest, AnUploadKeepsTheConversionObjectAndRefusesAnythingElse) {
    login("device-1");
    // conversionInfo is a text that itself contains a JSON object, not a nested object.
    HttpReply ok = post(kUploadPath, {{"conversionInfo", R"({"af_status":"Organic","is_first_launch":"false"})"}});
    ASSERT_EQ(ok.status, 200) << ok.text;
    EXPECT_EQ(ok.body["code"], 0);

    // In order: the member missing, text that is not JSON, an array, a number, a nested object in
    // place of text, and a text over the size limit. The last puts kMaxConversionInfoBytes letters
    // inside 8 more characters of JSON.
    const nlohmann::json refused[] = {
        nlohmann::json::object(),
        {{"conversionInfo", "not json"}},
        {{"conversionInfo", "[1,2]"}},
        {{"conversionInfo", 5}},
        {{"conversionInfo", {{"af_status", "Organic"}}}},
        {{"conversionInfo", "{\"a\":\"" + std::string(AssistService::kMaxConversionInfoBytes, 'x') + "\"}"}},
    };
    for (const auto& data : refused) {
        HttpReply r = post(kUploadPath, data);
        // Only the first 80 characters are printed, since the oversized case would flood the log.
        EXPECT_EQ(r.status, 400) << data.dump().substr(0, 80);
        EXPECT_EQ(r.body["code"], 400);
    }

    auto uploads = backend->attributionUploads("device-1");
    // One entry: the accepted upload was kept and none of the refused ones were.
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0]["conversionInfo"]["af_status"], "Organic");
    EXPECT_TRUE(backend->attributionUploads("device-2").empty());
    // An upload needs an account.
    EXPECT_EQ(post(kUploadPath, {{"conversionInfo", "{}"}}, "device-2").body["code"], 403);
}

TEST_F(AssistTest, TheCountryChangeAnswersOnlyWithItsCodeAndOnlyForTheCaller) {
    const std::string me = userIdOf(login("device-1"));
    const std::string other = userIdOf(login("device-2"));

    // Without a configured code the path answers 404, even to a request that is otherwise
    // complete.
    EXPECT_EQ(get("pw=7158&userId=" + me + "&country=TH").status, 404);
    ASSERT_TRUE(backend->setConfig("admin.updateCountryCode", "7158"));

    struct Case {
        std::string query;
        int status;
    };
    // 401 is for a missing or wrong code, compared as a whole, so 71580 fails too. 403 is for a
    // user id that is not exactly the caller's, including one with a trailing x. 400 is for a
    // country that is not two letters.
    const Case cases[] = {
        {"userId=" + me + "&country=TH", 401},
        {"pw=7159&userId=" + me + "&country=TH", 401},
        {"pw=71580&userId=" + me + "&country=TH", 401},
        {"pw=7158&userId=" + other + "&country=TH", 403},
        {"pw=7158&country=TH", 403},
        {"pw=7158&userId=" + me + "x&country=TH", 403},
        {"pw=7158&userId=" + me + "&country=THA", 400},
        {"pw=7158&userId=" + me + "&country=T1", 400},
        {"pw=7158&userId=" + me, 400},
    };
    for (const auto& c : cases) EXPECT_EQ(get(c.query).status, c.status) << c.query;
    // After all the refusals the country is still the one from the first login.
    EXPECT_EQ(login("device-1")["loginInfo"]["accountDto"]["countryCode"], "ID");

    HttpReply r = get("pw=7158&userId=" + me + "&country=th");
    ASSERT_EQ(r.status, 200) << r.text;
    // The country is stored in upper case here, while a login keeps the code as it was sent.
    EXPECT_EQ(r.body["data"]["countryCode"], "TH");
    const auto next = login("device-1");
    EXPECT_EQ(next["loginInfo"]["accountDto"]["countryCode"], "TH");
    // The currency follows the new country at the next login, and device-2 below keeps its own.
    EXPECT_EQ(next["loginInfo"]["accountDto"]["currency"], "THB");
    EXPECT_EQ(login("device-2")["loginInfo"]["accountDto"]["countryCode"], "ID");
}

TEST_F(AssistTest, AnEmptyAccessCodeIsNoSetting) {
    EXPECT_FALSE(backend->setConfig("admin.updateCountryCode", ""));
    // The code must be a text; a number is refused even with the same digits.
    EXPECT_FALSE(backend->setConfig("admin.updateCountryCode", 7158));
    EXPECT_FALSE(backend->setConfig("admin.other", "x"));
    EXPECT_TRUE(backend->setConfig("admin.updateCountryCode", "7158"));
    // Null removes the setting, which switches the request off again.
    EXPECT_TRUE(backend->setConfig("admin.updateCountryCode", nullptr));
    // Nobody has logged in during this test, and the answer is still 404 and not 403: the missing
    // setting is noticed before the account.
    EXPECT_EQ(get("pw=7158&userId=1&country=TH").status, 404);
}

}  // namespace
}  // namespace backend::test
