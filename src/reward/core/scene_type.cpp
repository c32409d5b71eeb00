// SPDX-License-Identifier: MIT
#include "reward/core/scene_type.h"

#include <array>

namespace catmerge {

namespace {

// Translates view keys and activity codes to their names and view keys back, by position: an
// enumerator's number is its index here, so both tables must follow the order in scene_type.h.
constexpr std::array<std::string_view, kSceneTypeCount> kSceneTypeNames = {
    "None",    "FloatBox", "BubbleBox",  "PopupBox", "OfflineBox", "SignIn", "Slot",        "Turntable", "ScratchCard",
    "Loading", "Toast",    "Settlement", "Balance",  "Log",        "AdLoad", "Achievement", "Empty",
};

// An entry too many does not compile, but a missing one leaves an empty name at the end.
constexpr std::array<std::string_view, 11> kGameCodeNames = {
    "None",           "Checkin",        "LuckyWheel", "LuckyScratch", "Slot", "Openbox__offline", "Openbox__bubble",
    "Openbox__popup", "Openbox__float", "Balance",    "Achievement",
};

}  // namespace

std::string_view toString(SceneType type) {
    auto i = static_cast<int>(type);
    // The signed number needs both bounds checked before it becomes an index.
    return i >= 0 && i < kSceneTypeCount ? kSceneTypeNames[static_cast<std::size_t>(i)] : std::string_view{};
}

// Matches the exact spelling, so "slot" is unknown. "None" is a known name and gives
// SceneType::None, not nullopt.
std::optional<SceneType> sceneTypeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kSceneTypeNames.size(); ++i)
        if (kSceneTypeNames[i] == name) return static_cast<SceneType>(i);
    return std::nullopt;
}

std::string_view toString(GameCode code) {
    // A negative number becomes a huge unsigned one, so the single upper check covers both ends.
    auto i = static_cast<std::size_t>(code);
    return i < kGameCodeNames.size() ? kGameCodeNames[i] : std::string_view{};
}

}  // namespace catmerge
