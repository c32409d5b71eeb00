// SPDX-License-Identifier: MIT
// The reward layer's resource assets "SDKResConfig" (rows of the SceneType
// views, the sound rows and the developer switch of the log view) and
// "SDKCommonResConfig" (rows of the common views).
//
// Each is loaded by resource name on first use of Instance and kept. A missing
// or unreadable "SDKResConfig" logs an error asking for the reward layer's
// resource configuration; a missing "SDKCommonResConfig" logs nothing. Either
// way Instance gives an asset (empty then), never null.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reward/core/scene_type.h"
#include "reward/view/scene_common_type.h"
#include "reward/view/view_rows.h"

namespace catmerge {

enum class SoundName : int {
    GameAward = 0,
    GameCancel = 1,
    GameEnsure = 2,
    GameScratchComplete = 3,
    GameScratching = 4,
    GameSettle = 5,
    GameSlotStop = 6,
    GameWheel = 7,
};
enum class SoundType : int { mp3 = 0, ogg = 1 };

std::string_view toString(SoundName name);
std::optional<SoundName> soundNameFromName(std::string_view name);

struct SDKAudioConfig {
    SoundName name = SoundName::GameAward;
    SoundType format = SoundType::mp3;
    // Resource path of the clip.
    std::string clip;
};

using SDKUIConfig = ViewRow<SceneType>;
using SDKCommonUIConfig = ViewRow<SceneCommonType>;

class SDKResConfig {
public:
    static constexpr const char* kAssetName = "SDKResConfig";

    static SDKResConfig& Instance();
    // Forgets the asset; the next Instance reads it again.
    static void ResetForTests();

    std::vector<SDKUIConfig> uiConfig;
    std::vector<SDKAudioConfig> audioConfig;
    // The developer log view opens only when this is set (off unless the
    // asset of a developer build turns it on).
    bool logViewEnabled = false;

    const SDKUIConfig* GetConfig(SceneType type) const { return findViewRow(uiConfig, type); }
};

class SDKCommonResConfig {
public:
    static constexpr const char* kAssetName = "SDKCommonResConfig";

    static SDKCommonResConfig& Instance();
    static void ResetForTests();

    std::vector<SDKCommonUIConfig> uiConfig;
    // The app store's app-details address; the app's id is appended.
    std::string storeDetailsUrl = "market://details?id=";
    // The store page of the PagBank app, opened by the BRL form's register help.
    std::string pagBankStoreUrl = "market://details?id=br.com.uol.ps.myaccount";

    const SDKCommonUIConfig* GetConfig(SceneCommonType type) const { return findViewRow(uiConfig, type); }
};

}  // namespace catmerge
