// SPDX-License-Identifier: MIT
// StoreDialog: the cat shop. One row per cat level of the cat table, with the
// level's name, figure and current price. With H the highest level on the
// board (0 for an empty board), levels up to H can be bought, H + 1 and H + 2
// show greyed with a disabled buy button, and every higher level is hidden as
// "????".
//
// A purchase follows the main buy button's decision: too few cat coins (toast
// "no_coins"), an empty seat (the cat is bought at once, toast "new_kitty"), a
// completely full board (toast "no_seat"), or a board whose only free cell is
// the add slot (the extra-seat RewardDialog; on its grant the buy completes).
// The price is raised before the cat is placed, so that whatever reacts to the
// placement reads the price the next buy will charge. The buy after a granted
// seat checks the balance and the seat again: they may have changed while the
// extra-seat dialog was open.
//
// Opened from the main screen's shop button:
//   openDialog<StoreDialog>({}, false, false, "default");
#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/app/config_mgr.h"
#include "framework/ui/gdialog.h"

namespace engine::gui {
class GList;
}

namespace catmerge {

class GameModule;

class StoreDialog : public GDialog {
public:
    static constexpr const char* kPackagePath = "store/img/store";

    enum class RowState { Buyable, Grey, Hidden };
    // The row rule for level `level` with `highest` the best cat on the board.
    static RowState rowStateFor(int level, int highest);

    // Outcome of a buy, for the host and tests.
    enum class BuyOutcome { Bought, NoCoins, NoSeat, NeedSeat, NotBuyable };

    void doInit(const std::any& param) override;
    bool isNeedFixNotch() override { return false; }

    void FindView();
    void InitListData();
    void InitListener();
    void RenderExchange(int index, engine::gui::GObject* row);
    // The click of a row's buy button for level L.
    BuyOutcome buyLevel(int level);

    engine::Ref<engine::gui::GList> v_store_list;
    std::vector<CatConf> m_cat_list;
    engine::Ref<GameModule> m_game_module;

private:
    void completeBuyAfterSeat(int level);
    bool m_listTaken = false;
};

}  // namespace catmerge
