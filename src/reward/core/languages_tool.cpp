// SPDX-License-Identifier: MIT
#include "reward/core/languages_tool.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "common/json_fields.h"
#include "common/process_state.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/ugui/graphic.h"
#include "framework/app/player.h"
#include "platform/bridge/platform_util.h"

namespace catmerge {

// Found by the sheet readers through argument-dependent lookup.
static void fromJson(const json_fields::Json& json, KDLanguagesData& out) {
    using json_fields::read;
    // Apart from "key", these names are also the words columnOf returns. A new language needs a
    // field here, a case in columnOf and a branch in GetTextByKey.
    read(json, "key", out.key);
    read(json, "chinese", out.chinese);
    read(json, "english", out.english);
    read(json, "russian", out.russian);
    read(json, "filipino", out.filipino);
    read(json, "korean", out.korean);
    read(json, "malay", out.malay);
    read(json, "portuguese", out.portuguese);
    read(json, "japanese", out.japanese);
    read(json, "thai", out.thai);
    read(json, "spanish", out.spanish);
    read(json, "indonesian", out.indonesian);
    read(json, "vietnamese", out.vietnamese);
}

static void fromJson(const json_fields::Json& json, KDCountryData& out) {
    using json_fields::read;
    read(json, "countrycode", out.countrycode);
    read(json, "country", out.country);
    read(json, "languagestips", out.languagestips);
    read(json, "languages", out.languages);
}

namespace {

using json_fields::read;

// Indexed by the number of ECountryCode, so the order must follow the enum: AR is 8 and stands at
// index 8. The same numbers are stored in the preferences, so inserting a code in the middle would
// change what an earlier stored choice means.
constexpr std::string_view kCodeNames[] = {"NONE", "RU", "PH", "KR", "MY", "BR", "JP", "TH",
                                           "AR",   "MX", "CO", "ID", "VN", "ZH", "EN"};
constexpr int kCodeCount = static_cast<int>(std::size(kCodeNames));

// Holds the single instance: Ins fills it and ResetForTests empties it. Being local to the
// function, it is constructed at first use and does not depend on the initialization order of
// other statics.
std::unique_ptr<LanguagesTool>& slot() {
    static std::unique_ptr<LanguagesTool> tool;
    return tool;
}

// Bumped by every reset, so that a locale answer for an earlier instance is dropped.
int& generation() {
    static int g = 0;
    return g;
}

// A sheet asset: nullopt when it is missing or unreadable (logged).
template <class Sheet>
std::optional<Sheet> loadSheet(const char* name) {
    // The try block covers the field reads as well as the load, so one unreadable row drops the
    // whole sheet instead of leaving it half filled.
    try {
        auto doc = engine::Resources::current().tryLoadJson(name);
        if (!doc.ok()) {
            engine::Log::error(std::string("LanguagesTool: ") + doc.error());
            return std::nullopt;
        }
        // The load may succeed and still hold no document; that case adds no message here.
        if (!doc.value()) return std::nullopt;
        const auto& json = *doc.value();
        if (!json.is_object()) {
            engine::Log::error(std::string("LanguagesTool: the sheet ") + name + " is not a JSON object");
            return std::nullopt;
        }
        Sheet sheet;
        read(json, "SheetName", sheet.SheetName);
        read(json, "WorksheetName", sheet.WorksheetName);
        read(json, "dataArray", sheet.dataArray);
        return sheet;
    } catch (const std::exception& e) {
        engine::Log::error(std::string("LanguagesTool: the sheet ") + name + " is unreadable: " + e.what());
        return std::nullopt;
    }
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The lambda takes an unsigned char because tolower is undefined for negative values other
    // than EOF.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

}  // namespace

// A number outside the enum, such as 15, gives an empty view instead of reading past the table.
std::string_view toString(ECountryCode code) {
    int i = static_cast<int>(code);
    return i >= 0 && i < kCodeCount ? kCodeNames[i] : std::string_view{};
}

SystemLanguage systemLanguageOfCode(std::string_view code) {
    // Only the language part counts: "pt-BR" and "pt_BR" both become "pt". Without a separator
    // find_first_of gives npos and substr keeps the whole code.
    std::string c = lower(code.substr(0, code.find_first_of("-_")));
    if (c == "zh") return SystemLanguage::Chinese;
    if (c == "en") return SystemLanguage::English;
    if (c == "fr") return SystemLanguage::French;
    if (c == "de") return SystemLanguage::German;
    // "in" is the older code for Indonesian, which Java locales have long reported in place of
    // "id".
    if (c == "id" || c == "in" || c == "idn") return SystemLanguage::Indonesian;
    if (c == "ja") return SystemLanguage::Japanese;
    if (c == "ko") return SystemLanguage::Korean;
    if (c == "pt") return SystemLanguage::Portuguese;
    if (c == "ru") return SystemLanguage::Russian;
    if (c == "es") return SystemLanguage::Spanish;
    if (c == "th") return SystemLanguage::Thai;
    if (c == "vi") return SystemLanguage::Vietnamese;
    return SystemLanguage::Unknown;
}

// AR, MX and CO stay separate codes but share one column. NONE, EN and a number outside the enum
// fall to the default.
std::string_view LanguagesTool::columnOf(ECountryCode code) {
    switch (code) {
    case ECountryCode::RU: return "russian";
    case ECountryCode::PH: return "filipino";
    case ECountryCode::KR: return "korean";
    case ECountryCode::MY: return "malay";
    case ECountryCode::BR: return "portuguese";
    case ECountryCode::JP: return "japanese";
    case ECountryCode::TH: return "thai";
    case ECountryCode::AR:
    case ECountryCode::MX:
    case ECountryCode::CO: return "spanish";
    case ECountryCode::ID: return "indonesian";
    case ECountryCode::VN: return "vietnamese";
    case ECountryCode::ZH: return "chinese";
    default: return "english";
    }
}

LanguagesTool& LanguagesTool::Ins() {
    auto& tool = slot();
    if (!tool) {
        // Made in two steps: the constructor may ask the Java layer, whose
        // answer must find the instance in place.
        tool.reset(new LanguagesTool());
        auto& prefs = engine::Prefs::current();
        // HasKey tells a stored 0 (NONE) from no choice at all. A stored NONE is a choice too, so
        // the device language is not asked again.
        if (prefs.HasKey(LanguagesKey)) {
            int stored = prefs.GetInt(LanguagesKey, 0);
            // Checked before the cast: valid numbers are 0 to 14. A stored 15 becomes NONE, which
            // reads the English column; the preference itself is not rewritten here.
            if (stored < 0 || stored >= kCodeCount) {
                engine::Log::warning("LanguagesTool: the stored language " + std::to_string(stored) +
                                     " is unknown; English is used");
                stored = 0;
            }
            tool->setCode(static_cast<ECountryCode>(stored));
            tool->_countryCode = std::string(toString(tool->_eCountryCode));
        } else {
            // Not saved, so as long as no choice is stored each new instance follows the device
            // language afresh.
            tool->ChangeLanguages(systemLanguageOfCode(Player::GetSystemLanguage()), false);
        }
        tool->loadSheets();
    }
    return *tool;
}

void LanguagesTool::ResetForTests() {
    // Destroys the instance, so references obtained from Ins before this call dangle. The
    // generation has to rise as well: a new instance counts its choices from 0 again, and the
    // count alone could match that of an old query.
    slot().reset();
    ++generation();
}

// The generation goes on counting: an answer meant for an old instance stays unknown.
CATMERGE_PROCESS_STATE_PROBED(
    LanguagesTool, StateLayer::Reward, [] { LanguagesTool::ResetForTests(); }, [] { LanguagesTool::Ins(); },
    [] { return !slot(); });

LanguagesTool::LanguagesTool() : m_defaultFont("Arial") {}

void LanguagesTool::loadSheets() {
    // Nothing is reloaded once either sheet is held. A language change needs no reload because
    // each row carries all languages and GetTextByKey picks the column on every call.
    if (kdLanguages || kdCountry) return;
    kdCountry = loadSheet<KDCountry>(kCountryAsset);
    kdLanguages = loadSheet<KDLanguages>(kLanguagesAsset);
    // One sheet is enough to count as initialized. With the country sheet alone, locations stays
    // empty and each lookup gives an empty text.
    if (!kdCountry && !kdLanguages) {
        engine::Log::warning("LanguagesTool: no text sheet; every reward text is empty");
        return;
    }
    _initSuccess = true;
    // emplace does not overwrite, so when a key occurs twice the first row wins.
    if (kdLanguages)
        for (const auto& row : kdLanguages->dataArray) locations.emplace(row.key, row);
}

void LanguagesTool::setCode(ECountryCode code) { _eCountryCode = code; }

// A single pass over the pattern: inserted arguments are not scanned again. "{0}" with the
// arguments "{1}" and "x" gives "{1}", not "x".
std::string LanguagesTool::Format(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            const std::size_t close = pattern.find('}', i + 1);
            // Accepts one to three characters between the braces, which bounds n at 999 for
            // digits. "{}" and longer groups are copied as plain text.
            if (close != std::string_view::npos && close > i + 1 && close - i <= 4) {
                std::size_t n = 0;
                bool digits = true;
                for (std::size_t k = i + 1; k < close; ++k) {
                    if (pattern[k] < '0' || pattern[k] > '9') digits = false;
                    // For a character that is not a digit this subtraction wraps around in
                    // unsigned arithmetic; the result is discarded because digits is already
                    // false.
                    n = n * 10 + static_cast<std::size_t>(pattern[k] - '0');
                }
                if (digits && n < args.size()) {
                    out += args[n];
                    // Jumps to the closing brace; the loop's own increment then steps past it.
                    i = close;
                    continue;
                }
            }
        }
        // When nothing was replaced only this one character is copied, so a place nested in other
        // text is still found: "{a{0}}" with the argument "X" gives "{aX}".
        out.push_back(pattern[i]);
    }
    return out;
}

