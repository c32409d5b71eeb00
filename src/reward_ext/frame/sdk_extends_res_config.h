// SPDX-License-Identifier: MIT
// SDKExtendsResConfig: the campaign pages' resource asset "SDKExtendsResConfig":
// the page rows the view registry opens pages from, the invitation share record
// and the share texts per country.
//
// Loaded on first use of Instance and kept; a missing or unreadable asset logs
// an error asking for the extension resource configuration and leaves an empty
// one. The share record is changed in memory at each share (PrepareShare); the
// asset on disk is never written.
#pragma once

#include <string>
#include <vector>

#include "reward/core/languages_tool.h"
#include "reward/view/view_rows.h"
#include "reward_ext/frame/extends_scene_type.h"

namespace catmerge {

using SDKExtendsUIConfig = ViewRow<ExtendsSceneType>;

// Members in the order of the JSON the Java layer's "share" call receives.
struct SDKExtendsShareConfig {
    std::string OneLinkId_Android;
    std::string OneLinkId;
    std::string ShareContentDefault;
    std::string ShareContent;
    std::string inviteCode;
};

nlohmann::ordered_json toJson(const SDKExtendsShareConfig& config);

struct ShareContent {
    ECountryCode CountryCode = ECountryCode::NONE;
    std::string content;
};

class SDKExtendsResConfig {
public:
    static constexpr const char* kAssetName = "SDKExtendsResConfig";

    static SDKExtendsResConfig& Instance();
    static void ResetForTests();

    std::vector<SDKExtendsUIConfig> uiConfig;
    SDKExtendsShareConfig shareConfig;
    std::vector<ShareContent> ShareContents;
    // The support mailboxes of the points mall's help question list and of its
    // answer page.
    std::string questionMailAddress = "support@catmerge.example";
    std::string answerMailAddress = "help@catmerge.example";

    const SDKExtendsUIConfig* GetConfig(ExtendsSceneType type) const { return findViewRow(uiConfig, type); }

    // The share text for a country: the last row of that country whose text is
    // not blank, else the default text.
    std::string ShareTextFor(ECountryCode country) const;
    // Readies the share record for one share: the login account's invitation
    // code (empty without a login) and the share text of the current country of
    // the reward texts. Returns the record as the JSON text to send.
    std::string PrepareShare();
};

}  // namespace catmerge
