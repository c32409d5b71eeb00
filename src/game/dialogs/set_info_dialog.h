// SPDX-License-Identifier: MIT
// SetInfoDialog: the details form of a local exchange. It asks for a game ID,
// or for an e-mail address, typed twice, and runs the opener's completion once
// the entries are good; then it shows that the request was recorded and its
// button closes it. Nothing typed is kept or sent.
//
// Opened by the exchange pages at once over themselves:
//   CommonParam1 p;
//   p.strParam = {"echange_right"};            // the e-mail form; anything else the ID form
//   p.funcDic["redeemFunc"] = completion;      // may be left out
//   openDialog<SetInfoDialog>(p, false, true, "default");
//
// A press on "n24" in the entry state does nothing while either entry is blank
// (after trimming). Otherwise both entries must be equal and, trimmed, match
// the form: an e-mail address (text_patterns::isEmail) or a game ID of 1 to 32
// letters and digits; a mismatch shows a toast and the form stays as it is.
// Then the completion runs (once); a completion that refuses closes the form
// itself, so the form switches to its "claim" state only when it is still open.
#pragma once

#include <any>
#include <string>

#include "engine/gui/controls.h"
#include "engine/gui/text.h"
#include "framework/ui/gdialog.h"
#include "game/board/params.h"

namespace catmerge {

class SetInfoDialog : public GDialog {
public:
    // What a press on "n24" in the entry state came to.
    enum class Submit { Blank, Differ, Invalid, Done, Closed };

    void doInit(const std::any& param) override;

    // The press on "n24": submits in the entry state, closes in the claim state.
    Submit onRedeemPress();
    bool claimed() const { return m_claimed; }

    engine::Ref<engine::gui::GObject> btnClose;
    engine::Ref<engine::gui::GButton> btnRedeem;
    bool isWithdrawMoney = false;
    engine::Ref<engine::gui::GTextInput> input;
    engine::Ref<engine::gui::GTextInput> inputConfirm;

private:
    CommonParam1 m_param;
    bool m_claimed = false;
    bool m_completed = false;
};

}  // namespace catmerge
