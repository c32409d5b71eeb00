// SPDX-License-Identifier: MIT
#include "reward_ext/bonus_pool/qz_bonus_pool_view.h"

#include <memory>

#include "common/number_format.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "reward/core/double_extensions.h"
#include "reward/core/number_text.h"
#include "reward/view/overlays.h"
#include "reward/view/view_helpers.h"
#include "reward/withdraw/qz_credit_card_view.h"
#include "reward/withdraw/qz_withdraw_view.h"
#include "reward_ext/bonus_pool/campaign_request.h"
#include "reward_ext/bonus_pool/qz_bonus_pool_model.h"
#include "reward_ext/bonus_pool_record/qz_bonus_pool_record.h"
#include "reward_ext/frame/sdk_extends_report.h"

namespace catmerge {

namespace {

using E = SDKExtendsReportEvent;

// Wires up the bonus pool page and its rule page. Start copies the model's record into the page,
// fills the texts from that copy and sets isCanWithdraw, which later gates the withdraw click.
// When the withdraw page reports success, showTaken marks the copy as taken and writes it back to
// the shared stores. The rule page takes its minimum amount from its own model, so OnHelpClick has
// to store it there before the page opens.
template <class View>
void bind(const engine::Ref<engine::ugui::Button>& ref, View* view, void (View::*handler)()) {
    // An unassigned button is skipped, so a template without it still starts.
    if (auto* button = ref.get())
        button->onClick.AddListener([self = engine::Ref<View>(view), handler] {
            // The listener holds a Ref instead of a raw pointer, so a click that arrives after the
            // view is gone does nothing.
            if (View* v = self.get()) (v->*handler)();
        });
}

}  // namespace

void openRecordsOrCard(void (*open)()) {
    if (QZWithdrawView::AccountCurrency() == "USD")
        QZCreditCardView::ShowView();
    else
        open();
}

// The page works on its own copy of the record from here on; a later change in the model does not
// reach the open page.
void QZBonusPoolView::Start() {
    bind(closeBtn, this, &QZBonusPoolView::CloseView);
    bind(withdrawBtn, this, &QZBonusPoolView::OnWithdrawClick);
    bind(helpBtn, this, &QZBonusPoolView::OnHelpClick);
    bind(recordBtn, this, &QZBonusPoolView::OnRecordClick);
    bind(tipBtn, this, &QZBonusPoolView::OnTipsClick);
    _adRebateCoinInfo = QZBonusPoolModel::Instance().Info();
    const QZAdRebateCoinInfo& info = _adRebateCoinInfo;
    setText(tomorrowCoin, DoubleExtensions::ToCurrencyString(info.todayBonus, true));
    setText(tomorrowAmount, accountMoney(bonusMoney(info.todayBonus, info)));
    isCanWithdraw = isWithdrawable(info);
    // A nonzero take means yesterday's bonus was already paid, so both of its texts show a plain
    // zero instead of the recorded sum.
    if (info.take != 0) {
        setText(todayCoin, "0");
        setText(todayAmount, "0");
    } else {
        setText(todayCoin, DoubleExtensions::ToCurrencyString(info.yesterdayBonus, true));
        setText(todayAmount, accountMoney(bonusMoney(info.yesterdayBonus, info)));
    }
    if (auto* b = withdrawBtn.get()) b->gameObject().SetActive(isCanWithdraw);
}

void QZBonusPoolView::OnWithdrawClick() {
    // Reported before the check, with the flag as a value, so refused clicks are counted too.
    SDKExtendsReport::Report(E::bonus_pool_withdraw_click, canWithdrawValues(isCanWithdraw));
    if (!isCanWithdraw) return;
    auto request = std::make_shared<QZWithdrawInfo>();
    // The request carries money, not points: bonusMoney converts yesterday's bonus with the
    // record's own data, as Start did for the text.
    request->amount = bonusMoney(_adRebateCoinInfo.yesterdayBonus, _adRebateCoinInfo);
    request->type = QZWithdrawType::bonus_pool;
    request->id = 1;
    // Runs once the withdraw page calls back; this page may have been closed by then, hence the
    // Ref.
    QZWithdrawView::ShowView(request, [self = engine::Ref<QZBonusPoolView>(this)] {
        if (QZBonusPoolView* view = self.get()) view->showTaken();
    });
}

// Brings the page and the shared state in line after a payout. The local copy is changed first
// because the stores below are all filled from it.
void QZBonusPoolView::showTaken() {
    isCanWithdraw = false;
    _adRebateCoinInfo.take = 1;
    // Must come before UpdateScore below, which reads the coin out of this store.
    PlayerInfo::PlayerWithdrawInfo = _adRebateCoinInfo;
    QZBonusPoolModel::Instance().commonData = _adRebateCoinInfo;
    setText(todayCoin, "0");
    setText(todayAmount, "0");
    if (auto* b = withdrawBtn.get()) b->gameObject().SetActive(false);
    PlayerInfo::UpdateScore(PlayerInfo::PlayerWithdrawInfo->coin);
    // Told last, when the player store and the model already hold the taken record.
    QZBonusPoolModel::infoSyncListener(_adRebateCoinInfo);
}

void QZBonusPoolView::OnTipsClick() {
    // A taken bonus gets its own message; otherwise the tip names the minimum amount with the
    // account's symbol.
    if (_adRebateCoinInfo.take != 0) {
        QZToastView::Show(sheetText("BonusPoolToast2"), false, 2);
        return;
    }
    QZToastView::Show(fillPlaceholders(sheetText("BonusPoolToast1"),
                                       {accountSymbol(), number_text::plain(_adRebateCoinInfo.minAmount)}),
                      false, 2);
}

void QZBonusPoolView::OnHelpClick() {
    // The rule page reads this value in its Start, so it is set before Show.
    QZBonusPoolRuleModel::Instance().minAmount = _adRebateCoinInfo.minAmount;
    QZBonusPoolRuleModel::Instance().Show(nullptr);
}

void QZBonusPoolView::OnRecordClick() {
    openRecordsOrCard([] { QZBonusPoolRecordModel::Instance().Show(nullptr); });
}

void QZBonusPoolView::CloseView() {
    // While the view is locked the close click is dropped, and no quit event is reported.
    if (isLockView) return;
    Destroy();
    ReportEvent_pageQuitClick();
}

void QZBonusPoolRuleView::Start() {
    bind(close, this, &QZBonusPoolRuleView::CloseView);
    setText(bonusPoolRule2,
            fillPlaceholders(sheetText("BonusPoolRule2"),
                             {accountSymbol(), number_text::plain(QZBonusPoolRuleModel::Instance().minAmount)}));
}

void QZBonusPoolRuleView::CloseView() {
    if (!isLockView) Destroy();
}

}  // namespace catmerge
