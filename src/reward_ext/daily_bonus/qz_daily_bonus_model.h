// SPDX-License-Identifier: MIT
// The daily bonus: a money bonus credited each server day, ranked among the
// players, withdrawable once it reaches the server's minimum; the same page
// carries the new-user envelope as its first panel until it is taken.
//
// QZDailyBonusModel asks the back end for the day's record
// (QZDailyBonusConfigModel) and opens the page DailyBonus with it. Every
// change the page makes (bonus withdrawn, envelope taken) goes back into the
// model's record and out through infoSyncListener, so the icon follows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/result.h"
#include "reward/core/multicast.h"
#include "reward_ext/frame/zoziv_extends.h"

namespace catmerge {

struct QZDailBonusRankModel {
    double dailyBonusTotalAmount = 0;
    std::string name;
    std::int32_t rank = 0;
};

struct QZDailyBonusConfigModel {
    std::int32_t isTakeEnvelope = 0;
    std::int32_t envelopeVideo = 0;
    double newUserEnvelopeAmount = 0;
    std::int32_t isTakeBonus = 0;
    std::int32_t bonusVideo = 0;
    double dailyBonusAmount = 0;
    double dailyBonusTotalAmount = 0;
    double minWithdrawAmount = 0;
    double myRank = 0;
    std::vector<QZDailBonusRankModel> rankList;
    std::int64_t curTime = 0;
    std::int32_t isLocalZone = 0;
    std::int32_t envelopeRewardType = 0;
};

void fromJson(const nlohmann::ordered_json& json, QZDailBonusRankModel& out);
void fromJson(const nlohmann::ordered_json& json, QZDailyBonusConfigModel& out);
engine::Result<QZDailyBonusConfigModel> parseDailyBonusConfig(const nlohmann::ordered_json& data);

// isTakeBonus is 0 and dailyBonusAmount >= minWithdrawAmount.
bool isBonusWithdrawable(const QZDailyBonusConfigModel& record);
// The envelope is taken and today's bonus is taken or empty.
bool nothingToTake(const QZDailyBonusConfigModel& record);
// "ID" + the first two characters + "**" + the last two; a name of four
// characters or fewer (by code point) shows only its first one and "**".
std::string maskedName(const std::string& name);
// The rank text's per cent: myRank x 1000 truncated, over 10 ("12.3", "100").
std::string rankPercent(double myRank);

class QZDailyBonusModel : public ZOZIVExtends::ViewModel<QZDailyBonusModel> {
public:
    static constexpr const char* kModelName = "QZDailyBonusModel";
    static constexpr const char* kPath = "/api/daily_bonus";
    static constexpr const char* kLabel = "获取每日奖金失败";

    static inline Multicast<const QZDailyBonusConfigModel&> infoSyncListener;

    using SuccessCallback = std::function<void(const QZDailyBonusConfigModel&)>;
    using FailCallback = std::function<void(const std::string&)>;

    void ReqConfig(SuccessCallback success, FailCallback fail);
    void Show(ViewListener listener) override;
    void Show(const QZDailyBonusConfigModel& info, ViewListener listener);
    void ReqStar(Action success, Action fail) override;

    QZDailyBonusConfigModel Record() const;
};

}  // namespace catmerge
