// SPDX-License-Identifier: MIT
#include "reward/core/sdk_config.h"

#include "common/json_fields.h"
#include "common/process_state.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace catmerge {

namespace {

using json_fields::read;

// The one place where the configuration lives; empty means not loaded yet. Being a function-local
// static, it is built on first use and does not depend on the order in which file-level objects
// are initialised.
std::optional<SDKConfig>& slot() {
    static std::optional<SDKConfig> config;
    return config;
}

// The second function fills the slot through Instance(), so on an empty slot it runs the real
// load(), including the asset read and possibly its error line.
CATMERGE_PROCESS_STATE_PROBED(
    SDKConfig, StateLayer::Reward, [] { slot().reset(); }, [] { SDKConfig::Instance(); },
    [] { return !slot().has_value(); });

// An empty reason leaves out the brackets as well; load() uses that when the lookup gives neither
// an error nor a document.
void logMissing(const std::string& why) {
    engine::Log::error("请先配置: ZOZIV -> 数据配置(Android)" + (why.empty() ? std::string() : " (" + why + ")"));
}

// Turns each failure into a log line and returns a usable configuration. A lookup error, no
// document, a document that is not an object and a standard exception while reading all end with
// the defaults.
SDKConfig load() {
    SDKConfig config;
    try {
        auto doc = engine::Resources::current().tryLoadJson(SDKConfig::kAssetName);
        if (!doc.ok()) {
            logMissing(doc.error());
        } else if (!doc.value()) {
            logMissing("");
        } else if (!doc.value()->is_object()) {
            logMissing(std::string(SDKConfig::kAssetName) + " is not a JSON object");
        } else {
            // Read into a separate object so that a failure halfway leaves no mixture. If
            // loginConfig reads well but sceneCfg throws, the login values are dropped too and
            // `config` keeps its defaults.
            SDKConfig parsed;
            fromJson(*doc.value(), parsed);
            config = std::move(parsed);
        }
    } catch (const std::exception& e) {
        logMissing(std::string(SDKConfig::kAssetName) + ": " + e.what());
    }
    // Set last, so it holds for the defaults and for a parsed asset alike; the version is not
    // among the members fromJson reads.
    config.SDK_VERSION = SDKConfig::KdSDKVersion;
    return config;
}

}  // namespace

// The result of a failed load is stored too, so the asset is not tried again until ResetForTests.
// The reference points into the slot: changes made through it are seen by every later caller, and
// it must not be used after a reset.
SDKConfig& SDKConfig::Instance() {
    auto& config = slot();
    if (!config) config = load();
    return *config;
}

void SDKConfig::ResetForTests() { slot().reset(); }

// Overwrites whatever version the caller filled in. Called before the first Instance(), it also
// spares the asset read.
void SDKConfig::SetInstance(SDKConfig config) {
    config.SDK_VERSION = KdSDKVersion;
    slot() = std::move(config);
}

void fromJson(const Json& json, ApplovinConfig& out) {
    read(json, "sdkKey", out.sdkKey);
    read(json, "rewardUnitId", out.rewardUnitId);
    read(json, "interUnitId", out.interUnitId);
}

void fromJson(const Json& json, LoginConfig& out) {
    read(json, "appleAppID", out.appleAppID);
    read(json, "waitForATTTimeout", out.waitForATTTimeout);
    read(json, "is_AppKey", out.is_AppKey);
    // Absent and null both leave the optional untouched, which keeps "no record" apart from a
    // record with empty texts; toJson writes the former as null.
    if (auto it = json.find("applovinConfig"); it != json.end() && !it->is_null()) {
        ApplovinConfig applovin;
        read(json, "applovinConfig", applovin);
        out.applovinConfig = applovin;
    }
    read(json, "ascribeKey", out.ascribeKey);
    read(json, "isDebug", out.isDebug);
    read(json, "customHost", out.customHost);
    read(json, "channel", out.channel);
    read(json, "cversion", out.cversion);
    read(json, "prdid", out.prdid);
    read(json, "startFrom", out.startFrom);
    read(json, "tag", out.tag);
    read(json, "enableInnerTrack", out.enableInnerTrack);
    read(json, "isOpenLog", out.isOpenLog);
    read(json, "isNewWheelDelay", out.isNewWheelDelay);
}

