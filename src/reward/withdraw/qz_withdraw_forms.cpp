// SPDX-License-Identifier: MIT
#include "reward/withdraw/qz_withdraw_forms.h"

#include "engine/browser.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/input_field.h"
#include "engine/ugui/selectable.h"
#include "reward/core/sdk_report.h"
#include "reward/view/overlays.h"
#include "reward/view/sdk_res_config.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/view/view_helpers.h"
#include "reward/withdraw/form_parts.h"
#include "reward/withdraw/qz_withdraw_utils.h"

namespace catmerge {

namespace {

using form_parts::bindButton;
using form_parts::setActive;
using form_parts::shown;

constexpr const char* kInvalidAccount = "Invalid Account format";
constexpr const char* kInvalidName = "Invalid Name format";

void setInput(const engine::Ref<engine::ugui::InputField>& input, const std::string& value) {
    if (engine::ugui::InputField* i = input.get()) i->setText(value);
}

// A missing input reads as empty text, so a form without the field fails its pattern check in OnOk
// instead of crashing. Blanks at both ends go here, before any check: " 0812 " is tested and
// stored as "0812".
std::string trimmedInput(const engine::Ref<engine::ugui::InputField>& input) {
    engine::ugui::InputField* i = input.get();
    return i ? withdraw_patterns::trim(i->text()) : std::string();
}

void refuse(const char* text) { QZToastView::Show(text, false, 2); }

// Fetches the bound accounts, then opens the form of `key` and fills it.
template <class Form>
void openWithAccounts(SceneCommonType key, WithdrawRequest info, WithdrawSuccess success) {
    // The form opens from the success callback alone. When the fetch fails, GetAccountInfo shows
    // its own toast and the callback does not run, so no form appears and `success` goes uncalled.
    // A view that cannot be created, or that lacks the Form component, is skipped without a word.
    QZWithdrawUtils::GetAccountInfo([key, info, success](const std::vector<QZAccountInfo>& accounts) {
        engine::GameObject* object = SDKUIManager::Instance().ShowView(key, nullptr);
        Form* form = object ? object->GetComponent<Form>() : nullptr;
        if (form) form->Fill(info, success, accounts);
    });
}

}  // namespace

// ---- the single-field forms ----

void QZAccountWithdrawView::Start() {
    BindPanelButtons();
    BindExtras();
}

// Decides the first panel. A bound account goes straight to the confirm panel; without one the
// input panel opens and the show event is reported. OnFilled comes last because the forms'
// overrides depend on `bound` being settled.
void QZAccountWithdrawView::Fill(WithdrawRequest request, WithdrawSuccess success,
                                 const std::vector<QZAccountInfo>& accounts) {
    Open(std::move(request), std::move(success));
    // Cleared first, so an account left by an earlier fill cannot pass for one of this list.
    bound = {};
    // There is no break, so the last acceptable account wins: with two PagBank accounts in the
    // list, BRL uses the second. Entries with an empty payeeAccount are passed over, because
    // HasBound reads an empty account as none.
    for (const auto& account : accounts)
        if (Accepts(account.withdrawType) && !account.exts.payeeAccount.empty()) bound = account;
    if (HasBound()) {
        SetEmailText(bound.exts.payeeAccount);
        ShowConfirmPanel();
    } else {
        ShowInputPanel();
        ReportShow();
    }
    SetContentShown(true);
    OnFilled();
}

// Compares with the text on the form, not with the list. After RUB's reset and a different number
// this turns false, and OnSend binds the new number instead of paying to the old one.
bool QZAccountWithdrawView::BoundIsShown() const { return HasBound() && bound.exts.payeeAccount == EmailText(); }

void QZAccountWithdrawView::RefuseEntry() const { refuse(kInvalidAccount); }

void QZAccountWithdrawView::OnOk() {
    if (!ConfirmEntry(Pattern())) RefuseEntry();
}

// Two routes lead to Apply: directly with the bound account, or through BindAccount with the entry
// shown. `busy` stops a second tap from binding twice while the reply is awaited.
void QZAccountWithdrawView::OnSend() {
    if (busy) return;
    ZOZIVCommon::ShowLoading();
    if (MayUseBound()) {
        // The account's own wallet name is sent, not WalletName(): an NGN account bound as
        // "CarrierBilling" is paid under that name, although new ones are bound as
        // "CarrierBilling-NG".
        info->withdrawType = bound.withdrawType;
        return Apply();
    }
    QZAccountInfo account;
    account.withdrawType = WalletName();
    account.exts.payeeAccount = EmailText();
    busy = true;
    // The reply may come after the form is gone, so each callback asks the Ref again instead of
    // keeping `this`.
    engine::Ref<QZAccountWithdrawView> self(this);
    QZWithdrawUtils::BindAccount(
        account,
        [self, account](const std::string& name) {
            QZAccountWithdrawView* form = self.get();
            // BindAccount leaves the loading overlay up on success for the application that
            // follows. With no form left to apply, it has to be taken down here.
            if (!form) return ZOZIVCommon::HideLoading();
            form->ShowConfirmPanel();
            // Remembering the new account lets a later send skip the binding, since it is now both
            // bound and the one shown.
            form->bound = account;
            form->info->withdrawType = name;
            form->Apply();
        },
        [self] {
            // At the bind limit `busy` is released before OnBack, which returns to the input
            // panel, or closes the form if an older account is still bound.
            if (QZAccountWithdrawView* form = self.get()) {
                form->busy = false;
                form->OnBack();
            }
        },
        [self] {
            // After any other bind failure the panel stays as it is, so the same entry can be sent
            // again.
            if (QZAccountWithdrawView* form = self.get()) form->busy = false;
        });
}

void QZAccountWithdrawView::OnBack() {
    if (!HasBound()) {
        ShowInputPanel();
        return;
    }
    ShowConfirmPanel();
    CloseForm();
}

void QZAccountWithdrawView::OnCancel() {
    ReportQuit();
    CloseForm();
}

// BRL

void QZWithdrawView_BRL::ShowView(WithdrawRequest info, WithdrawSuccess withdrawSuccess) {
    openWithAccounts<QZWithdrawView_BRL>(SceneCommonType::Withdraw_BRL, std::move(info), std::move(withdrawSuccess));
}

void QZWithdrawView_BRL::RefuseEntry() const { QZToastView::ShowEmailFail(); }

void QZWithdrawView_BRL::OnFilled() { setActive(registerBg, false); }

void QZWithdrawView_BRL::BindExtras() {
    bindButton(btn_go_register, this, &QZWithdrawView_BRL::OnGoRegister);
    bindButton(btn_register_cancel, this, &QZWithdrawView_BRL::OnRegisterCancel);
    bindButton(btn_register, this, &QZWithdrawView_BRL::OnRegister);
}

void QZWithdrawView_BRL::OnGoRegister() {
    SDKReport::Report(SDKReportEvent::PagBank_Tips_Show);
    setActive(registerBg, true);
}

void QZWithdrawView_BRL::OnRegisterCancel() { setActive(registerBg, false); }

void QZWithdrawView_BRL::OnRegister() {
    SDKReport::Report(SDKReportEvent::PagBank_Click);
    engine::Browser::open(SDKCommonResConfig::Instance().pagBankStoreUrl);
}

// THB

void QZWithdrawView_THB::ShowView(WithdrawRequest info, WithdrawSuccess withdrawSuccess) {
    openWithAccounts<QZWithdrawView_THB>(SceneCommonType::Withdraw_THB, std::move(info), std::move(withdrawSuccess));
}

// RUB

void QZWithdrawView_RUB::ShowView(WithdrawRequest info, WithdrawSuccess withdrawSuccess) {
    openWithAccounts<QZWithdrawView_RUB>(SceneCommonType::Withdraw_RUB, std::move(info), std::move(withdrawSuccess));
}

void QZWithdrawView_RUB::OnFilled() {
    // Reset makes sense only with a bound number to replace; without one the input panel is
    // already open.
    if (engine::ugui::Button* reset = btn_reset.get()) reset->gameObject().SetActive(HasBound());
}

void QZWithdrawView_RUB::BindExtras() { bindButton(btn_reset, this, &QZWithdrawView_RUB::OnReset); }

void QZWithdrawView_RUB::OnReset() {
    // The bound number is offered for editing and `bound` itself is kept. Sending it unchanged
    // therefore still uses the bound account, while an edited number is bound as a new one.
    if (emailInput) emailInput->setText(bound.exts.payeeAccount);
    ShowInputPanel();
}

// NGN

void QZWithdrawView_NGN::ShowView(WithdrawRequest info, WithdrawSuccess withdrawSuccess) {
    openWithAccounts<QZWithdrawView_NGN>(SceneCommonType::Withdraw_NGN, std::move(info), std::move(withdrawSuccess));
}

// ---- IDR ----

void QZWithdrawView_IDR::ShowView(WithdrawRequest info, WithdrawSuccess withdrawSuccess) {
    openWithAccounts<QZWithdrawView_IDR>(SceneCommonType::Withdraw_IDR, std::move(info), std::move(withdrawSuccess));
}

void QZWithdrawView_IDR::Awake() {
    // The content waits at the default scale until Fill, as its last step, sets it to one, by
    // which time the panel and wallet have been drawn.
    if (engine::GameObject* content = accountContent.get()) content->transform().setLocalScale(engine::Vec3{});
    bindButton(account_btn_ok, this, &QZWithdrawView_IDR::OnOk);
    bindButton(account_btn_cancel, this, &QZWithdrawView_IDR::OnCancel);
    bindButton(account_btn_send, this, &QZWithdrawView_IDR::OnSend);
    bindButton(account_btn_back, this, &QZWithdrawView_IDR::OnBack);
    engine::Ref<QZWithdrawView_IDR> self(this);
    if (engine::ugui::Button* b = btn_ovo.get())
        b->onClick.AddListener([self] {
            if (QZWithdrawView_IDR* v = self.get()) v->OnWallet(kOvo);
        });
    if (engine::ugui::Button* b = btn_dana.get())
        b->onClick.AddListener([self] {
            if (QZWithdrawView_IDR* v = self.get()) v->OnWallet(kDana);
        });
}

// Returns the index of the first usable account, where an empty `wallet` accepts DANA and OVO
// alike. For a list of YooMoney, OVO, DANA, "" gives 1 and "DANA" gives 2.
std::optional<std::size_t> QZWithdrawView_IDR::FindBound(const std::string& wallet) const {
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        const QZAccountInfo& a = accounts[i];
        bool idrWallet = a.withdrawType == kDana || a.withdrawType == kOvo;
        if (idrWallet && (wallet.empty() || a.withdrawType == wallet) && !a.exts.payeeAccount.empty()) return i;
    }
    return std::nullopt;
}

