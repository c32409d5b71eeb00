// SPDX-License-Identifier: MIT
// The reward layer's packaged configuration.
//
// SDKConfig is the editor-made asset "SDKConfig_Android" (format in
// docs/reward-assets.md): the login configuration handed to the Java layer at
// login, the coin kinds the reward layer knows and the auto-pop switches. It is
// read once per process; a missing or unreadable asset logs an error and leaves
// a configuration with the defaults below, so that callers never meet a null.
//
// Configs::AdGameCodeConfigs holds the built-in activity data of the boxes,
// the slot machine and the scratch card, which run without a start request.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "reward/core/scene_type.h"

namespace catmerge {

using Json = nlohmann::ordered_json;

struct ApplovinConfig {
    std::string sdkKey;
    std::string rewardUnitId;
    std::string interUnitId;
};

// Written to JSON by member name in this order (toJson) for the Java method sdkInit.
struct LoginConfig {
    std::string appleAppID = "2784093651";
    std::string waitForATTTimeout = "0";
    std::string is_AppKey;
    std::optional<ApplovinConfig> applovinConfig;
    std::string ascribeKey = "Hq8vNw3ZkTr5YmPa6xEcUj";
    bool isDebug = true;
    std::string customHost;
    std::string channel = "4787546";
    std::string cversion = "1";
    std::string prdid = "40726";
    std::string startFrom;
    std::string tag;
    bool enableInnerTrack = true;
    bool isOpenLog = false;
    bool isNewWheelDelay = false;
};

struct SceneConfig {
    bool isAutoPopSignIn = false;
    bool isAutoPopOfflineBox = false;
    double autoPopOfflineBoxInternalSeconds = 0;
};

struct CoinCodes {
    std::string sysCode;
    std::string name;
    // Resource path of the coin's icon picture.
    std::string image;
};

class SDKConfig {
public:
    static constexpr const char* KdSDKVersion = "1.6.0.2";
    static constexpr const char* kAssetName = "SDKConfig_Android";

    // Loaded on first use.
    static SDKConfig& Instance();
    // Forgets the instance; the next Instance() reads the asset again.
    static void ResetForTests();
    // Replaces the instance (tests, hosts that build the configuration themselves).
    static void SetInstance(SDKConfig config);

    std::string SDK_VERSION;
    LoginConfig loginConfig;
    // Absent when the asset has no list.
    std::optional<std::vector<CoinCodes>> currencyConfig;
    SceneConfig sceneCfg;
};

void fromJson(const Json& json, ApplovinConfig& out);
void fromJson(const Json& json, LoginConfig& out);
void fromJson(const Json& json, SceneConfig& out);
void fromJson(const Json& json, CoinCodes& out);
// Throws json_fields::JsonFieldError on a member of the wrong type.
void fromJson(const Json& json, SDKConfig& out);

Json toJson(const ApplovinConfig& config);
// Every member by name in declaration order; applovinConfig nested, or null.
Json toJson(const LoginConfig& config);

struct Configs {
    // The built-in activity data by view key: JSON texts of the box record.
    static const std::map<SceneType, std::string>& AdGameCodeConfigs();
};

}  // namespace catmerge