void fromJson(const Json& json, SceneConfig& out) {
    read(json, "isAutoPopSignIn", out.isAutoPopSignIn);
    read(json, "isAutoPopOfflineBox", out.isAutoPopOfflineBox);
    read(json, "autoPopOfflineBoxInternalSeconds", out.autoPopOfflineBoxInternalSeconds);
}

void fromJson(const Json& json, CoinCodes& out) {
    read(json, "sysCode", out.sysCode);
    read(json, "name", out.name);
    read(json, "image", out.image);
}

void fromJson(const Json& json, SDKConfig& out) {
    read(json, "loginConfig", out.loginConfig);
    // An empty array gives a list with no coins, while an absent or null member gives no list at
    // all. ScoreInfoSys::UpdateUserAllScoreInfo asks for no balance in either case.
    if (auto it = json.find("currencyConfig"); it != json.end() && !it->is_null()) {
        std::vector<CoinCodes> list;
        read(json, "currencyConfig", list);
        out.currencyConfig = std::move(list);
    }
    read(json, "sceneCfg", out.sceneCfg);
}

Json toJson(const ApplovinConfig& c) {
    return Json{{"sdkKey", c.sdkKey}, {"rewardUnitId", c.rewardUnitId}, {"interUnitId", c.interUnitId}};
}

// ordered_json keeps the order of insertion, so the order of these assignments is the order of the
// written text.
Json toJson(const LoginConfig& c) {
    Json j = Json::object();
    j["appleAppID"] = c.appleAppID;
    j["waitForATTTimeout"] = c.waitForATTTimeout;
    j["is_AppKey"] = c.is_AppKey;
    j["applovinConfig"] = c.applovinConfig ? toJson(*c.applovinConfig) : Json(nullptr);
    j["ascribeKey"] = c.ascribeKey;
    j["isDebug"] = c.isDebug;
    j["customHost"] = c.customHost;
    j["channel"] = c.channel;
    j["cversion"] = c.cversion;
    j["prdid"] = c.prdid;
    j["startFrom"] = c.startFrom;
    j["tag"] = c.tag;
    j["enableInnerTrack"] = c.enableInnerTrack;
    j["isOpenLog"] = c.isOpenLog;
    j["isNewWheelDelay"] = c.isNewWheelDelay;
    return j;
}

// The texts are built on the first call and kept for the life of the process, so the returned
// reference stays valid.
const std::map<SceneType, std::string>& Configs::AdGameCodeConfigs() {
    // The box texts differ only in firstTimes and the ad gate; the slot machine
    // carries an award and no config.
    static const std::map<SceneType, std::string> map = [] {
        // box(2, 1, 1, 30), for example, gives config.firstTimes 2 and, under ads, levelMax 1,
        // levelMaxPerRound 1 and lockInterval 30; the remaining members are the same for every
        // box.
        auto box = [](int firstTimes, int levelMax, int perRound, int lockInterval) {
            Json j = Json::object();
            j["config"] = Json{{"firstTimes", firstTimes}, {"award", nullptr}, {"userCoin", nullptr}, {"ads", nullptr}};
            j["award"] = nullptr;
            j["userCoin"] = nullptr;
            j["ads"] = Json{{"levelMax", levelMax},        {"levelMaxPerRound", perRound},
                            {"currentLevel", 0},           {"video", 1},
                            {"interstitial", 0},           {"countdown", 0},
                            {"lockInterval", lockInterval}};
            return j;
        };
        // Borrows the box shape for its ads block: levelMax 1, levelMaxPerRound 3, lockInterval 0.
        // The config is then replaced by null, so the first argument has no effect on the text.
        Json slotData = box(0, 1, 3, 0);
        slotData["config"] = nullptr;
        slotData["award"] =
            Json{{"id", "1"},          {"amount", 1.0},      {"doubles", 0},        {"sysCode", nullptr},
                 {"sysName", nullptr}, {"sysIcon", nullptr}, {"coinCode", nullptr}, {"coinRuleName", nullptr}};
        return std::map<SceneType, std::string>{
            {SceneType::FloatBox, box(2, 1, 1, 30).dump()},
            {SceneType::OfflineBox, box(0, 3, 1, 30).dump()},
            {SceneType::BubbleBox, box(5, 1, 1, 30).dump()},
            {SceneType::PopupBox, box(5, 1, 1, 30).dump()},
            {SceneType::Slot, slotData.dump()},
            {SceneType::ScratchCard, box(3, 1, 3, 0).dump()},
        };
    }();
    return map;
}

}  // namespace catmerge
