// SPDX-License-Identifier: MIT
#include "reward_ext/daily_bonus/qz_daily_bonus_view.h"

#include <algorithm>
#include <memory>

#include "engine/log.h"
#include "engine/tween.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "reward/core/ad_model.h"
#include "reward/core/double_extensions.h"
#include "reward/core/player_info.h"
#include "reward/guides/qz_guide_view.h"
#include "reward/view/overlays.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/view/view_helpers.h"
#include "reward/withdraw/qz_withdraw_view.h"
#include "reward_ext/bonus_pool/campaign_request.h"
#include "reward_ext/bonus_pool/qz_bonus_pool_view.h"
#include "reward_ext/bonus_pool_record/qz_bonus_pool_record.h"
#include "reward_ext/frame/sdk_extends_report.h"
#include "reward_ext/frame/zoziv_extends.h"
#include "reward_ext/novice/novice_task_model.h"

namespace catmerge {

namespace {

using E = SDKExtendsReportEvent;
namespace tween = engine::tween;

// Runs the daily bonus page over its own copy of the record, switching between the envelope panel,
// the bonus reward panel and the ranking panel. Start copies the model's record, and FlushUI draws
// it and picks the panel. A successful withdrawal or coin grant edits configModel and calls
// changed, which stores it in the model, redraws and tells the listeners. Clicks and replies can
// arrive after the page is gone, so their callbacks hold a Ref and check it first.
void setActive(const engine::Ref<engine::GameObject>& ref, bool on) {
    if (auto* o = ref.get()) o->SetActive(on);
}

void setActive(const engine::Ref<engine::ugui::Button>& ref, bool on) {
    if (auto* b = ref.get()) b->gameObject().SetActive(on);
}

void setActive(const engine::Ref<engine::ugui::Text>& ref, bool on) {
    if (auto* t = ref.get()) t->gameObject().SetActive(on);
}

// Skips a button that is not set. The listener keeps a Ref instead of the raw view pointer and
// looks it up at each click, so a click after the view is gone does nothing.
template <class F>
void bind(const engine::Ref<engine::ugui::Button>& ref, QZDailyBonusView* view, F action) {
    if (auto* button = ref.get())
        button->onClick.AddListener([self = engine::Ref<QZDailyBonusView>(view), action] {
            if (QZDailyBonusView* v = self.get()) action(*v);
        });
}

}  // namespace

void QZDailyBonusView::Start() {
    bind(noThanksBtn, this, [](QZDailyBonusView& v) { v.CloseView(true); });
    bind(recordBtn, this, [](QZDailyBonusView& v) { v.OnRecordClick(); });
    bind(withdrawBtn, this, [](QZDailyBonusView& v) { v.OnWithdrawClick(); });
    // Record returns a copy, so edits to configModel stay private to the page until changed writes
    // them back.
    configModel = QZDailyBonusModel::Instance().Record();
    FlushUI(configModel);
    NoviceStart();
    BonusRewardStart();
    SDKExtendsReport::Report(E::Dailybonus_pageshow);
}

void QZDailyBonusView::FlushUI(const QZDailyBonusConfigModel& record) {
    setText(totalBonus, accountMoney(record.dailyBonusTotalAmount));
    // A withdrawn bonus shows as zero although the record keeps its dailyBonusAmount.
    const std::string today = record.isTakeBonus == 1 ? accountSymbol() + "0" : accountMoney(record.dailyBonusAmount);
    setText(rankText, fillPlaceholders(sheetText("Defeated players"),
                                       {"<color=\"#F10D1D\">" + rankPercent(record.myRank) + "%</color>"}));
    setText(todayBonusText, sheetText("Withdrawal Today") + ": <color=\"#3BB64C\">" + today + "</color>");
    // Sorts a copy, as the record is const; stable_sort leaves equal ranks in the order they were
    // sent. Rows without an entry are blanked, and entries past the third are not shown.
    auto ranks = record.rankList;
    std::stable_sort(ranks.begin(), ranks.end(), [](const auto& a, const auto& b) { return a.rank < b.rank; });
    const engine::Ref<engine::ugui::Text>* rows[] = {&otherRankText0, &otherRankText1, &otherRankText2};
    for (std::size_t i = 0; i < 3; ++i) {
        setText(*rows[i], i < ranks.size()
                              ? maskedName(ranks[i].name) + ":" + accountMoney(ranks[i].dailyBonusTotalAmount)
                              : std::string());
    }

    const bool withdrawable = isBonusWithdrawable(record);
    // Needs both the NoviceTask gate and an untaken envelope; with the gate closed the page goes
    // straight to the bonus even if isTakeEnvelope is 0.
    const bool envelope = ZOZIVExtends::SceneEntrance(ExtendsSceneType::NoviceTask) && record.isTakeEnvelope == 0;
    if (envelope) {
        setActive(noviceObj, true);
        QZGuideView_ButtonClick::ShowView(noviceWithdrawBtn.get());
        setActive(bonusRewardObj, false);
        setActive(bonusObj, false);
        // Never reset here, so the flush after the envelope is taken goes to the ranking panel
        // with its withdraw button, not to the separate reward panel.
        isNoviceShow = true;
        return;
    }
    QZGuideView_DailyBonus::ShowView();
    if (withdrawable) QZGuideView_ButtonClick::ShowView(withdrawBtn.get());
    setActive(noviceObj, false);
    if (isNoviceShow) {
        setActive(bonusRewardObj, false);
        setActive(bonusObj, true);
        setActive(withdrawBtn, true);
        setActive(todayBonusText, true);
    } else {
        // Without an envelope first, the record decides: a bonus of 0.5 against a minimum of 0.3
        // opens the reward panel, and once it is withdrawn isTakeBonus is 1 and the next flush
        // switches to the ranking panel.
        setActive(bonusRewardObj, withdrawable);
        setActive(bonusObj, !withdrawable);
        setActive(withdrawBtn, false);
        setActive(todayBonusText, false);
    }
}

void QZDailyBonusView::NoviceStart() {
    bind(noNoviceThanksBtn, this, [](QZDailyBonusView& v) { v.CloseView(true); });
    bind(noviceWithdrawBtn, this, [](QZDailyBonusView& v) { v.OnNoviceWithdrawClick(); });
    if (configModel.envelopeRewardType == 2) {
        double coins = configModel.newUserEnvelopeAmount;
        // Type 2 is paid in coins, so the amount is converted by the player's rate: 0.5 at a rate
        // of 100 shows 50. Until PlayerWithdrawInfo is there, the amount is shown unconverted.
        if (PlayerInfo::PlayerWithdrawInfo) coins *= PlayerInfo::PlayerWithdrawInfo->rate;
        setText(amountText, DoubleExtensions::ToCurrencyString(coins, true));
    } else {
        setText(amountText, accountMoney(configModel.newUserEnvelopeAmount));
    }
    // The loop count of -1 repeats without end, and the linear ease keeps the speed even within
    // each two-second turn.
    if (engine::GameObject* glow = light.get())
        tween::localRotate(glow->transform(), {0, 0, 180}, 2)
            .setEase(tween::Ease::Linear)
            .setLoops(-1, tween::LoopType::Restart)
            .setTarget(*glow);
    SDKExtendsReport::Report(E::novice_task_page_show);
}

void QZDailyBonusView::BonusRewardStart() {
    bind(bonusCloseBtn, this, [](QZDailyBonusView& v) { v.CloseView(true); });
    bind(bonusWithdrawBtn, this, [](QZDailyBonusView& v) { v.OnWithdrawClick(); });
    setText(bonusAmountText, accountMoney(configModel.dailyBonusAmount));
}

// The model is updated first, so a listener that reads Record during the broadcast sees the new
// state. The icon's UpdateInfo is one such listener, which is how its hint or countdown follows a
// withdrawal.
void QZDailyBonusView::changed() {
    QZDailyBonusModel::Instance().commonData = configModel;
    FlushUI(configModel);
    QZDailyBonusModel::infoSyncListener(configModel);
}

void QZDailyBonusView::playAd(const char* placement, int video) {
    // Only the value 1 plays an ad. The callbacks passed below are empty, so the outcome of the ad
    // changes nothing on the page.
    if (video != 1) return;
    AdModel::Play(placement, AdType::reward, BannerType::size_smart, std::make_shared<AdCallbacks>(), true);
}

// Shared by the withdraw buttons of the ranking and reward panels. The click is reported with its
// withdrawable state before the check, so refused clicks are counted too; those end in a toast.
void QZDailyBonusView::OnWithdrawClick() {
    const bool withdrawable = isBonusWithdrawable(configModel);
    SDKExtendsReport::Report(E::Dailybonus_withdraw_click, canWithdrawValues(withdrawable));
    if (!withdrawable) {
        QZToastView::Show(sheetText("daily_bonus_toast"), false, 2);
        return;
    }
    auto request = std::make_shared<QZWithdrawInfo>();
    request->amount = configModel.dailyBonusAmount;
    request->type = QZWithdrawType::daily_bonus;
    request->id = 1;
    QZWithdrawView::ShowView(request, [self = engine::Ref<QZDailyBonusView>(this)] {
        QZDailyBonusView* view = self.get();
        if (view == nullptr) return;
        // Setting the flag makes isBonusWithdrawable false, so another click gets the toast
        // instead of adding the bonus again. A total of 1.5 with a bonus of 0.5 becomes 2.
        view->configModel.isTakeBonus = 1;
        view->configModel.dailyBonusTotalAmount += view->configModel.dailyBonusAmount;
        view->changed();
        // Comes after changed, so the withdrawal is already stored and broadcast when the ad
        // starts.
        view->playAd("DailyBonus", view->configModel.bonusVideo);
    });
}

// Takes the envelope by one of two routes: type 2 asks NoviceTaskModel for coins, other types open
// the withdraw view for money. Both mark the envelope as taken only in their callback, so it
// remains available until then.
void QZDailyBonusView::OnNoviceWithdrawClick() {
    SDKExtendsReport::Report(E::novice_task_withdraw_click);
    engine::Ref<QZDailyBonusView> self(this);
    if (configModel.envelopeRewardType == 2) {
        NoviceTaskModel::Instance().ReqCoin([self](double addCoin) {
            QZDailyBonusView* view = self.get();
            // A grant of zero or less leaves the envelope untaken and the panel as it was.
            if (view == nullptr || addCoin <= 0) return;
            view->configModel.isTakeEnvelope = 1;
            view->changed();
            view->playAd("NoviceTask", view->configModel.envelopeVideo);
        });
        return;
    }
    auto request = std::make_shared<QZWithdrawInfo>();
    request->amount = configModel.newUserEnvelopeAmount;
    request->type = QZWithdrawType::new_user_envelope;
    request->id = 1;
    QZWithdrawView::ShowView(request, [self] {
        QZDailyBonusView* view = self.get();
        if (view == nullptr) return;
        view->configModel.isTakeEnvelope = 1;
        view->changed();
        SDKExtendsReport::Report(E::novice_task_withdraw_success);
        SDKExtendsAFReport::Report(SDKExtendsReportAFEvent::novice_task_withdraw_success);
        view->playAd("NoviceTask", view->configModel.envelopeVideo);
    });
}

void QZDailyBonusView::OnRecordClick() {
    openRecordsOrCard([] { QZBonusPoolRecordModel::Instance().ShowDailyBonus(); });
}

void QZDailyBonusView::OnViewDisable() {
    // The hand this page pointed with goes with it: it would cover the main screen.
    if (SDKUIManager::Instance().GetCommonView(SceneCommonType::GuideView_ButtonClick) != nullptr)
        SDKUIManager::Instance().DestroyView(SceneCommonType::GuideView_ButtonClick);
}

// Asks the panel rather than the record, because an untaken envelope is not on screen while its
// gate is closed.
bool QZDailyBonusView::envelopeShown() const {
    engine::GameObject* panel = noviceObj.get();
    return panel != nullptr && panel->activeSelf();
}

void QZDailyBonusView::CloseView(bool isClickQuit) {
    if (isLockView) return;
    // Read before Destroy, while the panel still tells which close event applies.
    const bool envelope = envelopeShown();
    Destroy();
    if (envelope)
        SDKExtendsReport::Report(E::novice_task_withdraw_close, canWithdrawValues(configModel.isTakeEnvelope == 0));
    else
        SDKExtendsReport::Report(E::Dailybonus_pagequit, canWithdrawValues(isBonusWithdrawable(configModel)));
    if (isClickQuit) ReportEvent_buttomClickCancel();
}

void QZDailyBonusView::OnNoThanksBtnClick() {
    // CloseView checks the lock too, but without this check a locked page would still report a
    // close that did not happen.
    if (isLockView) return;
    // Closing from the envelope panel reports the close itself, with its values: once per close.
    if (!envelopeShown()) SDKExtendsReport::Report(E::novice_task_withdraw_close);
    CloseView(true);
}

}  // namespace catmerge