void QZWithdrawView_IDR::Fill(WithdrawRequest request, WithdrawSuccess success, std::vector<QZAccountInfo> list) {
    Open(std::move(request), std::move(success));
    accounts = std::move(list);
    boundIndex = FindBound("");
    if (boundIndex) {
        current = accounts[*boundIndex];
        ShowAccount(current);
        ShowConfirmPanel();
    } else {
        // With nothing bound the form starts on DANA, with an empty number and name.
        current = QZAccountInfo{kDana, {}};
        ShowInputPanel();
        ReportShow();
    }
    DrawWallet();
    if (engine::GameObject* content = accountContent.get()) content->transform().setLocalScale(engine::Vec3::one());
}

std::string QZWithdrawView_IDR::Panel() const {
    if (shown(accountSendBg)) return "confirm";
    if (shown(accountInputBg)) return "input";
    return "";
}

void QZWithdrawView_IDR::ShowInputPanel() {
    setActive(accountInputBg, true);
    setActive(accountSendBg, false);
}

void QZWithdrawView_IDR::ShowConfirmPanel() {
    setActive(accountInputBg, false);
    setActive(accountSendBg, true);
}

void QZWithdrawView_IDR::ShowAccount(const QZAccountInfo& account) {
    setText(accountText, account.exts.payeeAccount);
    setText(nameText, account.exts.payeeName);
}

