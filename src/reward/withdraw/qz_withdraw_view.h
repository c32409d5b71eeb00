// SPDX-License-Identifier: MIT
// The one door through which a player cashes out.
//
// A paying page builds a QZWithdrawInfo and calls QZWithdrawView::ShowView. An
// invitation payout first takes its amount and step from the server's ladder;
// then the account's currency picks the road: IDR, BRL, THB, RUB and NGN open
// their wallet forms once the bound accounts have arrived, USD applies at once
// to the player's virtual card ("CreditCard", no form), and every other
// currency opens the e-mail page. A form checks what the player types against
// its wallet's pattern, binds a new account, and applies through
// QZWithdrawUtils, which shows the result. The caller's withdrawSuccess runs
// once, after a successful application, even when the form went meanwhile;
// the form closes after any result unless it is locked.
//
// A form sends one application per cash-out: while its bind or application
// runs, send does nothing. Every form is a single view of its key: opening the
// road again while it is open refills the same view with the new request.
//
// The forms' element names are those the view templates bind
// (resources/ui/reward/Withdraw*.json, docs/reward-views.md).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "reward/view/qz_view.h"
#include "reward/withdraw/withdraw_patterns.h"
#include "reward/withdraw/withdraw_records.h"

namespace engine::ugui {
class Button;
class Image;
class InputField;
class Text;
}  // namespace engine::ugui

namespace catmerge {

using WithdrawSuccess = std::function<void()>;

// What every form holds while it is open: the request, the caller's success
// action, and whether a bind or an application of it is under way.
class QZWithdrawFormBase : public QZCommonView {
public:
    WithdrawRequest info;
    WithdrawSuccess withdrawSuccess;
    // A bind or an application of this form runs.
    bool busy = false;

    // "withdraw_show" / "withdraw_quit" with the request's four values.
    void ReportShow() const;
    void ReportQuit() const;
    // Applies for the request (the loading overlay is up); withdrawSuccess on
    // success; then the form closes.
    void Apply();
    // Closes the form unless it is locked.
    void CloseForm();

protected:
    void Open(WithdrawRequest request, WithdrawSuccess success);
};

// The two-panel layout shared by the e-mail page and the single-field wallet
// forms: an input panel with one field, a confirm panel showing the entry.
class QZWithdrawPanelView : public QZWithdrawFormBase {
public:
    engine::Ref<engine::GameObject> emailContent;
    engine::Ref<engine::GameObject> inputBg;
    engine::Ref<engine::GameObject> sendBg;
    engine::Ref<engine::ugui::Button> btn_ok;
    engine::Ref<engine::ugui::Button> btn_cancel;
    engine::Ref<engine::ugui::Button> btn_send;
    engine::Ref<engine::ugui::Button> btn_back;
    engine::Ref<engine::ugui::Text> emailText;
    engine::Ref<engine::ugui::InputField> emailInput;

    // "input", "confirm" or "" while neither shows.
    std::string Panel() const;
    std::string EmailText() const;

    virtual void OnOk() = 0;
    virtual void OnSend() = 0;
    virtual void OnBack() = 0;
    virtual void OnCancel() = 0;

protected:
    void ShowInputPanel();
    void ShowConfirmPanel();
    void SetContentShown(bool shown);
    void SetEmailText(const std::string& text);
    std::string TrimmedInput() const;
    // The trimmed entry, when it fits `field`, goes to the confirm panel; false
    // when it does not (the caller shows its refusal).
    bool ConfirmEntry(withdraw_patterns::Field field);
    void BindPanelButtons();
};

// The e-mail page, and the entry of every cash-out.
class QZWithdrawView : public QZWithdrawPanelView {
public:
    static constexpr const char* kBindEmailPath = "/api/account/bindEmail";
    static constexpr const char* kBindEmailLabel = "发送邮箱失败";

    // The entry of every cash-out.
    static void ShowView(WithdrawRequest info, WithdrawSuccess withdrawSuccess);
    // The road by the account's currency (upper-cased): "IDR", "BRL", "THB",
    // "RUB", "NGN", "USD", anything else the e-mail page.
    static void ShowViewByCountry(WithdrawRequest info, WithdrawSuccess withdrawSuccess);
    static void ShowEmailView(WithdrawRequest info, WithdrawSuccess withdrawSuccess);
    // The login account's upper-cased currency; "" before a login.
    static std::string AccountCurrency();

    engine::Ref<engine::ugui::Image> intPutWithdrawType;
    engine::Ref<engine::ugui::Image> sendWithdrawType;

    void Fill();
    void OnOk() override;
    void OnSend() override;
    void OnBack() override;
    void OnCancel() override;

    void Awake() override;

private:
    void ShowIcons();
    void BindEmail(const std::string& address);
};

}  // namespace catmerge
