// SPDX-License-Identifier: MIT
#include "reward/withdraw/registration.h"

#include "engine/ugui/template_values.h"
#include "reward/view/qz_scroll_grid.h"
#include "reward/view/view_helpers.h"
#include "reward/withdraw/qz_credit_card_view.h"
#include "reward/withdraw/qz_withdraw_forms.h"
#include "reward/withdraw/qz_withdraw_view.h"

namespace catmerge {

// Registers the components of the withdraw views with the engine's registry, each under a string
// name together with the fields a view template can bind. Scroll, button and animation helpers
// come first, then the shared two-panel base, the forms built on it, and two views with layouts of
// their own. A form names its base through extends, so it lists only the fields it adds. The
// strings are the contract with the templates: a renamed class or member needs its string kept, or
// the templates changed with it.
void registerWithdrawViewComponents(engine::ComponentRegistry& registry) {
    using namespace engine;

    // Registered by name alone, with no fields for a template to set.
    registry.add<QZPassClickButton>("QZPassClickButton");
    registry.add<QZScrollRectControl>("QZScrollRectControl",
                                      field("billItemScrollRect", &QZScrollRectControl::billItemScrollRect));
    registry.add<QZScrollGridCell>("QZScrollGridCell");
    // tempCell, bottom and spacing are the only members a template can set on the grid; anything
    // else it holds has to be set from code.
    registry.add<QZScrollGridVertical>("QZScrollGridVertical", field("tempCell", &QZScrollGridVertical::tempCell),
                                       field("bottom", &QZScrollGridVertical::bottom),
                                       field("spacing", &QZScrollGridVertical::spacing));
    // The keys repeat the members' spelling letter for letter, "Foward" included, so a template
    // must use the same form.
    registry.add<UGUISpriteAnimation>(
        "UGUISpriteAnimation", field("ImageSource", &UGUISpriteAnimation::ImageSource),
        field("FPS", &UGUISpriteAnimation::FPS), field("SpriteFrames", &UGUISpriteAnimation::SpriteFrames),
        field("Foward", &UGUISpriteAnimation::Foward), field("AutoPlay", &UGUISpriteAnimation::AutoPlay),
        field("Loop", &UGUISpriteAnimation::Loop), field("needNativeSize", &UGUISpriteAnimation::needNativeSize));

    // Abstract because OnOk, OnSend, OnBack and OnCancel are pure virtual, so no object of this
    // type can be created. The entry exists to hold the nine shared fields once for the forms that
    // extend it.
    registry
        .addAbstract<QZWithdrawPanelView>(
            "QZWithdrawPanelView", field("emailContent", &QZWithdrawPanelView::emailContent),
            field("inputBg", &QZWithdrawPanelView::inputBg), field("sendBg", &QZWithdrawPanelView::sendBg),
            field("btn_ok", &QZWithdrawPanelView::btn_ok), field("btn_cancel", &QZWithdrawPanelView::btn_cancel),
            field("btn_send", &QZWithdrawPanelView::btn_send), field("btn_back", &QZWithdrawPanelView::btn_back),
            field("emailText", &QZWithdrawPanelView::emailText), field("emailInput", &QZWithdrawPanelView::emailInput))
        .extends("QZCommonView");
    // Adds its two icon images to the nine panel fields, so the e-mail page's template has eleven
    // elements to bind, besides what QZCommonView brings.
    registry
        .add<QZWithdrawView>("QZWithdrawView", field("intPutWithdrawType", &QZWithdrawView::intPutWithdrawType),
                             field("sendWithdrawType", &QZWithdrawView::sendWithdrawType))
        .extends("QZWithdrawPanelView");
    // Besides the input and confirm panels this form has a register panel with three buttons of
    // its own, hence the four extra fields.
    registry
        .add<QZWithdrawView_BRL>("QZWithdrawView_BRL", field("registerBg", &QZWithdrawView_BRL::registerBg),
                                 field("btn_go_register", &QZWithdrawView_BRL::btn_go_register),
                                 field("btn_register_cancel", &QZWithdrawView_BRL::btn_register_cancel),
                                 field("btn_register", &QZWithdrawView_BRL::btn_register))
        .extends("QZWithdrawPanelView");
    // Has no elements beyond the shared panel, so the base entry supplies its bindings; the same
    // holds for QZWithdrawView_NGN below.
    registry.add<QZWithdrawView_THB>("QZWithdrawView_THB").extends("QZWithdrawPanelView");
    // The reset button is the one element this form adds to the shared panel.
    registry.add<QZWithdrawView_RUB>("QZWithdrawView_RUB", field("btn_reset", &QZWithdrawView_RUB::btn_reset))
        .extends("QZWithdrawPanelView");
    registry.add<QZWithdrawView_NGN>("QZWithdrawView_NGN").extends("QZWithdrawPanelView");
    // Extends QZCommonView directly, not the two-panel base, because it takes two entries, an
    // account and a name, and a choice between two wallet buttons. None of the nine shared panel
    // fields reach it, so its own content, panels and buttons are listed here under account names.
    // A field added to QZWithdrawPanelView will not appear in this form.
    registry
        .add<QZWithdrawView_IDR>(
            "QZWithdrawView_IDR", field("accountContent", &QZWithdrawView_IDR::accountContent),
            field("accountInputBg", &QZWithdrawView_IDR::accountInputBg),
            field("accountSendBg", &QZWithdrawView_IDR::accountSendBg),
            field("accountInput", &QZWithdrawView_IDR::accountInput),
            field("nameInput", &QZWithdrawView_IDR::nameInput), field("accountText", &QZWithdrawView_IDR::accountText),
            field("nameText", &QZWithdrawView_IDR::nameText),
            field("account_btn_ok", &QZWithdrawView_IDR::account_btn_ok),
            field("account_btn_cancel", &QZWithdrawView_IDR::account_btn_cancel),
            field("account_btn_send", &QZWithdrawView_IDR::account_btn_send),
            field("account_btn_back", &QZWithdrawView_IDR::account_btn_back),
            field("btn_ovo", &QZWithdrawView_IDR::btn_ovo), field("btn_dana", &QZWithdrawView_IDR::btn_dana),
            field("img_ovo", &QZWithdrawView_IDR::img_ovo), field("img_dana", &QZWithdrawView_IDR::img_dana),
            field("img_select", &QZWithdrawView_IDR::img_select), field("spr_select", &QZWithdrawView_IDR::spr_select),
            field("spr_unselect", &QZWithdrawView_IDR::spr_unselect))
        .extends("QZCommonView");
    // Also stands outside the panel hierarchy: it has no input or confirm panel, so everything it
    // shows is listed here. BillItem and BillItemContent are separate keys, and a template has to
    // bind both.
    registry
        .add<QZCreditCardView>(
            "QZCreditCardView", field("btn_close", &QZCreditCardView::btn_close),
            field("btn_card_number", &QZCreditCardView::btn_card_number),
            field("labBalance", &QZCreditCardView::labBalance),
            field("labCardNumber", &QZCreditCardView::labCardNumber),
            field("labDeadLine", &QZCreditCardView::labDeadLine), field("labCVV", &QZCreditCardView::labCVV),
            field("success", &QZCreditCardView::success), field("fail", &QZCreditCardView::fail),
            field("underReview", &QZCreditCardView::underReview), field("BillItem", &QZCreditCardView::BillItem),
            field("BillItemContent", &QZCreditCardView::BillItemContent))
        .extends("QZCommonView");
}

}  // namespace catmerge