void QZWithdrawView_IDR::FillInputs(const QZAccountInfo& account) {
    setInput(accountInput, account.exts.payeeAccount);
    setInput(nameInput, account.exts.payeeName);
}

void QZWithdrawView_IDR::DrawWallet() {
    const std::string& wallet = current.withdrawType;
    // A wallet that is neither DANA nor OVO has no button, and the drawing is left as it was.
    // Otherwise the large logo is taken from the Image on the parent of the chosen button.
    engine::ugui::Button* chosen = wallet == kDana ? btn_dana.get() : wallet == kOvo ? btn_ovo.get() : nullptr;
    if (!chosen) return;
    if (engine::ugui::Image* dana = img_dana.get()) dana->setSprite(wallet == kDana ? spr_select : spr_unselect);
    if (engine::ugui::Image* ovo = img_ovo.get()) ovo->setSprite(wallet == kOvo ? spr_select : spr_unselect);
    engine::GameObject* parent = chosen->gameObject().parent();
    engine::ugui::Image* logo = parent ? parent->GetComponent<engine::ugui::Image>() : nullptr;
    if (engine::ugui::Image* select = img_select.get(); select && logo) select->setSprite(logo->sprite());
}

void QZWithdrawView_IDR::OnWallet(const std::string& name) {
    if (name == current.withdrawType) return;
    // While nothing is bound only the wallet name changes; the number and name entered so far
    // stay, and so does the panel.
    if (!boundIndex) {
        current.withdrawType = name;
        DrawWallet();
        return;
    }
    // A bound account keeps its wallet: the choice moves to a bound account of
    // the other wallet, or to a new account of it, entered afresh.
    QZAccountInfo previous = current;
    if (auto other = FindBound(name)) {
        boundIndex = other;
        current = accounts[*other];
        ShowAccount(current);
        ShowConfirmPanel();
    } else {
        // The index must go together with `current`: were it kept, OnSend would skip the binding
        // and apply with an account that was never bound. The old number and name are put into the
        // inputs as a starting point, but `current` stays empty until OnOk accepts them.
        boundIndex.reset();
        current = QZAccountInfo{name, {}};
        FillInputs(previous);
        ShowInputPanel();
    }
    DrawWallet();
}

