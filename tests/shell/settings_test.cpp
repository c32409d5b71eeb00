// SPDX-License-Identifier: MIT
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "shell/shell_fixture.h"

namespace shelltest {
namespace {

using shell::Json;
using shell::Settings;

// Checks how settings are built from defaults plus a JSON of overrides, and how one key is changed
// or read by its dotted name. Parsing gives either settings or an error text that names the bad
// key. Changing a key yields a new object and leaves the old one as it was, so a refused change
// costs nothing. Secrets are masked when shown but stay whole in the typed fields.
TEST(ShellSettings, DefaultsParseAndMatchTheShippedFile) {
    auto defaults = Settings::fromJson(Json::object());
    ASSERT_TRUE(defaults) << defaults.error();
    EXPECT_EQ(defaults->classes.helper, "com.catmerge.shell.GameHelper");
    EXPECT_EQ(defaults->ads.rewarded, (std::vector<std::string>{"loadShow", "playFinish", "rewardFinish", "close"}));
    EXPECT_TRUE(defaults->signingKey.empty());

    auto file = Settings::readFile(std::filesystem::path(CATMERGE_SOURCE_DIR) / "resources/shell/config.json");
    ASSERT_TRUE(file) << file.error();
    auto shipped = Settings::fromJson(file.value());
    ASSERT_TRUE(shipped) << shipped.error();
    // The shipped file only adds the development key; every other value is the default.
    Json withoutKey = shipped->document;
    // Blanking the key lets the two documents be compared whole, so a default changed in one place
    // and not in the other fails here.
    withoutKey["auth"]["signingKey"] = "";
    EXPECT_EQ(withoutKey, defaults->document);
}

TEST(ShellSettings, BadValuesAreRefusedWithTheirKey) {
    struct Case {
        Json overrides;
        // A part of the expected error, looked up with find, so wording around it may change.
        const char* errorHas;
    } cases[] = {
        {{{"login", {{"fial", true}}}}, "login.fial: unknown setting"},
        {{{"nope", 1}}, "nope: unknown setting"},
        {{{"login", true}}, "login: must be an object"},
        {{{"login", {{"fail", "yes"}}}}, "login.fail: must be true or false"},
        {{{"ads", {{"delay", -1}}}}, "ads.delay: must be a number of seconds"},
        {{{"ads", {{"fill", 1.5}}}}, "ads.fill: must be true, false or a share"},
        {{{"ads", {{"sequence", "loadShow,done"}}}}, "'done' is no ad event"},
        {{{"versionCode", 1.5}}, "versionCode: must be a whole number"},
        {{{"locale", "en|US"}}, "locale: must not hold '|'"},
        {{{"backend", {{"url", "ftp://x"}}}}, "backend.url: must start with http"},
        {{{"classes", {{"helper", ""}}}}, "classes.helper: must be a non-empty text"},
        {{{"installed", {1, 2}}}, "installed: must be a list of texts"},
        {Json::array(), "must be a JSON object"},
    };
    for (const auto& c : cases) {
        auto s = Settings::fromJson(c.overrides);
        ASSERT_FALSE(s) << c.overrides.dump();
        EXPECT_NE(s.error().find(c.errorHas), std::string::npos) << s.error();
    }
}

TEST(ShellSettings, OneKeyChangesAndTypedValues) {
    auto s = Settings::fromJson(Json::object()).value();
    // The text "true" is parsed to a boolean first; as a text it would be refused, as "yes" is for
    // this key in the table above.
    auto changed = s.with("login.fail", Settings::parseValueText("true"));
    ASSERT_TRUE(changed);
    EXPECT_TRUE(changed->login.fail);
    EXPECT_EQ(changed->value("login.fail"), true);
    // Plain words stay texts; numbers and lists are JSON.
    EXPECT_EQ(Settings::parseValueText("en-US"), "en-US");
    EXPECT_EQ(Settings::parseValueText("0.25"), 0.25);
    auto installed = s.with("installed", Settings::parseValueText(R"(["a","b"])"));
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->installed, (std::vector<std::string>{"a", "b"}));
    // A list setting also takes one text: "a, b" is split at the comma and the space dropped.
    EXPECT_EQ(s.with("installed", "a, b").value().installed, (std::vector<std::string>{"a", "b"}));
    auto fill = s.with("ads.fill", 0.25);
    EXPECT_DOUBLE_EQ(fill->ads.fill, 0.25);
    // A null takes the override away: the fill goes from 0.25 back to its default of 1.0.
    EXPECT_DOUBLE_EQ(fill->with("ads.fill", nullptr).value().ads.fill, 1.0);

    EXPECT_FALSE(s.with("login", Json::object()));  // a group, not a setting
    EXPECT_FALSE(s.with("login.fial", true));
    // Reading an unknown key gives null and no error, unlike changing one.
    EXPECT_TRUE(s.value("login.fial").is_null());

    auto keyed = s.with("auth.signingKey", "SecretKey0123456").value();
    EXPECT_EQ(keyed.value("auth.signingKey"), "***");
    EXPECT_EQ(keyed.shown()["auth"]["signingKey"], "***");

    // The advertising id is the player's: shown masked, while the shell still answers it.
    EXPECT_EQ(s.value("adId"), "***");
    EXPECT_EQ(s.shown()["adId"], "***");
    EXPECT_FALSE(s.adId.empty());
    // An empty id is shown as empty, not as "***", so one can see that it is unset.
    EXPECT_EQ(s.with("adId", "").value().value("adId"), "");
}

}  // namespace
}  // namespace shelltest
