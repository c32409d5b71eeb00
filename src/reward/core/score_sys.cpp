// SPDX-License-Identifier: MIT
#include "reward/core/score_sys.h"

#include "common/json_fields.h"
#include "common/process_state.h"
#include "engine/log.h"
#include "platform/bridge/bridge_text.h"
#include "platform/bridge/platform_util.h"
#include "reward/core/number_text.h"
#include "reward/core/sdk_config.h"

namespace catmerge {

namespace {

using json_fields::read;

// The payload of a "1|json" answer, or nullopt (with `failed` set for "0").
struct Answer {
    bool ok = false;
    bool failed = false;
    std::string payload;
};

// Sorts an answer by its first part. An empty answer, or one that starts with neither "0" nor "1",
// leaves both flags false, and the handlers below then call neither callback. A bare "1" counts as
// ok with an empty payload: parseRecord turns that into a failure, whereas GetUserCoinInfoSysCode
// hands the empty text on.
Answer readAnswer(const std::string& answer) {
    auto parts = splitAnswer(answer);
    Answer a;
    if (parts.empty()) return a;
    if (parts[0] == "0") {
        a.failed = true;
    } else if (parts[0] == "1") {
        a.ok = true;
        a.payload = parts.size() > 1 ? parts[1] : std::string();
    }
    return a;
}

// Parses `payload` into T; a payload that cannot be read is logged (without
// its content) and reported as a failure.
template <class T>
std::optional<T> parseRecord(const std::string& payload, const char* what) {
    // With exceptions switched off, malformed text comes back as a discarded value, so the try
    // block below only has to deal with members of the wrong type.
    auto json = Json::parse(payload, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        engine::Log::error(std::string("ScoreSysModel: the ") + what + " answer is not a JSON object");
        return std::nullopt;
    }
    T value;
    try {
        fromJson(json, value);
    } catch (const json_fields::JsonFieldError& e) {
        engine::Log::error(std::string("ScoreSysModel: the ") + what + " answer is unreadable: " + e.what());
        return std::nullopt;
    }
    return value;
}

// Builds the bridge callback shared by the operations that answer with one record. The two
// functions are moved into the closure and so outlive the call that made the request. `what` is
// kept as a bare pointer and must live as long as the closure; the callers here pass string
// literals.
template <class T>
BridgeCallback recordHandler(const char* what, std::function<void(const T&)> success, std::function<void()> fail) {
    return [what, success = std::move(success), fail = std::move(fail)](const std::string& text) {
        Answer a = readAnswer(text);
        if (a.failed) {
            if (fail) fail();
            return;
        }
        // An answer that is neither "0" nor "1" ends here without a callback, so a caller cannot
        // count on hearing back.
        if (!a.ok) return;
        auto record = parseRecord<T>(a.payload, what);
        // Both callbacks are optional. An unreadable record was already logged in parseRecord, so
        // here it only has to be turned into a failure.
        if (!record) {
            if (fail) fail();
            return;
        }
        // The record lives on this frame; a receiver that needs it after returning must copy it.
        if (success) success(*record);
    };
}

}  // namespace

void fromJson(const Json& json, SceneAdSdkCoinConfig& out) {
    read(json, "configName", out.configName);
    read(json, "icon", out.icon);
    read(json, "sysCode", out.sysCode);
    read(json, "withdrawAble", out.withdrawAble);
    read(json, "convertCoin", out.convertCoin);
}

void fromJson(const Json& json, SceneAdSdkCoinModel& out) {
    read(json, "coin", out.coin);
    read(json, "sysCode", out.sysCode);
    read(json, "totalAdd", out.totalAdd);
    read(json, "convertCoin", out.convertCoin);
    read(json, "balance", out.balance);
}

void fromJson(const Json& json, SceneAdSdkCoinDetailModel& out) {
    read(json, "backup", out.backup);
    read(json, "requestNo", out.requestNo);
    read(json, "beforeCoin", out.beforeCoin);
    read(json, "actualCoin", out.actualCoin);
    read(json, "operateCoin", out.operateCoin);
}

void fromJson(const Json& json, SceneAdSdkCreditsModel& out) {
    read(json, "optCoin", out.optCoin);
    read(json, "userCoin", out.userCoin);
    read(json, "userCoinDetail", out.userCoinDetail);
}

// Has its own handler instead of recordHandler because the payload is an array and the result is
// also kept in ScoreInfoSys::coinConfigArr.
void ScoreSysModel::GetCoinConfigList(std::function<void(const std::vector<SceneAdSdkCoinConfig>&)> success,
                                      Fail fail) {
    PlatformUtil::GetInstance().GetCoinConfigList(
        [success = std::move(success), fail = std::move(fail)](const std::string& text) {
            Answer a = readAnswer(text);
            if (a.failed) {
                if (fail) fail();
                return;
            }
            if (!a.ok) return;
            auto json = Json::parse(a.payload, nullptr, false);
            // The list is built on the side, so coinConfigArr changes only once every entry has
            // been read. If the second of three entries is a number, the first is dropped with it,
            // the former list stays and `fail` runs.
            std::vector<SceneAdSdkCoinConfig> list;
            bool readable = !json.is_discarded() && json.is_array();
            if (readable) {
                try {
                    for (const Json& item : json) {
                        // Throws the same type as a badly typed member, so one handler covers both
                        // cases and fromJson is only given objects.
                        if (!item.is_object()) throw json_fields::JsonFieldError("an entry is not an object");
                        SceneAdSdkCoinConfig config;
                        fromJson(item, config);
                        list.push_back(std::move(config));
                    }
                } catch (const json_fields::JsonFieldError& e) {
                    engine::Log::error(std::string("ScoreSysModel: the coin kinds are unreadable: ") + e.what());
                    readable = false;
                }
            } else {
                engine::Log::error("ScoreSysModel: the coin kinds answer is not a JSON array");
            }
            // Both kinds of unreadable answer meet here, after their own log line, so `fail` runs
            // once for either.
            if (!readable) {
                if (fail) fail();
                return;
            }
            // Stored before the callback and whether or not there is one: InitUserScoreInfo passes
            // none and relies on this line alone. The callback receives a reference to the shared
            // list, which the next successful answer overwrites.
            ScoreInfoSys::coinConfigArr = list;
            if (success) success(ScoreInfoSys::coinConfigArr);
        });
}

void ScoreSysModel::GetUserCoinInfo(const std::string& sysCode, std::function<void(const SceneAdSdkCoinModel&)> success,
                                    Fail fail) {
    PlatformUtil::GetInstance().GetUserCoinInfo(
        sysCode, recordHandler<SceneAdSdkCoinModel>("balance", std::move(success), std::move(fail)));
}

void ScoreSysModel::GenerateCoinSysCode(const std::string& sysCode,
                                        std::function<void(const SceneAdSdkCoinConfig&)> success, Fail fail) {
    PlatformUtil::GetInstance().GenerateCoinSysCode(
        sysCode, recordHandler<SceneAdSdkCoinConfig>("coin kind", std::move(success), std::move(fail)));
}

// The one operation whose payload is passed on as raw text. It is not parsed, so whatever follows
// "1" counts as a success, even when it is empty.
void ScoreSysModel::GetUserCoinInfoSysCode(const std::string& sysCode, const std::string& coinCode,
                                           std::function<void(const std::string&)> success, Fail fail) {
    PlatformUtil::GetInstance().GetUserCoinInfoSysCode(
        sysCode, coinCode, [success = std::move(success), fail = std::move(fail)](const std::string& text) {
            Answer a = readAnswer(text);
            if (a.failed) {
                if (fail) fail();
            } else if (a.ok) {
                if (success) success(a.payload);
            }
        });
}

// Only sends the credit and hands the record to `success`. The cached balance in ScoreInfoSys is
// left as it was; ScoreInfoSys::UpdateScore is the way to bring it and the listeners up to date.
void ScoreSysModel::AddUserScore(const std::string& sysCode, const std::string& coinCode, const std::string& backup,
                                 double coinCount, std::function<void(const SceneAdSdkCreditsModel&)> success,
                                 Fail fail) {
    PlatformUtil::GetInstance().AddUserScore(
        sysCode, coinCode, backup, number_text::plain(coinCount),
        recordHandler<SceneAdSdkCreditsModel>("credit", std::move(success), std::move(fail)));
}

// The count is passed on with its sign unchanged: a debit of 2.5 goes out as "2.5", not as a
// negative amount, because the choice of bridge method carries the direction. As with a credit,
// the cache is not touched.
void ScoreSysModel::SubUserScore(const std::string& sysCode, const std::string& coinCode, const std::string& backup,
                                 double coinCount, std::function<void(const SceneAdSdkCreditsModel&)> success,
                                 Fail fail) {
    PlatformUtil::GetInstance().SubUserScore(
        sysCode, coinCode, backup, number_text::plain(coinCount),
        recordHandler<SceneAdSdkCreditsModel>("debit", std::move(success), std::move(fail)));
}

// The two steps do not depend on each other: the balances take their codes from SDKConfig, not
// from coinConfigArr, so they need not wait for the first answer.
void ScoreInfoSys::InitUserScoreInfo() {
    ScoreSysModel::GetCoinConfigList();
    UpdateUserAllScoreInfo();
}

// Sends one request per configured coin, and none when the configuration has no list. No failure
// callback is given, so a failed request leaves that coin's cached balance in place and its
// listeners uncalled, without affecting the other coins.
void ScoreInfoSys::UpdateUserAllScoreInfo() {
    const auto& coins = SDKConfig::Instance().currencyConfig;
    if (!coins) return;
    for (const CoinCodes& entry : *coins) {
        ScoreSysModel::GetUserCoinInfo(entry.sysCode, [](const SceneAdSdkCoinModel& model) {
            // Filed under the code in the answer, not the one that was asked for. The cache is
            // written before the listeners run, so a listener that looks the code up again finds
            // the new balance.
            coinModelDic[model.sysCode] = model;
            scoreSyncListener(model.sysCode, model.coin);
        });
    }
}

// Changes only `coin` of a cached record; totalAdd, convertCoin and the balance text keep the
// values of the last full answer. An unknown code is not added, as a record made from the amount
// alone would carry defaults in its other members. The cache again comes before the listeners.
void ScoreInfoSys::UpdateScore(const std::string& sysCode, double coinAmount) {
    if (auto it = coinModelDic.find(sysCode); it != coinModelDic.end()) it->second.coin = coinAmount;
    scoreSyncListener(sysCode, coinAmount);
}

// Returns a copy, so changing it does not reach the cache. The result is empty until a balance has
// arrived for the code.
std::optional<SceneAdSdkCoinModel> ScoreInfoSys::GetUserScoreInfoBySysCode(const std::string& sysCode) {
    if (auto it = coinModelDic.find(sysCode); it != coinModelDic.end()) return it->second;
    return std::nullopt;
}

void ScoreInfoSys::ResetForTests() {
    scoreSyncListener.clear();
    coinConfigArr.clear();
    coinModelDic.clear();
}

// The first function empties the state, the second puts an entry into each of the three statics,
// and the third tells whether all of them are empty. A new static member of ScoreInfoSys has to be
// added to all three, and to ResetForTests.
CATMERGE_PROCESS_STATE_PROBED(
    ScoreInfoSys, StateLayer::Reward, [] { ScoreInfoSys::ResetForTests(); },
    [] {
        ScoreInfoSys::scoreSyncListener.add([](const std::string&, double) {});
        ScoreInfoSys::coinConfigArr.emplace_back();
        ScoreInfoSys::coinModelDic["probe"];
    },
    [] {
        return ScoreInfoSys::scoreSyncListener.empty() && ScoreInfoSys::coinConfigArr.empty() &&
               ScoreInfoSys::coinModelDic.empty();
    });

}  // namespace catmerge
