// SPDX-License-Identifier: MIT
#include "reward_ext/daily_bonus/qz_daily_bonus_entrance.h"

#include "engine/engine.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "reward/core/time_mgr.h"
#include "reward_ext/frame/sdk_extends_report.h"
#include "reward_ext/frame/zoziv_extends.h"

namespace catmerge {

using E = SDKExtendsReportEvent;

// Keeps the main-screen icon in step with the latest daily record. Start wires the click and calls
// FlushUI, which requests the record; the reply reaches onInfo first, then the model's broadcast
// reaches UpdateInfo, and that is where ResetTime chooses between hint and countdown. Both paths
// overwrite _info, which AutoShow and ResetTime read and do nothing without.
void QZDailyBonusEntrance::Start() {
    if (auto* button = GetComponent<engine::ugui::Button>()) {
        button->onClick.AddListener([self = engine::Ref<QZDailyBonusEntrance>(this)] {
            if (QZDailyBonusEntrance* icon = self.get()) icon->OpenView();
        });
    }
    FlushUI();
}

void QZDailyBonusEntrance::OnEnable() {
    m_infoId = QZDailyBonusModel::infoSyncListener.add(
        [self = engine::Ref<QZDailyBonusEntrance>(this)](const QZDailyBonusConfigModel& info) {
            if (QZDailyBonusEntrance* icon = self.get()) icon->UpdateInfo(info);
        });
}

// The listener list is static and outlives this icon, so each add in OnEnable needs this removal
// by the same id.
void QZDailyBonusEntrance::OnDisable() {
    QZDailyBonusModel::infoSyncListener.remove(m_infoId);
    m_infoId = 0;
}

void QZDailyBonusEntrance::FlushUI() {
    const bool shown = ZOZIVExtends::SceneEntrance(ExtendsSceneType::DailyBonus);
    gameObject().SetActive(shown);
    if (!shown) return;
    SDKExtendsReport::Report(E::Dailybonus_icon_show);
    // The countdown text stays hidden until a record shows that nothing is left to take.
    if (auto* t = timeTex.get()) t->gameObject().SetActive(false);
    QZDailyBonusModel::Instance().ReqConfig(
        [self = engine::Ref<QZDailyBonusEntrance>(this)](const QZDailyBonusConfigModel& info) {
            if (QZDailyBonusEntrance* icon = self.get()) icon->onInfo(info);
        },
        {});
}

// Does not touch hint or countdown itself: ReqConfig broadcasts the same record right after this
// callback, and UpdateInfo redraws from it.
void QZDailyBonusEntrance::onInfo(const QZDailyBonusConfigModel& info) {
    _info = info;
    TimeMgr::Instance().SyncTime(info.curTime);
    if (TimeMgr::Instance().IsFirstDay(info.curTime, info.isLocalZone)) AutoShow();
}

// Hint and countdown exclude each other. With isTakeEnvelope 1, isTakeBonus 0 and dailyBonusAmount
// 0, done is true: the countdown starts and the hint goes.
void QZDailyBonusEntrance::ResetTime() {
    if (!_info) return;
    const bool done = nothingToTake(*_info);
    if (done) {
        m_countdown.start(_info->isLocalZone);
        if (auto* t = timeTex.get()) t->setText(m_countdown.text());
    } else {
        m_countdown.stop();
    }
    if (auto* t = timeTex.get()) t->gameObject().SetActive(done);
    if (auto* hint = tips.get()) hint->SetActive(!done);
}

void QZDailyBonusEntrance::Update() {
    const auto step = m_countdown.tick(engine().time().deltaTime, targetTime);
    if (step == MidnightCountdown::Step::None) return;
    if (auto* t = timeTex.get()) t->setText(m_countdown.text());
    if (step == MidnightCountdown::Step::Midnight) AutoShow();
}

void QZDailyBonusEntrance::OnApplicationFocus(bool focus) {
    if (focus) ResetTime();
}

void QZDailyBonusEntrance::AutoShow() {
    if (!_info) return;
    // Asked only once a record is held, so the day's automatic showing is not claimed with nothing
    // to show.
    if (!MidnightCountdown::takeAutoShowDay(kAutoShowKey, _info->isLocalZone)) return;
    QZDailyBonusModel::Instance().Show(*_info, nullptr);
    SDKExtendsReport::Report(E::Dailybonus_auto_pageshow);
}

void QZDailyBonusEntrance::UpdateInfo(const QZDailyBonusConfigModel& info) {
    _info = info;
    ResetTime();
}

void QZDailyBonusEntrance::OpenView() {
    SDKExtendsReport::Report(E::Dailybonus_icon_click);
    // Requests a fresh record before opening, whereas AutoShow passes the one it already holds.
    QZDailyBonusModel::Instance().Show(nullptr);
}

bool QZDailyBonusEntrance::BadgeShown() const {
    engine::GameObject* hint = tips.get();
    return hint != nullptr && hint->activeSelf();
}

bool QZDailyBonusEntrance::countdownShown() const {
    engine::ugui::Text* t = timeTex.get();
    return t != nullptr && t->gameObject().activeSelf();
}

}  // namespace catmerge
