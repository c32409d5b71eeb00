// SPDX-License-Identifier: MIT
#include "backend/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "backend_fixture.h"

namespace backend {
namespace {

using Json = nlohmann::ordered_json;

// Checks how a JSON document becomes a Settings object, how refusals name the dotted path at
// fault, and how a single value is replaced by path. Settings::fromJson judges a whole document,
// while Settings::withValue takes a document and returns an edited one. withSecrets lays a case's
// overrides over the fixture's document as a JSON merge patch: objects merge member by member, but
// an array replaces the old one whole. A case can therefore spoil one value and leave the secrets
// in place. The last two tests read their documents from disk.
Json withSecrets(Json overrides) {
    Json doc = test::testSettings();
    doc.merge_patch(overrides);
    return doc;
}

TEST(Settings, SecretsHaveNoDefault) {
    auto none = Settings::fromJson(Json::object());
    ASSERT_FALSE(none.ok());
    EXPECT_NE(none.error().message.find("auth.signingKey"), std::string::npos);

    // With the signing key given, the complaint must move on to the next secret.
    auto noPartner = Settings::fromJson({{"auth", {{"signingKey", "k"}}}});
    ASSERT_FALSE(noPartner.ok());
    EXPECT_NE(noPartner.error().message.find("partner.appSecret"), std::string::npos);

    auto both = Settings::fromJson(test::testSettings());
    ASSERT_TRUE(both.ok()) << both.error().message;
    EXPECT_EQ((*both)->auth.signingKey, test::kTestKey);
    // The device override test relies on this 1 when it expects it for Balance without setting it.
    for (int v : (*both)->switches) EXPECT_EQ(v, 1);
}

TEST(Settings, RefusesUnknownOrMistypedSettings) {
    // mentions is searched for as a substring, so the wording around the path may change freely.
    struct Case {
        const char* name;
        Json overrides;
        const char* mentions;
    };
    // Indexes in the expected paths count within the case's own array, since the patch replaces
    // the list. A duplicate is blamed on the later entry, hence coins.1. When no single entry is
    // at fault, as with too few sign-in days or weights that add up to 0, the path stops at
    // awards.
    const Case cases[] = {
        {"unknown section", {{"switchs", {{"Slot", 1}}}}, "switchs"},
        {"unknown switch", {{"switches", {{"Slott", 1}}}}, "switches.Slott"},
        {"switch not integer", {{"switches", {{"Slot", "1"}}}}, "switches.Slot"},
        {"flag not boolean", {{"login", {{"mstatus", "yes"}}}}, "login.mstatus"},
        {"device member", {{"devices", {{"d1", {{"country", "TH"}}}}}}, "devices.d1.country"},
        {"device switch", {{"devices", {{"d1", {{"switches", {{"Slot", 1.5}}}}}}}}, "devices.d1.switches.Slot"},
        {"empty coin code",
         {{"coins", {{{"sysCode", ""}, {"configName", "x"}, {"icon", ""}, {"withdrawAble", 0}, {"convertCoin", 1}}}}},
         "coins.0.sysCode"},
        {"coin twice",
         {{"coins",
           {{{"sysCode", "a"}, {"configName", "x"}, {"icon", ""}, {"withdrawAble", 0}, {"convertCoin", 1}},
            {{"sysCode", "a"}, {"configName", "y"}, {"icon", ""}, {"withdrawAble", 0}, {"convertCoin", 1}}}}},
         "coins.1.sysCode"},
        {"threads", {{"server", {{"threads", 0}}}}, "server.threads"},
        {"targets", {{"partner", {{"targets", "11040000832475"}}}}, "partner.targets"},
        {"clock offset", {{"server", {{"clockOffsetSeconds", 1.5}}}}, "server.clockOffsetSeconds"},
        {"sign-in days",
         {{"games", {{"Checkin", {{"awards", Json::array({{{"sysCode", "item_2"}, {"amount", 1}}})}}}}}},
         "games.Checkin.awards"},
        {"all weights 0",
         {{"games", {{"LuckyWheel", {{"awards", {{{"sysCode", "item_2"}, {"amount", 1}, {"weight", 0}}}}}}}}},
         "games.LuckyWheel.awards"},
        {"sector member",
         {{"games", {{"LuckyWheel", {{"awards", {{{"sysCode", "item_2"}, {"amount", 1}, {"wieght", 2}}}}}}}}},
         "games.LuckyWheel.awards.0.wieght"},
        {"sector coin",
         {{"games", {{"LuckyWheel", {{"awards", {{{"sysCode", "item_9"}, {"amount", 1}}}}}}}}},
         "games.LuckyWheel.awards.0.sysCode"},
    };
    for (const auto& c : cases) {
        auto r = Settings::fromJson(withSecrets(c.overrides));
        // Stops at the first accepted document, because error() below needs a failed result.
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_NE(r.error().message.find(c.mentions), std::string::npos) << c.name << ": " << r.error().message;
    }
}

TEST(Settings, DeviceOverridesApplyToThatDeviceOnly) {
    // Sets Slot at both levels, 0 for everyone and 2 for d1, so the two sources can be told apart.
    auto s = Settings::fromJson(withSecrets(
        {{"switches", {{"Slot", 0}}}, {"devices", {{"d1", {{"switches", {{"Slot", 2}, {"Balance", 0}}}}}}}}));
    ASSERT_TRUE(s.ok()) << s.error().message;
    const auto slot = *switchIndex("Slot");
    const auto balance = *switchIndex("Balance");
    EXPECT_EQ((*s)->switchesFor("d1")[slot], 2);
    EXPECT_EQ((*s)->switchesFor("d1")[balance], 0);
    // d2 has no entry of its own and falls back to the shared switches: the 0 set above and the
    // untouched 1.
    EXPECT_EQ((*s)->switchesFor("d2")[slot], 0);
    EXPECT_EQ((*s)->switchesFor("d2")[balance], 1);
}

TEST(Settings, WithValueFollowsDottedPathsAndPointers) {
    // Copies the document, because the Settings it comes from is a temporary that ends with this
    // statement.
    const Json doc = (*Settings::fromJson(test::testSettings()))->document;

    auto dotted = Settings::withValue(doc, "devices.dev-1.countryCode", "TH");
    ASSERT_TRUE(dotted.ok());
    EXPECT_EQ((*dotted)["devices"]["dev-1"]["countryCode"], "TH");

    // A leading slash selects JSON Pointer syntax. It is needed here because the dotted form would
    // split my.device into two members.
    auto pointer = Settings::withValue(doc, "/devices/my.device/mstatus", true);
    ASSERT_TRUE(pointer.ok());
    EXPECT_EQ((*pointer)["devices"]["my.device"]["mstatus"], true);

    // A numeric segment indexes into an existing list.
    auto listEntry = Settings::withValue(doc, "coins.1.convertCoin", 500);
    ASSERT_TRUE(listEntry.ok());
    EXPECT_EQ((*listEntry)["coins"][1]["convertCoin"], 500);

    // An index past the end is refused, not appended. Stepping inside a string, an empty segment
    // and an empty path fail as well.
    EXPECT_FALSE(Settings::withValue(doc, "coins.9.convertCoin", 1).ok());
    EXPECT_FALSE(Settings::withValue(doc, "auth.signingKey.inner", 1).ok());
    EXPECT_FALSE(Settings::withValue(doc, "switches..Slot", 1).ok());
    EXPECT_FALSE(Settings::withValue(doc, "", 1).ok());
}

TEST(Settings, ShippedConfigurationIsValid) {
    auto doc = Settings::readFile(std::string(CATMERGE_SOURCE_DIR) + "/resources/backend/config.json");
    ASSERT_TRUE(doc.ok()) << doc.error().message;
    auto s = Settings::fromJson(*doc);
    ASSERT_TRUE(s.ok()) << s.error().message;
    // The cast matters: std::isalnum is undefined for negative values, which a plain char can
    // hold. Empty text passes, so the size checks below are what exclude an empty secret.
    auto alnum = [](const std::string& t) {
        for (char c : t) {
            if (!std::isalnum(static_cast<unsigned char>(c))) return false;
        }
        return true;
    };
    EXPECT_EQ((*s)->auth.signingKey.size(), 16u);
    EXPECT_TRUE(alnum((*s)->auth.signingKey));
    EXPECT_EQ((*s)->partner.appSecret.size(), 32u);
    EXPECT_TRUE(alnum((*s)->partner.appSecret));
    EXPECT_TRUE((*s)->gameConfigTexts.count("client_json"));
}

TEST(Settings, ReadFileReportsMissingAndMalformedFiles) {
    auto missing = Settings::readFile("/nonexistent/backend-config.json");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().message.find("/nonexistent/backend-config.json"), std::string::npos);

    // The process id keeps test runs going on at the same time from sharing a file.
    const auto path =
        std::filesystem::temp_directory_path() / ("backend-settings-" + std::to_string(::getpid()) + ".json");
    {
        // The inner block closes the stream, so the text is on disk before readFile opens it.
        std::ofstream out(path);
        out << "{\"auth\": {\"signingKey\": \"k\",}}";
    }
    auto malformed = Settings::readFile(path.string());
    // Removed before the assertions, so a failure leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_FALSE(malformed.ok());
    EXPECT_NE(malformed.error().message.find("not valid JSON"), std::string::npos);
}

}  // namespace
}  // namespace backend
