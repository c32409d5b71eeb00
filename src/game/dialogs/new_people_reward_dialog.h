// SPDX-License-Identifier: MIT
// NewPeopleRewardDialog: the newcomer gift, a fixed 3000 money.
//
//   CommonParam1 p;
//   p.funcDic["closeEv"] = [](const std::any&) { ... };   // told when it closes
//   openDialog<NewPeopleRewardDialog>(p, false, false, "default");
//
// The claim flies the money to the main screen's money counter and credits it
// when the flight lands, which may be after the dialog has closed (it closes
// 0.5 s after the tap; closing never cancels the flight).
//
// The gift pays once in a player's life: the button takes no second tap, the
// claim sets the state store's "newPeopleRewardFinish", and an opening once that
// is set closes at once (the close callback still runs).
#pragma once

#include <any>

#include "engine/gui/controls.h"
#include "framework/node/gnode.h"
#include "framework/ui/gdialog.h"

namespace catmerge {

class NewPeopleRewardDialog : public GDialog {
public:
    static constexpr const char* kPackagePath = "common/img/Common";
    static constexpr float kAmount = 3000;
    static constexpr float kCloseDelay = 0.5f;

    void DestorySelf() override;
    void doInit(const std::any& param) override;

    // The confirm button's action.
    void onClaim();
    bool claimed() const { return m_claimed; }

    CallBack2 closeEv;
    engine::Ref<engine::gui::GButton> confirmBtn;

private:
    bool m_claimed = false;
};

}  // namespace catmerge
