// SPDX-License-Identifier: MIT
// The view keys of the reward layer's core views and the activity codes the
// back end knows the core activities by.
//
// Both are plain int enumerations whose numbers are part of the protocol: a
// member name is what travels (a view key's name as an analytics page or banner
// entrance, an activity code's name as "gameCode"), so the names are spelled as
// the back end spells them and never change.
#pragma once

#include <optional>
#include <string_view>

namespace catmerge {

enum class SceneType : int {
    None = 0,
    FloatBox = 1,
    BubbleBox = 2,
    PopupBox = 3,
    OfflineBox = 4,
    SignIn = 5,
    Slot = 6,
    Turntable = 7,
    ScratchCard = 8,
    Loading = 9,
    Toast = 10,
    Settlement = 11,
    Balance = 12,
    Log = 13,
    AdLoad = 14,
    Achievement = 15,
    Empty = 16,
};

inline constexpr int kSceneTypeCount = 17;

// The member name ("FloatBox"); "" for a number outside the enumeration.
std::string_view toString(SceneType type);
// The key of a member name; nullopt for an unknown name.
std::optional<SceneType> sceneTypeFromName(std::string_view name);

enum class GameCode : int {
    None = 0,
    Checkin = 1,
    LuckyWheel = 2,
    LuckyScratch = 3,
    Slot = 4,
    Openbox__offline = 5,
    Openbox__bubble = 6,
    Openbox__popup = 7,
    Openbox__float = 8,
    Balance = 9,
    Achievement = 10,
};

// The member name, which requests carry as "gameCode"; "" outside the enumeration.
std::string_view toString(GameCode code);

}  // namespace catmerge
