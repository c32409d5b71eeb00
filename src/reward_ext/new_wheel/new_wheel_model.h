// SPDX-License-Identifier: MIT
// The new lucky wheel: a prize wheel paid for by rewarded ads whose winning
// slice the server draws. A spin settles as an ad rebate with the game code
// "new_lucky_wheel" (the header is signed afresh first); coins won are shown
// on the reward page, cash won is offered for payout to the wallet "Paypal".
//
// Pacing (ShowDelay, or the login's isNewWheelDelay) keeps the first
// `firstTimes` requested openings closed and then at least `lockInterval`
// seconds between openings; the counters live in memory only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/result.h"
#include "reward/core/time_mgr.h"
#include "reward_ext/frame/zoziv_extends.h"

namespace catmerge {

struct QZNewWheelInfo {
    std::int32_t id = 0;
    std::string title;
    double rate = 0;
    std::int32_t type = 1;
    std::int32_t weight = 0;
};

struct QZNewWheelConfigs {
    std::vector<QZNewWheelInfo> wheelRewards;
    std::int32_t id = 0;
};

struct QZNewWheelReward {
    std::int32_t wheelId = 0;
    double addBonus = 0;
    double addCoin = 0;
    double bonus = 0;
    double coin = 0;
    double withdrawAmount = 0;
};

struct QZNewWheelOpenConfig {
    int levelMax = 1;
    int levelMaxPerRound = 1;
    int currentLevel = 0;
    double lockInterval = 30;
    int firstTimes = 5;
};

// A wheel without slices is refused.
engine::Result<QZNewWheelConfigs> readNewWheelConfigs(const nlohmann::ordered_json& data);
// Amounts as numbers or number texts; any other text fails.
engine::Result<QZNewWheelReward> readNewWheelReward(const nlohmann::ordered_json& data);

class QZNewWheelModel : public ZOZIVExtends::ViewModel<QZNewWheelModel> {
public:
    static constexpr const char* kModelName = "QZNewWheelModel";
    static constexpr const char* kInfoPath = "/api/ad_rebate/wheel_info";
    static constexpr const char* kFinishedPath = "/api/ad_rebate/finished";
    static constexpr const char* kFinishedBody = "{\"data\":{\"gameCode\":\"new_lucky_wheel\"}}";

    QZNewWheelConfigs ItemConfig;
    QZNewWheelOpenConfig OpenConfig;
    int openTimes = 0;
    DateTime lastShowTime{-1e300, DateTimeKind::Local};
    bool isDelay = false;
    bool isPlay = false;

    void ReqConfig(std::function<void(const QZNewWheelConfigs&)> success, std::function<void(const std::string&)> fail);
    void ReqFinished(std::function<void(const QZNewWheelReward&)> success,
                     std::function<void(const std::string&)> fail);
    void Show(ViewListener listener) override;
    void ShowDelay(ViewListener listener);
    void Play(ViewListener listener);
    bool IsTimeToShow(const QZNewWheelOpenConfig& config) const;
    void ReqStar(Action success, Action fail) override;
};

}  // namespace catmerge
