// SPDX-License-Identifier: MIT
// The wallet forms of the five currencies with a local payout.
//
// Each opens once the bound accounts have arrived (QZWithdrawUtils::
// GetAccountInfo) and picks the account of its wallet from them: a known
// account shows on the confirm panel and is used as it is; otherwise the
// player enters one, which is checked against the wallet's pattern (trimmed,
// stored trimmed) and bound before the application.
//
//   IDR  phone number and payee name, wallet DANA or OVO; the first bound DANA
//        or OVO account. Choosing the other wallet while a bound account shows
//        switches to a bound account of that wallet, or starts a new one: a
//        bound account is never relabelled. A DANA number is bound with a 0 in
//        front when that makes it a DANA number ("8..." becomes "08...").
//   BRL  the e-mail address of a PagBank account, with a help panel on how to
//        open one (its store page is the "pagBankStoreUrl" of SDKCommonResConfig).
//   THB  a TrueMoney number; the bound one is used only while it is the one shown.
//   RUB  a YooMoney number, as THB, with a reset that lets a new number be bound.
//   NGN  a carrier-billing number, bound as "CarrierBilling-NG"; a bound
//        "CarrierBilling" account is used too.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reward/withdraw/qz_withdraw_view.h"
#include "reward/withdraw/withdraw_patterns.h"

namespace engine::ugui {
struct Sprite;
}

namespace catmerge {

// The four single-field forms.
class QZAccountWithdrawView : public QZWithdrawPanelView {
public:
    // The bound account in use; its payeeAccount is empty while none is bound.
    QZAccountInfo bound;

    void Fill(WithdrawRequest request, WithdrawSuccess success, const std::vector<QZAccountInfo>& accounts);
    bool HasBound() const { return !bound.exts.payeeAccount.empty(); }

    void OnOk() override;
    void OnSend() override;
    void OnBack() override;
    void OnCancel() override;

    void Start() override;

protected:
    // The wallet new accounts are bound as.
    virtual std::string WalletName() const = 0;
    virtual withdraw_patterns::Field Pattern() const = 0;
    virtual bool Accepts(const std::string& withdrawType) const { return withdrawType == WalletName(); }
    // Whether send may use the bound account instead of binding the shown entry.
    virtual bool MayUseBound() const { return HasBound(); }
    virtual void RefuseEntry() const;
    // After a fill, for the forms' extras.
    virtual void OnFilled() {}
    virtual void BindExtras() {}

    bool BoundIsShown() const;
};

class QZWithdrawView_BRL : public QZAccountWithdrawView {
public:
    engine::Ref<engine::GameObject> registerBg;
    engine::Ref<engine::ugui::Button> btn_go_register;
    engine::Ref<engine::ugui::Button> btn_register_cancel;
    engine::Ref<engine::ugui::Button> btn_register;

    static void ShowView(WithdrawRequest info, WithdrawSuccess withdrawSuccess);

    void OnGoRegister();
    void OnRegisterCancel();
    void OnRegister();

protected:
    std::string WalletName() const override { return "PagBank"; }
    withdraw_patterns::Field Pattern() const override { return withdraw_patterns::Field::Email; }
    void RefuseEntry() const override;
    void OnFilled() override;
    void BindExtras() override;
};

class QZWithdrawView_THB : public QZAccountWithdrawView {
public:
    static void ShowView(WithdrawRequest info, WithdrawSuccess withdrawSuccess);

protected:
    std::string WalletName() const override { return "TrueMoney"; }
    withdraw_patterns::Field Pattern() const override { return withdraw_patterns::Field::TrueMoney; }
    bool MayUseBound() const override { return BoundIsShown(); }
};

class QZWithdrawView_RUB : public QZAccountWithdrawView {
public:
    engine::Ref<engine::ugui::Button> btn_reset;

    static void ShowView(WithdrawRequest info, WithdrawSuccess withdrawSuccess);

    void OnReset();

protected:
    std::string WalletName() const override { return "YooMoney"; }
    withdraw_patterns::Field Pattern() const override { return withdraw_patterns::Field::YooMoney; }
    bool MayUseBound() const override { return BoundIsShown(); }
    void OnFilled() override;
    void BindExtras() override;
};

class QZWithdrawView_NGN : public QZAccountWithdrawView {
public:
    static void ShowView(WithdrawRequest info, WithdrawSuccess withdrawSuccess);

protected:
    std::string WalletName() const override { return "CarrierBilling-NG"; }
    withdraw_patterns::Field Pattern() const override { return withdraw_patterns::Field::CarrierBilling; }
    bool Accepts(const std::string& withdrawType) const override {
        return withdrawType == "CarrierBilling-NG" || withdrawType == "CarrierBilling";
    }
};

// The two-field form of Indonesia.
class QZWithdrawView_IDR : public QZWithdrawFormBase {
public:
    static constexpr const char* kDana = "DANA";
    static constexpr const char* kOvo = "OVO";

    static void ShowView(WithdrawRequest info, WithdrawSuccess withdrawSuccess);

    engine::Ref<engine::GameObject> accountContent;
    engine::Ref<engine::GameObject> accountInputBg;
    engine::Ref<engine::GameObject> accountSendBg;
    engine::Ref<engine::ugui::InputField> accountInput;
    engine::Ref<engine::ugui::InputField> nameInput;
    engine::Ref<engine::ugui::Text> accountText;
    engine::Ref<engine::ugui::Text> nameText;
    engine::Ref<engine::ugui::Button> account_btn_ok;
    engine::Ref<engine::ugui::Button> account_btn_cancel;
    engine::Ref<engine::ugui::Button> account_btn_send;
    engine::Ref<engine::ugui::Button> account_btn_back;
    engine::Ref<engine::ugui::Button> btn_ovo;
    engine::Ref<engine::ugui::Button> btn_dana;
    engine::Ref<engine::ugui::Image> img_ovo;
    engine::Ref<engine::ugui::Image> img_dana;
    engine::Ref<engine::ugui::Image> img_select;
    std::shared_ptr<engine::ugui::Sprite> spr_select;
    std::shared_ptr<engine::ugui::Sprite> spr_unselect;

    // The bound accounts, and the account on the form: one of them while
    // `boundIndex` names it, else one the player is entering.
    std::vector<QZAccountInfo> accounts;
    QZAccountInfo current;
    std::optional<std::size_t> boundIndex;

    void Fill(WithdrawRequest request, WithdrawSuccess success, std::vector<QZAccountInfo> list);
    // "input", "confirm" or "".
    std::string Panel() const;

    void OnWallet(const std::string& name);
    void OnOk();
    void OnSend();
    void OnBack();
    void OnCancel();

    void Awake() override;

private:
    void ShowInputPanel();
    void ShowConfirmPanel();
    void DrawWallet();
    void ShowAccount(const QZAccountInfo& account);
    void FillInputs(const QZAccountInfo& account);
    std::optional<std::size_t> FindBound(const std::string& wallet) const;
};

}  // namespace catmerge
