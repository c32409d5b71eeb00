// SPDX-License-Identifier: MIT
// The language codes of the game's texts, in the order the settings dialog
// offers them. "in" is the device's code for Indonesian; the settings dialog
// stores "idn" instead, and the text look-up accepts both.
#pragma once

#include <array>
#include <string_view>

namespace catmerge {

struct LanguageENUM {
    static constexpr const char* EN = "en";
    static constexpr const char* ID = "in";
    static constexpr const char* ES = "es";
    static constexpr const char* PT = "pt";
    static constexpr const char* MS = "ms";
    static constexpr const char* HI = "hi";
    static constexpr const char* VI = "vi";
    static constexpr const char* RU = "ru";
    static constexpr const char* DE = "de";
    static constexpr const char* FR = "fr";
    static constexpr const char* TH = "th";
    static constexpr std::array<const char*, 11> ALL_LANGUAGE = {EN, ID, ES, PT, MS, HI, VI, RU, DE, FR, TH};
};

}  // namespace catmerge
