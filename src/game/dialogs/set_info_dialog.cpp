// SPDX-License-Identifier: MIT
#include "game/dialogs/set_info_dialog.h"

#include <stdexcept>

#include "common/text_patterns.h"
#include "engine/gui/controller.h"
#include "engine/log.h"
#include "game/dialogs/exchange_pages.h"

namespace catmerge {

namespace gui = engine::gui;

namespace {

// Builds a form with two entries and decides what a press on its button comes to. doInit takes the
// form selector from the parameter, binds the entries and wires the button to onRedeemPress, which
// tests for blank, differing and malformed entries in that order and only then runs the opener's
// completion. Two flags hold the progress: m_completed limits the completion to one run, and
// m_claimed turns the same button into a close button.
void setPrompt(gui::GTextInput* input, const std::string& text) {
    if (input != nullptr) input->setPromptText(text);
}

void selectPage(gui::GComponent* comp, const char* controller, const char* page) {
    if (gui::Controller* c = comp ? comp->getController(controller) : nullptr) c->setSelectedPage(page);
}

}  // namespace

void SetInfoDialog::doInit(const std::any& param) {
    GDialog::doInit(param);
    const auto* p = std::any_cast<CommonParam1>(&param);
    // The pointer form of any_cast gives null on another type instead of throwing, so a wrong type
    // and an empty selector end in the same error. The test for empty text also makes reading
    // strParam[0] below valid.
    if (p == nullptr || p->strParam.empty())
        throw std::invalid_argument("details form: the parameter must be a CommonParam1 with a form selector");
    m_param = *p;

    // The exchange pages have loaded the package; loading it again costs nothing.
    loadModule(exchange::kPackagePath);
    gui::GComponent* ui = boundUI(exchange::kPackage, "SetInfoDialog");
    if (ui == nullptr) throw std::runtime_error("the details form component 'withdrawash/SetInfoDialog' is missing");
    if (UIWindow* win = m_window.get()) win->setName("SetInfoDialog");

    btnClose = engine::Ref<gui::GObject>(ui->getChild("n20"));
    if (gui::GObject* close = btnClose.get())
        close->onClick().add([this] {
            AudioAnNiu();
            closeDialog();
        });

    isWithdrawMoney = m_param.strParam[0] == exchange::kEmailForm;
    input = engine::Ref<gui::GTextInput>(ui->getChildAs<gui::GTextInput>("n9"));
    inputConfirm = engine::Ref<gui::GTextInput>(ui->getChildAs<gui::GTextInput>("n12"));
    // Logged but not fatal: onRedeemPress reads a missing entry as empty text, so each press then
    // ends in Submit::Blank and the completion never runs.
    if (!input || !inputConfirm) engine::Log::error("details form: the entries 'n9' and 'n12' are missing");

    setLgObj(ui->getChildAs<gui::GTextField>("n8"), isWithdrawMoney ? "email_enter" : "id_enter");
    setPrompt(input.get(), getLanguageStr(isWithdrawMoney ? "email_enter" : "id_enter"));
    setPrompt(inputConfirm.get(), getLanguageStr(isWithdrawMoney ? "email_comfirm" : "id_comfirm"));
    setLgObj(ui->getChildAs<gui::GTextField>("n18"), isWithdrawMoney ? "sub_emailc_heck" : "submit_order");
    setLgObj(ui->getChildAs<gui::GTextField>("n17"), "withdraw_success_title");
    setLgObj(ui->getChildAs<gui::GTextField>("n7"), "reward_ready");
    setLgObj(ui->getChildAs<gui::GTextField>("n24.n1"), "redeem");
    setLgObj(ui->getChildAs<gui::GTextField>("n24.n2"), "get");

    btnRedeem = engine::Ref<gui::GButton>(ui->getChildAs<gui::GButton>("n24"));
    if (gui::GButton* redeem = btnRedeem.get()) redeem->onClick().add([this] { onRedeemPress(); });
}

SetInfoDialog::Submit SetInfoDialog::onRedeemPress() {
    if (m_claimed) {
        closeDialog();
        return Submit::Closed;
    }
    // Both entries are trimmed before they are compared, so "ab12 " and "ab12" count as equal.
    const std::string entry = text_patterns::trimmed(input ? input->text() : std::string());
    const std::string confirm = text_patterns::trimmed(inputConfirm ? inputConfirm->text() : std::string());
    if (entry.empty() || confirm.empty()) return Submit::Blank;
    if (entry != confirm) {
        exchange::toast("entries_differ");
        return Submit::Differ;
    }
    // Testing one entry is enough, because the two are equal by this point.
    if (isWithdrawMoney ? !text_patterns::isEmail(entry) : !text_patterns::isGameId(entry)) {
        exchange::toast(isWithdrawMoney ? "email_invalid" : "id_invalid");
        return Submit::Invalid;
    }
    // The flag is set before the call, so a press that arrives while the completion is still
    // running cannot start it a second time.
    if (!m_completed) {
        m_completed = true;
        m_param.call("redeemFunc");
    }
    // A completion that refused closed the form.
    if (hasDestroy) return Submit::Closed;
    m_claimed = true;
    selectPage(m_dialogUI.get(), "status", "claim");
    selectPage(btnRedeem.get(), "status", "claim");
    return Submit::Done;
}

}  // namespace catmerge
