// SPDX-License-Identifier: MIT
// ChooseGameDialog: the player picks up to three supported games, once. The
// choice fills the tabs of both exchange pages; a choice of fewer than three
// is topped up from the reserve ids 2, 1, 8 (skipping chosen ones and ids with
// no game), and each chosen game grants one unit of its currency item.
//
//   CommonParam1 p;
//   p.funcDic["closeEv"] = [](const std::any&) { ... };   // runs when the dialog goes
//   openDialog<ChooseGameDialog>(p, false, true, "default");
//
// With a choice already saved the dialog closes as it opens (running closeEv).
#pragma once

#include <any>
#include <cstdint>
#include <vector>

#include "engine/gui/controls.h"
#include "engine/gui/glist.h"
#include "framework/state/support_game.h"
#include "framework/ui/gdialog.h"

namespace catmerge {

class ChooseGameDialog : public GDialog {
public:
    void doInit(const std::any& param) override;
    void DestorySelf() override;

    void RenderExchange(int index, engine::gui::GObject* obj);
    // A press on row `index` / on the submit button.
    void onRowPress(int index);
    void onSubmit();

    engine::Ref<engine::gui::GList> m_game_list_view;
    engine::Ref<engine::gui::GButton> m_submit;
    std::vector<SupportGame> m_game_list_data;
    std::vector<SupportGame> m_choose_game;
    std::vector<std::int32_t> m_reserve_game;
    CallBack2 closeEv;

private:
    bool m_submitted = false;
    bool m_closeEvRan = false;
};

}  // namespace catmerge
