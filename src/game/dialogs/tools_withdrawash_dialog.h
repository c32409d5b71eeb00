// SPDX-License-Identifier: MIT
// ToolsWithdrawashDialog: the local cash-out page. The player trades gold or
// money for outside rewards: one horizontal page of offers per page of the
// exchange table, one tab per chosen game, each offer priced in one balance.
// An exchange asks for the player's details in the form (SetInfoDialog), then
// deducts the price and appends a record to the exchange history; nothing is
// sent anywhere.
//
//   openDialog<ToolsWithdrawashDialog>(std::any{}, false, true, "default");
//
// An offer's button is enabled exactly when its balance covers the price. The
// completion, run by the form, checks the balance again (it may have changed
// while the form was open) and deducts once, never below 0; a balance that no
// longer covers the price closes the form with a toast and records nothing.
// While a form of this page is open its exchange buttons do nothing.
//
// The first time the page is seen (the state store's guide1Finish unset, not in
// review mode) a tutorial overlay points at the first offer's exchange button
// once that button can be pressed, and after the press at the close button;
// it opens at most once per page, leaves with the page, and closing the page
// after it was shown sets guide1Finish.
#pragma once

#include <any>
#include <cstdint>
#include <vector>

#include "engine/gui/controls.h"
#include "engine/gui/glist.h"
#include "engine/gui/text.h"
#include "framework/app/config_mgr.h"
#include "framework/state/support_game.h"
#include "framework/ui/gdialog.h"

namespace catmerge {

class Guide;
class SetInfoDialog;

class ToolsWithdrawashDialog : public GDialog {
public:
    void doInit(const std::any& param) override;
    void onShowUpAniEnd() override;
    bool isNeedFixNotch() override { return false; }

    void setList();
    void setExchangeList(int type, CallBack2 scrollEndEv);
    void updateCoinAndDiamond();
    void checkGuide();
    void RenderExchange(int index, engine::gui::GObject* obj);
    void RenderExchangeContent(int index, engine::gui::GObject* obj);
    void TabRenderer(int index, engine::gui::GObject* obj);
    // Pays the offer and records it (the completion of the form); false, with
    // nothing paid or recorded, when the balance no longer covers the price.
    bool extractAmount(const WithdrawConfig& withdrawConfig, engine::gui::GTextField* text,
                       engine::gui::GObject* clickBtn);

    // The press on an offer's enabled "exchange" button (row `row` of page `page`).
    void onExchangePress(int page, int row, const WithdrawConfig& offer, engine::gui::GObject* button);
    // The open details form of this page; null when none.
    SetInfoDialog* openForm() const;
    // The tutorial overlay while it is open; null otherwise.
    Guide* guide() const { return m_guide.get(); }
    bool guideShown() const { return m_guideShown; }

    engine::Ref<engine::gui::GTextField> m_coin;
    engine::Ref<engine::gui::GTextField> m_diamond;
    engine::Ref<engine::gui::GObject> goldIcon;
    engine::Ref<engine::gui::GObject> diamondIcon;
    engine::Ref<engine::gui::GObject> goldIconPivot;
    engine::Ref<engine::gui::GObject> diamondIconPivot;
    engine::Ref<engine::gui::GButton> m_record;
    engine::Ref<engine::gui::GComponent> m_close;
    engine::Ref<engine::gui::GList> m_content_list;
    engine::Ref<engine::gui::GList> m_head_tab;
    std::vector<WithdrawConfig> m_exchange_tools_list;
    std::int32_t m_type = 1;
    std::vector<SupportGame> m_user_choose_game;
    bool m_enable_exchange_money = true;
    engine::Ref<engine::gui::GObject> guide1;
    engine::Ref<engine::gui::GObject> guide2;
    bool dialogEffFinish = false;
    bool firstChangeTabFinish = false;

private:
    void onClose();
    void onFirstScroll();

    engine::Ref<SetInfoDialog> m_form;
    // The page whose rows are being drawn.
    int m_renderPage = 0;
    engine::Ref<Guide> m_guide;
    bool m_guideShown = false;
};

}  // namespace catmerge