void QZWithdrawView_IDR::OnOk() {
    const std::string number = trimmedInput(accountInput);
    const std::string name = trimmedInput(nameInput);
    // Both wallets share the IdrAccount pattern, and DANA adds a test of its own. Here that test
    // only accepts or refuses: the number is stored as typed, and OnSend swaps in the DANA form
    // when binding.
    bool numberOk = withdraw_patterns::matches(withdraw_patterns::Field::IdrAccount, number);
    if (numberOk && current.withdrawType == kDana) numberOk = withdraw_patterns::danaAccount(number).has_value();
    if (!numberOk) return refuse(kInvalidAccount);
    if (!withdraw_patterns::matches(withdraw_patterns::Field::PayeeName, name)) return refuse(kInvalidName);
    current.exts.payeeAccount = number;
    current.exts.payeeName = name;
    ShowAccount(current);
    ShowConfirmPanel();
}

void QZWithdrawView_IDR::OnSend() {
    if (busy) return;
    if (boundIndex) {
        ZOZIVCommon::ShowLoading();
        info->withdrawType = current.withdrawType;
        return Apply();
    }
    QZAccountInfo account = current;
    if (account.withdrawType == kDana) {
        // Checked again because OnWallet can turn a confirmed OVO entry into a DANA one without
        // passing through OnOk. A refusal leaves before the loading overlay and `busy` are set, so
        // nothing needs undoing.
        auto number = withdraw_patterns::danaAccount(account.exts.payeeAccount);
        if (!number) return refuse(kInvalidAccount);
        account.exts.payeeAccount = *number;
    }
    ZOZIVCommon::ShowLoading();
    busy = true;
    engine::Ref<QZWithdrawView_IDR> self(this);
    QZWithdrawUtils::BindAccount(
        account,
        [self, account](const std::string& name) {
            QZWithdrawView_IDR* form = self.get();
            if (!form) return ZOZIVCommon::HideLoading();
            // The new account joins the list and becomes the chosen one: with two accounts before,
            // the list grows to three and the index is 2. From here it behaves like a fetched
            // account, and the number shown is the one that was bound.
            form->accounts.push_back(account);
            form->boundIndex = form->accounts.size() - 1;
            form->current = account;
            form->ShowAccount(account);
            form->info->withdrawType = name;
            form->Apply();
        },
        [self] {
            if (QZWithdrawView_IDR* form = self.get()) {
                form->busy = false;
                form->OnBack();
            }
        },
        [self] {
            if (QZWithdrawView_IDR* form = self.get()) form->busy = false;
        });
}

void QZWithdrawView_IDR::OnBack() {
    // A bound account has no entry step to return to, so back closes the form. An unbound entry
    // returns to the inputs, refilled with what OnOk last stored.
    if (boundIndex) return CloseForm();
    ShowAccount(current);
    FillInputs(current);
    ShowInputPanel();
    DrawWallet();
}

void QZWithdrawView_IDR::OnCancel() {
    ReportQuit();
    CloseForm();
}

}  // namespace catmerge
