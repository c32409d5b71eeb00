// SPDX-License-Identifier: MIT
// LanguagesTool: the reward layer's user-facing texts by key.
//
// Texts come from the sheet "KDLanguages" (one row per key, one column per
// language; format in docs/reward-assets.md), in the column of the current
// language-and-country code. The code follows the device language at first
// start and the language the player picks in the game's settings afterwards;
// "languages_save_key" keeps it across starts.
//
// A language outside the engine-language mapping (English and others) takes
// its code from the device locale ("ms-MY" -> MY, "*-PH" -> PH, else NONE).
// When the player picked it (isSave), the code the locale gives is what is
// stored, so the choice survives a restart. The locale answers late; it only
// applies when no language was chosen since its query went out, so a pick made
// meanwhile is never overwritten by an earlier question's answer.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"

namespace engine::ugui {
class Text;
}

namespace catmerge {

enum class ECountryCode : int {
    NONE = 0,
    RU = 1,
    PH = 2,
    KR = 3,
    MY = 4,
    BR = 5,
    JP = 6,
    TH = 7,
    AR = 8,
    MX = 9,
    CO = 10,
    ID = 11,
    VN = 12,
    ZH = 13,
    EN = 14,
};

std::string_view toString(ECountryCode code);

// The engine's system-language numbers that the reward layer distinguishes.
enum class SystemLanguage : int {
    Chinese = 6,
    English = 10,
    French = 14,
    German = 15,
    Indonesian = 20,
    Japanese = 22,
    Korean = 23,
    Portuguese = 28,
    Russian = 30,
    Spanish = 34,
    Thai = 36,
    Vietnamese = 39,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Unknown = 42,
};

// The system language of a device language code ("pt", "zh", "in" or "id");
// Unknown for a code without one.
SystemLanguage systemLanguageOfCode(std::string_view code);

struct KDLanguagesData {
    std::string key, chinese, english, russian, filipino, korean, malay, portuguese, japanese, thai, spanish,
        indonesian, vietnamese;
};

struct KDCountryData {
    std::string countrycode, country, languagestips, languages;
};

struct KDLanguages {
    std::string SheetName;
    std::string WorksheetName;
    std::vector<KDLanguagesData> dataArray;
};

struct KDCountry {
    std::string SheetName;
    std::string WorksheetName;
    std::vector<KDCountryData> dataArray;
};

class LanguagesTool {
public:
    static constexpr const char* LanguagesKey = "languages_save_key";
    static constexpr const char* kLanguagesAsset = "KDLanguages";
    static constexpr const char* kCountryAsset = "KDCountry";

    static LanguagesTool& Ins();
    static void ResetForTests();

    std::string GetTextByKey(std::string_view key) const;
    // `pattern` with every "{N}" replaced by args[N]; places without an argument stay.
    static std::string Format(std::string_view pattern, const std::vector<std::string>& args);
    void ChangeLanguages(SystemLanguage language, bool isSave);
    void ChangeLanguages(int index);
    ECountryCode GetCountryCode() const { return _eCountryCode; }
    bool IsThai() const { return _eCountryCode == ECountryCode::TH; }

    // Font names of the labels.
    const std::string& ThaiFont() const { return m_thaiFont; }
    const std::string& DefaultFont() const { return m_defaultFont; }
    // Kept only while no default font is held.
    void SetDefaultFont(const std::string& font);

    // Applies a locale answer ("ms-MY") as the device-locale step does.
    void ApplyLocale(const std::string& locale, bool isSave);

    bool initSuccess() const { return _initSuccess; }
    const std::string& countryCodeName() const { return _countryCode; }
    // The column a code reads ("english" for NONE and EN).
    static std::string_view columnOf(ECountryCode code);

private:
    LanguagesTool();
    void loadSheets();
    void setCode(ECountryCode code);

    ECountryCode _eCountryCode = ECountryCode::NONE;
    std::string _countryCode = "NONE";
    std::string _defaultLanguages = "English";
    bool _initSuccess = false;
    std::string m_thaiFont = "Res/Font/NotoSerifThai-Bold";
    std::string m_defaultFont;
    std::optional<KDLanguages> kdLanguages;
    std::optional<KDCountry> kdCountry;
    std::map<std::string, KDLanguagesData, std::less<>> locations;
    // Counts the language choices; a locale query remembers the count it went
    // out with.
    std::uint64_t m_choices = 0;
};

// Puts the text of LanguageKey on the label of its object when it starts.
class LanguageText : public engine::Component {
public:
    std::string LanguageKey;
    engine::Ref<engine::ugui::Text> label;
    void Start() override;
};

// Puts the text of `id` on its label when it starts and switches the label to
// the Thai font for Thai.
class LocationController : public engine::Component {
public:
    std::string id;
    engine::Ref<engine::ugui::Text> text;
    void Start() override;
};

}  // namespace catmerge
