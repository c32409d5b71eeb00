// SPDX-License-Identifier: MIT
// The reward layer's coins, held by the back end's coin service and reached
// through the Java layer.
//
// ScoreSysModel makes one bridge call per operation and answers once through
// its callbacks ("0" -> fail, "1|json" -> success with the parsed record; an
// answer whose JSON cannot be read is a failure too, logged). ScoreInfoSys
// caches balances per coin code and tells its listeners of every change; the
// game's state store listens and keeps its item balances in step.
//
// Coin counts go to the Java layer in one fixed, culture-independent form
// (number_text::plain: 2.5 -> "2.5" on every device).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "reward/core/multicast.h"

namespace catmerge {

using Json = nlohmann::ordered_json;

struct SceneAdSdkCoinConfig {
    std::string configName;
    std::string icon;
    std::string sysCode;
    std::int32_t withdrawAble = 0;
    double convertCoin = 0;
};

struct SceneAdSdkCoinModel {
    double coin = 0;
    std::string sysCode;
    double totalAdd = 0;
    double convertCoin = 0;
    std::string balance;
};

struct SceneAdSdkCoinDetailModel {
    std::string backup;
    std::string requestNo;
    double beforeCoin = 0;
    double actualCoin = 0;
    double operateCoin = 0;
};

struct SceneAdSdkCreditsModel {
    double optCoin = 0;
    SceneAdSdkCoinConfig userCoin;
    SceneAdSdkCoinDetailModel userCoinDetail;
};

// Throw json_fields::JsonFieldError on a member of the wrong type.
void fromJson(const Json& json, SceneAdSdkCoinConfig& out);
void fromJson(const Json& json, SceneAdSdkCoinModel& out);
void fromJson(const Json& json, SceneAdSdkCoinDetailModel& out);
void fromJson(const Json& json, SceneAdSdkCreditsModel& out);

class ScoreSysModel {
public:
    using Fail = std::function<void()>;

    static void GetCoinConfigList(std::function<void(const std::vector<SceneAdSdkCoinConfig>&)> success = {},
                                  Fail fail = {});
    static void GetUserCoinInfo(const std::string& sysCode,
                                std::function<void(const SceneAdSdkCoinModel&)> success = {}, Fail fail = {});
    static void GenerateCoinSysCode(const std::string& sysCode,
                                    std::function<void(const SceneAdSdkCoinConfig&)> success = {}, Fail fail = {});
    static void GetUserCoinInfoSysCode(const std::string& sysCode, const std::string& coinCode,
                                       std::function<void(const std::string&)> success = {}, Fail fail = {});
    static void AddUserScore(const std::string& sysCode, const std::string& coinCode, const std::string& backup,
                             double coinCount, std::function<void(const SceneAdSdkCreditsModel&)> success = {},
                             Fail fail = {});
    static void SubUserScore(const std::string& sysCode, const std::string& coinCode, const std::string& backup,
                             double coinCount, std::function<void(const SceneAdSdkCreditsModel&)> success = {},
                             Fail fail = {});
};

class ScoreInfoSys {
public:
    // (sysCode, coin) of every balance change.
    static inline Multicast<const std::string&, double> scoreSyncListener;
    static inline std::vector<SceneAdSdkCoinConfig> coinConfigArr;
    static inline std::map<std::string, SceneAdSdkCoinModel> coinModelDic;

    // The coin kinds, and at once (without waiting) every balance.
    static void InitUserScoreInfo();
    // The balance of every coin kind of the packaged configuration.
    static void UpdateUserAllScoreInfo();
    // A server reply reported a balance: the cached one follows, and the
    // listeners are told even when the code is not cached.
    static void UpdateScore(const std::string& sysCode, double coinAmount);
    static std::optional<SceneAdSdkCoinModel> GetUserScoreInfoBySysCode(const std::string& sysCode);

    // Forgets the cache, the coin kinds and the listeners (tests).
    static void ResetForTests();
};

}  // namespace catmerge
