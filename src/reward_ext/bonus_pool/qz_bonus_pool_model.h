// SPDX-License-Identifier: MIT
// The bonus pool: yesterday's ad-rebate bonus, withdrawable as money today.
//
// QZBonusPoolModel fetches the pool's information (QZAdRebateCoinInfo, kept
// by the player-info store as PlayerInfo::PlayerWithdrawInfo) and opens the
// page BonusPool with it; QZBonusPoolRuleModel opens the rule page. The page,
// the icon and the store read the record through the same derived values
// below, so the icon's countdown and the page's withdraw button always agree.
// A record whose rate is 0 (or less) is never withdrawable and shows no money:
// nothing is divided by it.
#pragma once

#include <functional>
#include <string>

#include "reward/core/multicast.h"
#include "reward/core/player_info.h"
#include "reward_ext/frame/zoziv_extends.h"

namespace catmerge {

// take is 0, yesterdayBonus > 0 and yesterdayBonus / rate >= minAmount.
bool isWithdrawable(const QZAdRebateCoinInfo& info);
// points / rate; 0 while the rate is not positive.
double bonusMoney(double points, const QZAdRebateCoinInfo& info);

class QZBonusPoolModel : public ZOZIVExtends::ViewModel<QZBonusPoolModel> {
public:
    static constexpr const char* kModelName = "QZBonusPoolModel";
    static constexpr const char* kPath = "/api/ad_rebate/coin_info";
    static constexpr const char* kLabel = "获取奖金池信息失败";

    // Every successful information request and a completed withdrawal.
    static inline Multicast<const QZAdRebateCoinInfo&> infoSyncListener;

    using SuccessCallback = std::function<void(const QZAdRebateCoinInfo&)>;
    using FailCallback = std::function<void(const std::string&)>;

    // A reply whose data is no readable record is a failure (its reason to `fail`).
    void ReqConfig(SuccessCallback success, FailCallback fail);
    void Show(ViewListener listener) override;
    // Opens the page with `info`, without a request.
    void Show(const QZAdRebateCoinInfo& info, ViewListener listener);
    void ReqStar(Action success, Action fail) override;

    // The page's record; a default record while none is held.
    QZAdRebateCoinInfo Info() const;
};

class QZBonusPoolRuleModel : public ZOZIVExtends::ViewModel<QZBonusPoolRuleModel> {
public:
    static constexpr const char* kModelName = "QZBonusPoolRuleModel";

    double minAmount = 0;

    void Show(double amount, ViewListener listener);
    void Show(ViewListener listener) override;
    void ReqStar(Action success, Action fail) override;
};

}  // namespace catmerge
