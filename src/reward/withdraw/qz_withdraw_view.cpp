// SPDX-License-Identifier: MIT
#include "reward/withdraw/qz_withdraw_view.h"

#include <cctype>

#include "engine/ugui/graphic.h"
#include "engine/ugui/input_field.h"
#include "engine/ugui/selectable.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/net/load_utils.h"
#include "platform/net/sdk_tool.h"
#include "reward/core/frame_const.h"
#include "reward/core/sdk_report.h"
#include "reward/view/overlays.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/withdraw/form_parts.h"
#include "reward/withdraw/qz_withdraw_forms.h"
#include "reward/withdraw/qz_withdraw_utils.h"
#include "reward/withdraw/withdraw_patterns.h"

namespace catmerge {

namespace {

using form_parts::bindButton;
using form_parts::setActive;
using form_parts::shown;

// Runs the cash-out from the entry call to the answer, with the e-mail page as the fallback form.
// ShowView settles an invitation's amount from the ladder, then ShowViewByCountry hands the
// request to a wallet form, to a direct application, or to the e-mail page. On that page Fill
// picks the panel, OnOk moves a valid entry to the confirm panel, and OnSend binds the address if
// the account has none before Apply sends the request. The login account's email is the shared
// state that Fill, OnSend and OnBack test, and busy blocks a second send while a request runs.
AccountDto* loginAccount() { return FrameConst::loginInfo ? &FrameConst::loginInfo->accountDto : nullptr; }

}  // namespace

// ---- the form base ----

void QZWithdrawFormBase::Open(WithdrawRequest request, WithdrawSuccess success) {
    // A null request becomes an empty one, because BindEmail reads info->type without a check.
    info = request ? std::move(request) : std::make_shared<QZWithdrawInfo>();
    withdrawSuccess = std::move(success);
}

void QZWithdrawFormBase::ReportShow() const {
    if (info) SDKReport::Report(SDKReportEvent::withdraw_show, QZWithdrawUtils::EventValues(*info));
}

void QZWithdrawFormBase::ReportQuit() const {
    if (info) SDKReport::Report(SDKReportEvent::withdraw_quit, QZWithdrawUtils::EventValues(*info));
}

// The callback holds its own copy of the success action and a Ref to the form, so the outcome can
// be delivered after the form is gone.
void QZWithdrawFormBase::Apply() {
    busy = true;
    engine::Ref<QZWithdrawFormBase> self(this);
    WithdrawSuccess success = withdrawSuccess;
    QZWithdrawUtils::Withdraw(info, [self, success](bool ok) {
        // The money went whatever became of the form: the page must hear of it.
        if (ok && success) success();
        // Looked up only after success() has run, since that action may itself have closed the
        // form. busy is cleared before CloseForm because a locked form stays open and must be able
        // to send again.
        if (QZWithdrawFormBase* form = self.get()) {
            form->busy = false;
            form->CloseForm();
        }
    });
}

void QZWithdrawFormBase::CloseForm() {
    if (!isLockView) Destroy();
}

// ---- the two-panel layout ----

std::string QZWithdrawPanelView::Panel() const {
    // The confirm panel is tested first, so it wins if both panels are active.
    if (shown(sendBg)) return "confirm";
    if (shown(inputBg)) return "input";
    return "";
}

std::string QZWithdrawPanelView::EmailText() const {
    engine::ugui::Text* text = emailText.get();
    return text ? text->text() : std::string();
}

void QZWithdrawPanelView::ShowInputPanel() {
    setActive(inputBg, true);
    setActive(sendBg, false);
}

void QZWithdrawPanelView::ShowConfirmPanel() {
    setActive(inputBg, false);
    setActive(sendBg, true);
}

void QZWithdrawPanelView::SetContentShown(bool on) {
    // Hides by scale instead of deactivating, so the content object stays active while it is not
    // seen.
    if (engine::GameObject* content = emailContent.get())
        content->transform().setLocalScale(on ? engine::Vec3::one() : engine::Vec3{});
}

void QZWithdrawPanelView::SetEmailText(const std::string& text) {
    if (engine::ugui::Text* t = emailText.get()) t->setText(text);
}

std::string QZWithdrawPanelView::TrimmedInput() const {
    engine::ugui::InputField* input = emailInput.get();
    return input ? withdraw_patterns::trim(input->text()) : std::string();
}

bool QZWithdrawPanelView::ConfirmEntry(withdraw_patterns::Field field) {
    const std::string entry = TrimmedInput();
    if (!withdraw_patterns::matches(field, entry)) return false;
    SetEmailText(entry);
    ShowConfirmPanel();
    return true;
}

void QZWithdrawPanelView::BindPanelButtons() {
    // The handlers are virtual, so binding them through the base pointer still reaches the
    // overrides of the concrete form.
    bindButton(btn_ok, static_cast<QZWithdrawPanelView*>(this), &QZWithdrawPanelView::OnOk);
    bindButton(btn_cancel, static_cast<QZWithdrawPanelView*>(this), &QZWithdrawPanelView::OnCancel);
    bindButton(btn_send, static_cast<QZWithdrawPanelView*>(this), &QZWithdrawPanelView::OnSend);
    bindButton(btn_back, static_cast<QZWithdrawPanelView*>(this), &QZWithdrawPanelView::OnBack);
}

// ---- the entry ----

std::string QZWithdrawView::AccountCurrency() {
    // Before a login the result is empty, which matches no currency below and so leads to the
    // e-mail page.
    const AccountDto* account = loginAccount();
    if (!account) return {};
    std::string currency = account->currency;
    // toupper is undefined for negative values, hence the cast to unsigned char. The loop works on
    // a copy: "idr" gives "IDR" while the account keeps its own spelling.
    for (char& c : currency) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return currency;
}

void QZWithdrawView::ShowView(WithdrawRequest info, WithdrawSuccess withdrawSuccess) {
    if (!info) info = std::make_shared<QZWithdrawInfo>();
    if (info->type != QZWithdrawType::invitation) return ShowViewByCountry(std::move(info), std::move(withdrawSuccess));
    QZWithdrawUtils::GetWithDrawList(
        [info, withdrawSuccess](const std::vector<KDData_WithdrawInfo>& list) {
            // Takes the first withdrawable step in the server's order, not the largest: if the
            // steps are 5 (not withdrawable), 10 and 20 (both withdrawable), the request gets 10
            // and that step's id. The return leaves the callback, so the limit toast below is
            // reached only when no step was found.
            for (const auto& ladder : list) {
                if (ladder.businessCode != toString(QZWithdrawType::invitation)) continue;
                for (const auto& step : ladder.amounts) {
                    if (step.status != WithdrawAmount::kWithdrawable) continue;
                    info->amount = step.amount;
                    info->id = step.id;
                    return ShowViewByCountry(info, withdrawSuccess);
                }
                break;  // only the first invitation ladder counts
            }
            QZToastView::ShowWithdrawLimit();
        },
        [](const std::string&) { QZToastView::ShowNetworkError(); });
}

void QZWithdrawView::ShowViewByCountry(WithdrawRequest info, WithdrawSuccess withdrawSuccess) {
    if (!info) info = std::make_shared<QZWithdrawInfo>();
    const std::string currency = AccountCurrency();
    if (currency == "IDR") return QZWithdrawView_IDR::ShowView(std::move(info), std::move(withdrawSuccess));
    if (currency == "BRL") return QZWithdrawView_BRL::ShowView(std::move(info), std::move(withdrawSuccess));
    if (currency == "THB") return QZWithdrawView_THB::ShowView(std::move(info), std::move(withdrawSuccess));
    if (currency == "RUB") return QZWithdrawView_RUB::ShowView(std::move(info), std::move(withdrawSuccess));
    if (currency == "NGN") return QZWithdrawView_NGN::ShowView(std::move(info), std::move(withdrawSuccess));
    // No form opens on this road, so the overlay that Withdraw expects to be up is shown here, and
    // a refusal ends without a call to the page.
    if (currency == "USD") {
        info->withdrawType = "CreditCard";
        ZOZIVCommon::ShowLoading();
        QZWithdrawUtils::Withdraw(info, [withdrawSuccess](bool ok) {
            if (ok && withdrawSuccess) withdrawSuccess();
        });
        return;
    }
    ShowEmailView(std::move(info), std::move(withdrawSuccess));
}

void QZWithdrawView::ShowEmailView(WithdrawRequest info, WithdrawSuccess withdrawSuccess) {
    // If no view comes up, nothing is sent and withdrawSuccess never runs. Open must precede Fill,
    // which reads the request for its report and icons.
    engine::GameObject* object = SDKUIManager::Instance().ShowView(SceneCommonType::Withdraw, nullptr);
    QZWithdrawView* view = object ? object->GetComponent<QZWithdrawView>() : nullptr;
    if (!view) return;
    view->Open(std::move(info), std::move(withdrawSuccess));
    view->Fill();
}

// ---- the e-mail page ----

void QZWithdrawView::Awake() {
    // The content stays hidden until Fill has chosen a panel, so the template's initial state is
    // not seen.
    SetContentShown(false);
    BindPanelButtons();
}

void QZWithdrawView::Fill() {
    const AccountDto* account = loginAccount();
    if (!account || account->email.empty()) {
        ShowInputPanel();
        ReportShow();
    } else {
        SetEmailText(account->email);
        ShowConfirmPanel();
    }
    SetContentShown(true);
    ShowIcons();
}

void QZWithdrawView::ShowIcons() {
    engine::ugui::Image* input = intPutWithdrawType.get();
    engine::ugui::Image* confirm = sendWithdrawType.get();
    // Made transparent first, so a refilled view does not show the previous request's icon while
    // the new one loads; with no payIcon both stay invisible.
    for (engine::ugui::Image* image : {input, confirm})
        if (image) image->setColor(engine::Color{1, 1, 1, 0});
    if (!info || info->payIcon.empty()) return;
    // The address and the image Refs are copied because the load may finish after the view has
    // closed or been given another request.
    const std::string url = info->payIcon;
    engine::Ref<engine::ugui::Image> inputRef = intPutWithdrawType;
    engine::Ref<engine::ugui::Image> confirmRef = sendWithdrawType;
    LoadUtils::SetImage(url, input, "", [url, inputRef, confirmRef] {
        LoadUtils::SetImage(url, confirmRef.get(), "", {});
        for (engine::ugui::Image* image : {inputRef.get(), confirmRef.get()})
            if (image) image->setColor(engine::Color{1, 1, 1, 1});
    });
}

void QZWithdrawView::OnOk() {
    if (!ConfirmEntry(withdraw_patterns::Field::Email)) QZToastView::ShowEmailFail();
}

void QZWithdrawView::OnSend() {
    if (busy) return;
    ZOZIVCommon::ShowLoading();
    const AccountDto* account = loginAccount();
    // An account that already has an e-mail skips the bind. Either way the overlay raised above is
    // taken down by whichever request ends the chain.
    if (account && !account->email.empty()) return Apply();
    BindEmail(withdraw_patterns::trim(EmailText()));
}

void QZWithdrawView::BindEmail(const std::string& address) {
    busy = true;
    engine::Ref<QZWithdrawView> self(this);
    // Shared by refusals and transport failures. The overlay, log line and toast do not depend on
    // the form; only busy does, and clearing it lets the player send again.
    auto failed = [self](const std::string& message, bool transport) {
        ZOZIVCommon::HideLoading();
        QZWithdrawUtils::LogFailure(kBindEmailLabel, message);
        if (transport)
            QZToastView::ShowNetworkError();
        else
            QZToastView::ShowEmailFail();
        if (QZWithdrawView* view = self.get()) view->busy = false;
    };
    auto onReply = [self, address, failed](const std::string& text) {
        QZWithdrawUtils::Reply reply = QZWithdrawUtils::ReadReply(text);
        // An unreadable answer counts as a refusal, so it brings the e-mail toast and not the
        // network one.
        if (!reply.readable || reply.code != 0) return failed(reply.msg, false);
        // Stored before the form is looked up, so the bind is remembered even if the player has
        // left; the next Fill then opens on the confirm panel.
        if (AccountDto* account = loginAccount()) account->email = address;
        QZWithdrawView* view = self.get();
        if (!view) {
            // With the form gone no application follows, so nothing else would hide the overlay.
            ZOZIVCommon::HideLoading();
            return;
        }
        SDKReport::Report(SDKReportEvent::email_send,
                          TrackValues{{"page_name", std::string(toString(view->info->type))}});
        // busy and the overlay stay on from the bind into the application, leaving no gap in which
        // a second send could start.
        view->Apply();
    };
    auto onFail = [failed](const std::string& error) { failed(error, true); };
    Json body{{"data", {{"email", address}}}};
    SDKGaming* host = SDKGaming::instance;
    // Goes through the same failure path as a lost connection, so the overlay and busy are
    // released even though no request was started.
    if (!host || !host->gameObject().activeInHierarchy()) return onFail("no active SDKGaming host");
    host->StartCoroutine(
        SDKTool::SendPostRequest(FrameConst::AccountServerHost() + kBindEmailPath, body.dump(), onReply, onFail));
}

void QZWithdrawView::OnBack() {
    const AccountDto* account = loginAccount();
    // Without a bound e-mail, back returns to the input panel to correct the entry. With one there
    // is nothing to retype, so the form closes; a locked form is left on the confirm panel.
    if (!account || account->email.empty()) {
        ShowInputPanel();
        return;
    }
    ShowConfirmPanel();
    CloseForm();
}

void QZWithdrawView::OnCancel() { CloseForm(); }

}  // namespace catmerge
