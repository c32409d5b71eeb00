// SPDX-License-Identifier: MIT
// QZBonusPoolEntrance: the bonus pool's icon on the main screen.
//
// It shows the bonus total the player-info store announces and, while
// nothing is withdrawable, a countdown to the next midnight of the server's
// clock. The login switch Balance decides the icon's button (1 enabled, 2
// shown disabled, any other value hidden) and the page's gate decides whether
// it shows at all. Once a day (never on the install day) the first
// information reply, or the countdown reaching midnight, opens the page by
// itself with the record the icon holds; "last_bonus_pool_show" keeps the day
// of the year of that opening.
#pragma once

#include <optional>
#include <string>

#include "engine/object.h"
#include "reward/core/multicast.h"
#include "reward/core/player_info.h"
#include "reward_ext/frame/qz_entrance_base.h"

namespace engine::ugui {
class Text;
}

namespace catmerge {

// The countdown and the once-a-day opening of an icon whose page pays once a
// day; the bonus pool's and the daily bonus's icons each keep one.
class MidnightCountdown {
public:
    static constexpr float kTick = 0.8f;
    static constexpr double kDay = 86400;

    // Seconds left; 0 while no countdown runs.
    double updateTime = 0;
    float time = 0;

    void start(int isLocalZone);
    void stop() { updateTime = 0; }
    enum class Step { None, Ticked, Midnight };
    // One frame of `dt` seconds with ticks of `tickLength`: Ticked when the
    // shown time moved on, Midnight when it reached 0 (it restarts at a day).
    Step tick(float dt, float tickLength);
    std::string text() const;
    // True, and the day stored under `prefsKey`, when the server's day of the
    // year differs from the stored one.
    static bool takeAutoShowDay(const char* prefsKey, int isLocalZone);
};

class QZBonusPoolEntrance : public QZEntranceBase {
public:
    static constexpr const char* kAutoShowKey = "last_bonus_pool_show";

    engine::Ref<engine::ugui::Text> bonusTxt;
    engine::Ref<engine::ugui::Text> timeTex;
    float targetTime = MidnightCountdown::kTick;

    ExtendsSceneType EntranceKey() const override { return ExtendsSceneType::BonusPool; }
    void FlushUI() override;
    void OpenBonusPool();
    void ResetTime();
    void AutoShow();
    void UpdateInfo(const QZAdRebateCoinInfo& info);
    void DiamondCurrencyUpdate(double coin, double bonus);

    const std::optional<QZAdRebateCoinInfo>& info() const { return _info; }
    double updateTime() const { return m_countdown.updateTime; }
    bool countdownShown() const;
    bool buttonEnabled() const;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnApplicationFocus(bool focus) override;

private:
    void onInfo(const QZAdRebateCoinInfo& info);
    void setCountdownShown(bool shown);

    std::optional<QZAdRebateCoinInfo> _info;
    MidnightCountdown m_countdown;
    Multicast<double, double>::Id m_scoreId = 0;
    Multicast<const QZAdRebateCoinInfo&>::Id m_infoId = 0;
};

}  // namespace catmerge
