// SPDX-License-Identifier: MIT
#include "reward/core/languages_tool.h"

#include <functional>
#include <vector>

#include "core_fixture.h"
#include "engine/ugui/graphic.h"

namespace rewardtest {
namespace {

using catmerge::ECountryCode;
using catmerge::LanguagesTool;
using catmerge::SystemLanguage;

// Checks how the display language is chosen, stored and applied to labels. A choice comes from a
// stored code, from a device language that maps directly to a code, or from a locale query whose
// answer arrives later through a bridge callback. Because answers can be late, several tests hold
// back a callback and fire it after a newer choice or a restart. The sheet has a single row with a
// different text in each column, so the text returned for GET tells which column was read.
const char* kSheet = R"({"SheetName":"KDLanguages","WorksheetName":"Sheet1","dataArray":[
  {"key":"GET","chinese":"领取","english":"Get","russian":"Получить","filipino":"Kunin","korean":"받기",
   "malay":"Dapatkan","portuguese":"Pegar","japanese":"受け取る","thai":"รับ","spanish":"Obtener",
   "indonesian":"Ambil","vietnamese":"Nhận"}]})";

class LanguagesToolTest : public RewardCoreTest {
protected:
    // The sheets are written here so that they exist before a test first calls Ins().
    LanguagesToolTest() {
        writeResource("KDLanguages.json", kSheet);
        writeResource("KDCountry.json", R"({"SheetName":"KDCountry","dataArray":[]})");
    }
    // A new start of the app: the instance is made again from the stored code.
    LanguagesTool& restart() {
        // Stored preferences survive the reset; only the instance goes. The recorded calls are
        // cleared before Ins(), since creating the instance can itself send a locale query, and
        // localeQueries() should count just that one.
        LanguagesTool::ResetForTests();
        bridge->calls.clear();
        return LanguagesTool::Ins();
    }
    std::size_t localeQueries() { return bridge->callsOf("GetLanguagesAndCountry").size(); }
};

TEST_F(LanguagesToolTest, EveryCodeReadsItsColumn) {
    auto& tool = LanguagesTool::Ins();
    // Codes need not have a column of their own: 8, 9 and 10 share the Spanish one, and 14 reads
    // English just as 0 does.
    const std::pair<int, const char*> cases[] = {
        {0, "Get"},      {1, "Получить"}, {2, "Kunin"}, {3, "받기"},    {4, "Dapatkan"},
        {5, "Pegar"},    {6, "受け取る"}, {7, "รับ"},    {8, "Obtener"}, {9, "Obtener"},
        {10, "Obtener"}, {11, "Ambil"},   {12, "Nhận"}, {13, "领取"},   {14, "Get"},
    };
    for (auto [code, text] : cases) {
        tool.ChangeLanguages(code);
        EXPECT_EQ(tool.GetTextByKey("GET"), text) << code;
        EXPECT_EQ(prefs->GetInt(LanguagesTool::LanguagesKey), code);
    }
    EXPECT_EQ(tool.GetTextByKey("no such key"), "");
}

TEST_F(LanguagesToolTest, AMappedDeviceLanguageNeedsNoLocaleAndStoresNothing) {
    auto& tool = LanguagesTool::Ins();
    // Drops the query sent by the first start, so that the count below covers this choice alone.
    bridge->calls.clear();
    tool.ChangeLanguages(SystemLanguage::Portuguese, false);
    EXPECT_EQ(tool.GetCountryCode(), ECountryCode::BR);
    EXPECT_EQ(tool.GetTextByKey("GET"), "Pegar");
    EXPECT_EQ(localeQueries(), 0u);
    EXPECT_FALSE(prefs->HasKey(LanguagesTool::LanguagesKey));
}

TEST_F(LanguagesToolTest, AnEnglishDeviceTakesItsCodeFromTheLocale) {
    // Off the device the system language is English: the first start asks the locale.
    auto& tool = LanguagesTool::Ins();
    EXPECT_EQ(tool.GetCountryCode(), ECountryCode::NONE);
    ASSERT_EQ(localeQueries(), 1u);
    // The region decides for en-PH, as en-US with the same language gives NONE. For Malay the bare
    // language is enough. An empty locale also ends in NONE.
    const std::pair<const char*, ECountryCode> cases[] = {
        {"en-PH", ECountryCode::PH},   {"ms-MY", ECountryCode::MY}, {"ms", ECountryCode::MY},
        {"en-US", ECountryCode::NONE}, {"", ECountryCode::NONE},
    };
    for (auto [locale, code] : cases) {
        // The one query is answered again and again; with no newer choice in between, each answer
        // still applies.
        bridge->answer("GetLanguagesAndCountry", locale);
        EXPECT_EQ(tool.GetCountryCode(), code) << locale;
    }
    // A code found by the first start's own query is not a pick by the player, so it is not
    // stored.
    EXPECT_FALSE(prefs->HasKey(LanguagesTool::LanguagesKey));
}

TEST_F(LanguagesToolTest, APickedLanguageSurvivesARestart) {
    LanguagesTool::Ins().ChangeLanguages(SystemLanguage::Spanish, true);
    EXPECT_EQ(prefs->GetInt(LanguagesTool::LanguagesKey), 8);
    auto& again = restart();
    EXPECT_EQ(again.GetCountryCode(), ECountryCode::AR);
    EXPECT_EQ(again.GetTextByKey("GET"), "Obtener");
    // A stored code settles the language at once, so the restart has nothing to ask.
    EXPECT_EQ(localeQueries(), 0u);
}

