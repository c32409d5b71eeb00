// SPDX-License-Identifier: MIT
#include "reward_ext/bonus_pool/qz_bonus_pool_entrance.h"

#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "reward/core/double_extensions.h"
#include "reward/core/frame_const.h"
#include "reward/core/time_mgr.h"
#include "reward_ext/bonus_pool/campaign_request.h"
#include "reward_ext/bonus_pool/qz_bonus_pool_model.h"
#include "reward_ext/frame/sdk_extends_report.h"
#include "reward_ext/frame/zoziv_extends.h"

namespace catmerge {

using E = SDKExtendsReportEvent;

// ---- MidnightCountdown ----

void MidnightCountdown::start(int isLocalZone) { updateTime = secondsToNextMidnight(isLocalZone); }

// `time` gathers frame lengths until it reaches tickLength; the next call then ticks without
// adding its own dt. With dt 0.5 and tickLength 0.8, two calls bring `time` to 0.5 and 1.0, and
// the third resets it and takes 0.8 off updateTime.
MidnightCountdown::Step MidnightCountdown::tick(float dt, float tickLength) {
    // A stopped countdown has updateTime 0 and ends here, so it can never report Midnight.
    if (updateTime <= 0) return Step::None;
    if (time < tickLength) {
        time += dt;
        return Step::None;
    }
    time = 0;
    updateTime -= tickLength;
    if (updateTime > 0) return Step::Ticked;
    // Whatever the last tick took below zero is dropped, and the next day starts from the full
    // length.
    updateTime = kDay;
    return Step::Midnight;
}

std::string MidnightCountdown::text() const { return countdownText(updateTime); }

bool MidnightCountdown::takeAutoShowDay(const char* prefsKey, int isLocalZone) {
    const int day = serverDayOfYear(isLocalZone);
    auto& prefs = engine::Prefs::current();
    if (prefs.GetInt(prefsKey, 0) == day) return false;
    // The day is stored before the caller opens anything, so a second call on the same day returns
    // false.
    prefs.SetInt(prefsKey, day);
    return true;
}

// ---- QZBonusPoolEntrance ----

void QZBonusPoolEntrance::Start() {
    if (auto* button = GetComponent<engine::ugui::Button>()) {
        // The listener keeps a Ref and checks it, so a click that arrives after the icon is gone
        // does nothing.
        button->onClick.AddListener([self = engine::Ref<QZBonusPoolEntrance>(this)] {
            if (QZBonusPoolEntrance* icon = self.get()) icon->OpenBonusPool();
        });
    }
    FlushUI();
}

// The icon listens just while it is enabled. The ids kept here are what OnDisable needs to remove
// the same two listeners.
void QZBonusPoolEntrance::OnEnable() {
    engine::Ref<QZBonusPoolEntrance> self(this);
    m_scoreId = PlayerInfo::scoreSyncListener.add([self](double coin, double bonus) {
        if (QZBonusPoolEntrance* icon = self.get()) icon->DiamondCurrencyUpdate(coin, bonus);
    });
    m_infoId = QZBonusPoolModel::infoSyncListener.add([self](const QZAdRebateCoinInfo& info) {
        if (QZBonusPoolEntrance* icon = self.get()) icon->UpdateInfo(info);
    });
}

void QZBonusPoolEntrance::OnDisable() {
    PlayerInfo::scoreSyncListener.remove(m_scoreId);
    QZBonusPoolModel::infoSyncListener.remove(m_infoId);
    m_scoreId = m_infoId = 0;
}

void QZBonusPoolEntrance::FlushUI() {
    const auto login = FrameConst::loginInfo;
    if (!login) return;
    auto* button = GetComponent<engine::ugui::Button>();
    if (button) button->setInteractable(false);
    const int balance = login->configDto.gameScenesMap.Balance;
    if (balance == 2) {
        SDKExtendsReport::Report(E::bonus_pool_entrance_show);
    } else if (balance == 1) {
        if (button) button->setInteractable(true);
        SDKExtendsReport::Report(E::bonus_pool_entrance_show);
    } else {
        gameObject().SetActive(false);
    }
    const bool shown = ZOZIVExtends::SceneEntrance(ExtendsSceneType::BonusPool) && balance != 0;
    gameObject().SetActive(shown);
    if (!shown) return;
    // Hidden until the reply tells whether the bonus is withdrawable. The request below passes no
    // failure callback, so after a failed one the countdown simply stays hidden.
    setCountdownShown(false);
    QZBonusPoolModel::Instance().ReqConfig(
        [self = engine::Ref<QZBonusPoolEntrance>(this)](const QZAdRebateCoinInfo& info) {
            if (QZBonusPoolEntrance* icon = self.get()) icon->onInfo(info);
        },
        {});
}

// The clock is synchronised first because ResetTime() and AutoShow() both read the server time
// from TimeMgr. ReqConfig() announces the same record to its listeners after this call, so an
// enabled icon also gets it through UpdateInfo().
void QZBonusPoolEntrance::onInfo(const QZAdRebateCoinInfo& info) {
    _info = info;
    TimeMgr::Instance().SyncTime(info.curTime);
    ResetTime();
    if (TimeMgr::Instance().IsFirstDay(info.curTime, info.isLocalZone)) AutoShow();
}

// The time left is computed anew from the server clock on each call, not carried on from the old
// value. A withdrawable record stops the countdown, which also ends the opening at midnight, since
// tick() then returns None.
void QZBonusPoolEntrance::ResetTime() {
    if (!_info) return;
    if (!isWithdrawable(*_info)) {
        m_countdown.start(_info->isLocalZone);
        setCountdownShown(true);
        if (auto* t = timeTex.get()) t->setText(m_countdown.text());
    } else {
        m_countdown.stop();
        setCountdownShown(false);
    }
}

void QZBonusPoolEntrance::Update() {
    const auto step = m_countdown.tick(engine().time().deltaTime, targetTime);
    if (step == MidnightCountdown::Step::None) return;
    // On the Midnight step tick() has already restarted the countdown, so the text reads
    // "24:00:00" before the page opens.
    if (auto* t = timeTex.get()) t->setText(m_countdown.text());
    if (step == MidnightCountdown::Step::Midnight) AutoShow();
}

void QZBonusPoolEntrance::OnApplicationFocus(bool focus) {
    // Frames may not run while the application is in the background, so the countdown is
    // recomputed on return.
    if (focus) ResetTime();
}

// Both the first reply and the countdown's midnight lead here, and the stored day lets one of them
// through per day. The page opens with the record the icon already holds, so no request is sent.
void QZBonusPoolEntrance::AutoShow() {
    if (!_info) return;
    if (!MidnightCountdown::takeAutoShowDay(kAutoShowKey, _info->isLocalZone)) return;
    QZBonusPoolModel::Instance().Show(*_info, nullptr);
    SDKExtendsReport::Report(E::bonus_pool_auto_pageshow);
}

void QZBonusPoolEntrance::UpdateInfo(const QZAdRebateCoinInfo& info) {
    _info = info;
    ResetTime();
}

// The coin total is ignored; the icon shows the bonus total alone.
void QZBonusPoolEntrance::DiamondCurrencyUpdate(double, double bonus) {
    if (auto* t = bonusTxt.get()) t->setText(DoubleExtensions::ToCurrencyString(bonus, true));
}

void QZBonusPoolEntrance::OpenBonusPool() {
    SDKExtendsReport::Report(E::bonus_pool_entrance_click);
    // Unlike AutoShow(), a click passes no record, so the model requests a fresh one before
    // showing the page.
    QZBonusPoolModel::Instance().Show(nullptr);
}

// Switches the label's parent when there is one, so that everything grouped with the label under
// it appears and disappears too. countdownShown() must pick its object by the same rule, or it
// would report the state of a different one.
void QZBonusPoolEntrance::setCountdownShown(bool shown) {
    engine::ugui::Text* text = timeTex.get();
    if (text == nullptr) return;
    engine::Transform* parent = text->transform().parent();
    (parent ? parent->gameObject() : text->gameObject()).SetActive(shown);
}

bool QZBonusPoolEntrance::countdownShown() const {
    engine::ugui::Text* text = timeTex.get();
    if (text == nullptr) return false;
    engine::Transform* parent = text->transform().parent();
    return (parent ? parent->gameObject() : text->gameObject()).activeSelf();
}

bool QZBonusPoolEntrance::buttonEnabled() const {
    auto* button = GetComponent<engine::ugui::Button>();
    return button != nullptr && button->interactable();
}

}  // namespace catmerge
