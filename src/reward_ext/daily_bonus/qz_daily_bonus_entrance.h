// SPDX-License-Identifier: MIT
// QZDailyBonusEntrance: the daily bonus's icon on the main screen.
//
// Shown while the page's gate is open. A hint marker shows while something
// can be taken (the envelope, or today's bonus); once nothing is left the
// icon counts down to the next midnight of the server's clock instead. The
// first reply of a day (never on the install day), or the countdown reaching
// midnight, opens the page by itself once a day ("last_daily_bonus_show").
#pragma once

#include <optional>

#include "engine/object.h"
#include "reward/core/multicast.h"
#include "reward_ext/bonus_pool/qz_bonus_pool_entrance.h"
#include "reward_ext/daily_bonus/qz_daily_bonus_model.h"
#include "reward_ext/frame/qz_entrance_base.h"

namespace engine::ugui {
class Text;
}

namespace catmerge {

class QZDailyBonusEntrance : public QZEntranceBase {
public:
    static constexpr const char* kAutoShowKey = "last_daily_bonus_show";

    engine::Ref<engine::ugui::Text> timeTex;
    engine::Ref<engine::GameObject> tips;
    float targetTime = MidnightCountdown::kTick;

    ExtendsSceneType EntranceKey() const override { return ExtendsSceneType::DailyBonus; }
    void FlushUI() override;
    bool BadgeShown() const override;
    void OpenView();
    void ResetTime();
    void AutoShow();
    void UpdateInfo(const QZDailyBonusConfigModel& info);

    const std::optional<QZDailyBonusConfigModel>& info() const { return _info; }
    double updateTime() const { return m_countdown.updateTime; }
    bool countdownShown() const;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnApplicationFocus(bool focus) override;

private:
    void onInfo(const QZDailyBonusConfigModel& info);

    std::optional<QZDailyBonusConfigModel> _info;
    MidnightCountdown m_countdown;
    Multicast<const QZDailyBonusConfigModel&>::Id m_infoId = 0;
};

}  // namespace catmerge