TEST_F(LanguagesToolTest, APickedLanguageOutsideTheMappingIsStoredAsTheLocaleGivesIt) {
    auto& tool = LanguagesTool::Ins();
    tool.ChangeLanguages(SystemLanguage::Spanish, true);
    // English has no direct code, so this pick sends a locale query and its code is known only
    // once the answer is in.
    tool.ChangeLanguages(SystemLanguage::English, true);
    ASSERT_TRUE(bridge->answer("GetLanguagesAndCountry", "ms-MY"));
    EXPECT_EQ(tool.GetCountryCode(), ECountryCode::MY);
    // The answer to a stored pick is stored too: 4 replaces the 8 left by Spanish.
    EXPECT_EQ(prefs->GetInt(LanguagesTool::LanguagesKey), 4);

    auto& again = restart();  // not back to Spanish
    EXPECT_EQ(again.GetCountryCode(), ECountryCode::MY);
    EXPECT_EQ(again.GetTextByKey("GET"), "Dapatkan");
}

TEST_F(LanguagesToolTest, AnAnswerForAnEarlierInstanceIsDropped) {
    LanguagesTool::Ins();
    // The callback is copied out because restart() clears the recorded calls.
    auto stale = bridge->callsOf("GetLanguagesAndCountry").front()->callback;
    auto& again = restart();
    again.ChangeLanguages(SystemLanguage::Thai, false);
    // The old instance is gone by now; its answer must neither reach the new one nor replace Thai.
    stale("en-PH");
    EXPECT_EQ(again.GetCountryCode(), ECountryCode::TH);
}

TEST_F(LanguagesToolTest, ALateLocaleAnswerNeverOverwritesALaterChoice) {
    struct Case {
        const char* name;
        std::function<void(LanguagesTool&)> choose;
        ECountryCode code;
    };
    const std::vector<Case> cases = {
        {"a mapped pick", [](LanguagesTool& t) { t.ChangeLanguages(SystemLanguage::Thai, true); }, ECountryCode::TH},
        {"a pick by index", [](LanguagesTool& t) { t.ChangeLanguages(3); }, ECountryCode::KR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the code stored by the previous case would spare the restart its locale
        // query, and there would be no late answer to test.
        prefs->DeleteAll();
        auto& tool = restart();  // the first start's locale query is out
        ASSERT_EQ(localeQueries(), 1u);
        c.choose(tool);
        ASSERT_TRUE(bridge->answer("GetLanguagesAndCountry", "ms-MY"));
        EXPECT_EQ(tool.GetCountryCode(), c.code);
        // The default of -1 is no language code, so a key that was never written fails the check
        // instead of passing as some language.
        EXPECT_EQ(prefs->GetInt(LanguagesTool::LanguagesKey, -1), static_cast<int>(c.code));
        EXPECT_EQ(restart().GetCountryCode(), c.code);
    }
}

TEST_F(LanguagesToolTest, OnlyTheLatestOfTwoLocaleQueriesApplies) {
    auto& tool = LanguagesTool::Ins();
    auto first = bridge->callsOf("GetLanguagesAndCountry").front()->callback;
    // This second query replaces the first one, whose callback was copied above and can still
    // fire.
    tool.ChangeLanguages(SystemLanguage::English, true);
    ASSERT_EQ(localeQueries(), 2u);
    ASSERT_TRUE(bridge->answer("GetLanguagesAndCountry", "en-PH"));
    first("ms-MY");  // the first start's answer arrives last
    EXPECT_EQ(tool.GetCountryCode(), ECountryCode::PH);
    // The code is stored because the second query belongs to a pick made with storing on; the late
    // ms-MY changes neither the current nor the stored code.
    EXPECT_EQ(prefs->GetInt(LanguagesTool::LanguagesKey, -1), static_cast<int>(ECountryCode::PH));
}

TEST_F(LanguagesToolTest, AStoredCodeOutsideTheEnumerationReadsAsEnglish) {
    // The codes tried above end at 14, so 77 stands for a damaged or foreign setting.
    prefs->SetInt(LanguagesTool::LanguagesKey, 77);
    auto& tool = restart();
    EXPECT_EQ(tool.GetCountryCode(), ECountryCode::NONE);
    EXPECT_EQ(tool.GetTextByKey("GET"), "Get");
}

TEST_F(LanguagesToolTest, WithoutSheetsEveryTextIsEmpty) {
    // Unreadable JSON must not stop the start: lookups give empty text and the log names the
    // sheet.
    writeResource("KDLanguages.json", "{ not json");
    auto& tool = restart();
    EXPECT_EQ(tool.GetTextByKey("GET"), "");
    EXPECT_TRUE(logged("KDLanguages"));
}

TEST_F(LanguagesToolTest, LabelsTakeTheirTextAndTheThaiFontWhenTheyStart) {
    LanguagesTool::Ins().ChangeLanguages(SystemLanguage::Thai, false);
    auto* obj = eng->createObject("label");
    auto* label = obj->AddComponent<engine::ugui::Text>();
    auto* location = obj->AddComponent<catmerge::LocationController>();
    location->id = "GET";
    auto* other = eng->createObject("other");
    auto* otherLabel = other->AddComponent<engine::ugui::Text>();
    other->AddComponent<catmerge::LanguageText>()->LanguageKey = "GET";
    // One tick starts both components, which is when they fill in their labels.
    eng->tick(0.02f);
    EXPECT_EQ(label->text(), "รับ");
    EXPECT_EQ(label->font, "Res/Font/NotoSerifThai-Bold");
    EXPECT_EQ(otherLabel->text(), "รับ");
    // LanguageText sets the text alone; the Thai font comes with LocationController.
    EXPECT_EQ(otherLabel->font, "Arial");
}

}  // namespace
}  // namespace rewardtest
