// SPDX-License-Identifier: MIT
// PlayerInfo: the static meeting point of the game and the reward layer.
//
// It holds the bonus-pool coin information of the last reply, tells the
// game's money display of every change of the reward coin and bonus, keeps
// the four newcomer-welfare task counters (counted only while that campaign
// runs) and the reward layer's game level, all in the preferences store.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/result.h"
#include "reward/core/multicast.h"

namespace catmerge {

using Json = nlohmann::ordered_json;

// The bonus-pool information record (data of "/api/ad_rebate/coin_info").
struct QZAdRebateCoinInfo {
    double coin = 0;
    std::int32_t take = 0;
    double todayBonus = 0;
    double yesterdayBonus = 0;
    double minAmount = 0;
    double maxAmminAmountount = 0;
    std::int32_t rate = 0;
    std::int64_t curTime = 0;
    std::int32_t isLocalZone = 0;

    // todayBonus, plus yesterdayBonus while it has not been taken.
    double shownBonus() const { return todayBonus + (take == 0 ? yesterdayBonus : 0); }
};

void fromJson(const Json& json, QZAdRebateCoinInfo& out);
engine::Result<QZAdRebateCoinInfo> parseAdRebateCoinInfo(const Json& data);

enum class NewcomerWelfareTaskType : int { game_level = 0, install = 1, ad_num = 2, invite = 3 };

std::string_view toString(NewcomerWelfareTaskType type);

class PlayerInfo {
public:
    static constexpr const char* kGameLevelKey = "QZ_SDK_GAME_LEVEL";
    // The newcomer-welfare guide state (0 not shown, 1 running, -1 over),
    // managed by the newcomer-welfare entrance.
    static constexpr const char* kNewcomerWelfareGuideKey = "NewcomerWelfareGuide";

    // (coin, bonus) of every change.
    static inline Multicast<double, double> scoreSyncListener;
    static inline std::optional<QZAdRebateCoinInfo> PlayerWithdrawInfo;
    // The success step of the balance initialisation: a bonus-pool reply
    // arrived; keep it and announce (coin, shown bonus).
    static void OnCoinInfo(const QZAdRebateCoinInfo& info);
    // The bonus-pool information request (the bonus pool's model registers it:
    // the reward layer does not know its campaign pages). It calls `success`
    // on a reply and nothing on a failure.
    using CoinInfoRequest = std::function<void(std::function<void(const QZAdRebateCoinInfo&)> success)>;
    static void SetCoinInfoRequest(CoinInfoRequest request);
    // Fetches the bonus-pool information and announces it (OnCoinInfo); without
    // a registered request, a warning and nothing else.
    static void InitUserScoreInfo();

    static void UpdateScore(double coinAmount);
    static void UpdateScore(double coinAmount, double bonus);

    // (kind, added count) of every counter that grew: the newcomer-welfare
    // icon follows the counters through it while it is enabled.
    static inline Multicast<NewcomerWelfareTaskType, int> NewcomerWelfareDataListener;
    // Adds to a counter while the campaign runs (guide state 1), then tells
    // NewcomerWelfareDataListener.
    static void AddNewcomerWelfareData(NewcomerWelfareTaskType taskType, int count);
    static int GetNewcomerWelfareData(NewcomerWelfareTaskType taskType);
    static int GetNewcomerWelfareData(std::string_view name);
    static int SetNewcomerWelfareData(NewcomerWelfareTaskType taskType, int count);
    static int SetNewcomerWelfareData(std::string_view name, int count);
    // One cash item of the offer wall, as the install count reads it.
    struct InstallItem {
        std::int32_t invitedType = 0;
        std::string pkgName;
    };
    // Counts the offer wall's items that are invited (invitedType not 0) or
    // whose app the Java layer reports installed, and adds what exceeds the
    // install counter. The offer-wall model passes its cash items.
    static void CheckInstalledCount(const std::vector<InstallItem>& withdrawItems);

    static int GameLevel();
    static void SetGameLevel(int level);

    // The preferences key of a counter; "" for a type outside the four.
    static std::string_view counterKey(NewcomerWelfareTaskType type);

    static void ResetForTests();
};

}  // namespace catmerge