// An unknown key and a tool without sheets both give an empty text, with no log line to tell them
// apart.
std::string LanguagesTool::GetTextByKey(std::string_view key) const {
    if (!_initSuccess) return {};
    // The map's std::less<> comparator lets a string_view be looked up without building a string.
    auto it = locations.find(key);
    if (it == locations.end()) return {};
    const KDLanguagesData& row = it->second;
    std::string_view column = columnOf(_eCountryCode);
    if (column == "russian") return row.russian;
    if (column == "filipino") return row.filipino;
    if (column == "korean") return row.korean;
    if (column == "malay") return row.malay;
    if (column == "portuguese") return row.portuguese;
    if (column == "japanese") return row.japanese;
    if (column == "thai") return row.thai;
    if (column == "spanish") return row.spanish;
    if (column == "indonesian") return row.indonesian;
    if (column == "vietnamese") return row.vietnamese;
    if (column == "chinese") return row.chinese;
    // Reached for the "english" column. A cell that is empty in another language's column is
    // returned empty as it is; there is no fallback to English.
    return row.english;
}

void LanguagesTool::ChangeLanguages(SystemLanguage language, bool isSave) {
    // Counted before anything else, so the query below carries the number of its own choice and
    // answers to earlier queries become stale. If a query leaves with 3 and a pick raises the
    // count to 4, its answer is dropped.
    const std::uint64_t choice = ++m_choices;
    bool mapped = true;
    switch (language) {
    case SystemLanguage::Chinese:
    case SystemLanguage::ChineseSimplified:
    case SystemLanguage::ChineseTraditional: setCode(ECountryCode::ZH); break;
    case SystemLanguage::Indonesian: setCode(ECountryCode::ID); break;
    case SystemLanguage::Japanese: setCode(ECountryCode::JP); break;
    case SystemLanguage::Korean: setCode(ECountryCode::KR); break;
    case SystemLanguage::Portuguese: setCode(ECountryCode::BR); break;
    case SystemLanguage::Russian: setCode(ECountryCode::RU); break;
    // Any of the Spanish codes would read the same column; AR (8) is the one that is set and
    // stored.
    case SystemLanguage::Spanish: setCode(ECountryCode::AR); break;
    case SystemLanguage::Thai: setCode(ECountryCode::TH); break;
    case SystemLanguage::Vietnamese: setCode(ECountryCode::VN); break;
    // English, French, German and Unknown end here. The code keeps its present value until the
    // locale answer is applied.
    default: mapped = false; break;
    }
    if (!mapped) {
        // The device locale decides. A pick in the settings is stored when the
        // answer arrives (what the locale gives is the player's choice), so it
        // survives a restart instead of falling back to the earlier code.
        int gen = generation();
        // The callback captures numbers, not `this`, because the instance may have been replaced
        // by the time the answer comes.
        PlatformUtil::GetInstance().GetLanguagesAndCountry([gen, choice, isSave](const std::string& answer) {
            // The generation is compared first, then the slot is tested, since slot() is
            // dereferenced right below.
            if (gen != generation() || !slot()) return;
            if (slot()->m_choices != choice) {
                engine::Log::info("GetLanguagesAndCountry: a language was chosen since the query; answer " + answer +
                                  " dropped");
                return;
            }
            slot()->ApplyLocale(answer, isSave);
        });
    }
    _countryCode = std::string(toString(_eCountryCode));
    // An unmapped language is left out because its code is not yet known here; ApplyLocale stores
    // it instead.
    if (isSave && mapped) engine::Prefs::current().SetInt(LanguagesKey, static_cast<int>(_eCountryCode));
}

void LanguagesTool::ApplyLocale(const std::string& locale, bool isSave) {
    engine::Log::info("GetLanguagesAndCountry:" + locale);
    std::vector<std::string> parts;
    std::size_t from = 0;
    // Splits at each dash: "ms-MY" becomes "ms" and "MY". At least one part is always pushed, even
    // for an empty answer, so front() and back() below are valid.
    while (true) {
        auto dash = locale.find('-', from);
        parts.push_back(locale.substr(from, dash == std::string::npos ? std::string::npos : dash - from));
        if (dash == std::string::npos) break;
        from = dash + 1;
    }
    // The language is tested before the region, so "ms-PH" gives MY while "fil-PH" and "en-PH"
    // give PH. An answer like "en-US" gives NONE and thus English texts.
    if (parts.front() == "ms")
        setCode(ECountryCode::MY);
    else if (parts.back() == "PH")
        setCode(ECountryCode::PH);
    else
        setCode(ECountryCode::NONE);
    if (isSave) engine::Prefs::current().SetInt(LanguagesKey, static_cast<int>(_eCountryCode));
}

// Takes the numbers of ECountryCode, not of SystemLanguage: 6 means JP here but Chinese in the
// other overload. The choice is always stored.
void LanguagesTool::ChangeLanguages(int index) {
    if (index < 0 || index >= kCodeCount) {
        engine::Log::error("ChangeLanguages: no language " + std::to_string(index));
        return;
    }
    // Counted only after the range check, so a rejected index does not discard a locale answer
    // that is still on its way.
    ++m_choices;
    setCode(static_cast<ECountryCode>(index));
    _countryCode = std::string(toString(_eCountryCode));
    engine::Prefs::current().SetInt(LanguagesKey, index);
    engine::Log::info("ChangeLanguages:" + _countryCode);
}

void LanguagesTool::SetDefaultFont(const std::string& font) {
    if (m_defaultFont.empty()) m_defaultFont = font;
}

void LanguageText::Start() {
    // A label assigned beforehand is kept; otherwise the text component of the same object is
    // used.
    if (!label) label = GetComponent<engine::ugui::Text>();
    // The text is set once, at the start. An unknown key blanks the label.
    if (auto* t = label.get()) t->setText(LanguagesTool::Ins().GetTextByKey(LanguageKey));
}

void LocationController::Start() {
    if (!text) text = GetComponent<engine::ugui::Text>();
    auto* label = text.get();
    if (!label) return;
    auto& tool = LanguagesTool::Ins();
    // Must come before the Thai switch below, otherwise the Thai font's name would be offered as
    // the default.
    tool.SetDefaultFont(label->font);
    if (tool.IsThai()) label->font = tool.ThaiFont();
    // A blank id leaves the text already on the label, but the Thai font has been applied by then.
    if (id.find_first_not_of(" \t\r\n\f\v") == std::string::npos) return;
    label->setText(tool.GetTextByKey(id));
}

}  // namespace catmerge
