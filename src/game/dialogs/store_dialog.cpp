// SPDX-License-Identifier: MIT
#include "game/dialogs/store_dialog.h"

#include <stdexcept>

#include "engine/gui/controls.h"
#include "engine/gui/glist.h"
#include "engine/gui/package.h"
#include "engine/log.h"
#include "framework/app/player.h"
#include "framework/node/utils.h"
#include "framework/state/data_presenter.h"
#include "framework/ui/ui_layer.h"
#include "game/board/coin_shower.h"
#include "game/board/data_presenter_cat.h"
#include "game/board/game_module.h"
#include "game/dialogs/reward_dialog.h"
#include "game/dialogs/setting_dialog.h"
#include "platform/analytics/report.h"

namespace catmerge {

namespace gui = engine::gui;

namespace {

// Lists the cats of the configuration table and sells them for coins. FindView binds the list and
// the board, InitListData fills the rows through RenderExchange, and each row's button leads to
// buyLevel. Rows and purchases share rowStateFor, so what looks buyable and what can be bought
// follow one rule. A purchase that lacks a seat goes through RewardDialog and, once that reports
// success, ends in completeBuyAfterSeat.
constexpr const char* kFigureSkeleton = "ui://Game/model_cat_ske";
constexpr const char* kHiddenText = "????";

void toast(const char* tag) { GNode::openDialog<ToastDialog>(std::string(tag), true, true, "default"); }

// The table keeps levels as text. std::stoi throws on text without a leading number and on a
// number too large for int; both become 0 here so that one bad entry does not stop the list.
int levelOf(const CatConf& conf) {
    try {
        return std::stoi(conf.level);
    } catch (const std::exception&) {
        return 0;
    }
}

// Hidden leaves the switch and takes the final return, opaque black, which reduces the figure to a
// silhouette.
gui::Color figureColour(StoreDialog::RowState state) {
    switch (state) {
    case StoreDialog::RowState::Buyable: return {1, 1, 1, 1};
    case StoreDialog::RowState::Grey: return {0.6f, 0.6f, 0.6f, 1};
    case StoreDialog::RowState::Hidden: break;
    }
    return {0, 0, 0, 1};
}

}  // namespace

// With 5 as the highest level on the board, levels up to 5 are Buyable, 6 and 7 are Grey, and 8
// and above are Hidden.
StoreDialog::RowState StoreDialog::rowStateFor(int level, int highest) {
    if (level <= highest) return RowState::Buyable;
    if (level <= highest + 2) return RowState::Grey;
    return RowState::Hidden;
}

void StoreDialog::doInit(const std::any& param) {
    GDialog::doInit(param);
    loadModule(kPackagePath);
    gui::GComponent* ui = boundUI("store", "StoreDialog");
    if (ui == nullptr) throw std::runtime_error("the store component 'store/StoreDialog' is missing");
    if (UIWindow* win = m_window.get()) win->setName("StoreDialog");
    setUIObjectHeightToFixNotch(ui->getChild("n0"));
    AudioPlayEff("tanchuang2", 1);
    // FindView comes first because InitListData needs the list it binds, and the rows need the
    // board to work out their state.
    FindView();
    InitListData();
    InitListener();
}

// The list sits inside a holder of the same name, hence the two lookups of "storeList".
void StoreDialog::FindView() {
    gui::GComponent* ui = m_dialogUI.get();
    gui::GObject* holder = ui ? ui->getChild("storeList") : nullptr;
    gui::GComponent* holderComp = holder ? holder->as<gui::GComponent>() : nullptr;
    gui::GObject* list = holderComp ? holderComp->getChild("storeList") : nullptr;
    v_store_list = engine::Ref<gui::GList>(list ? list->as<gui::GList>() : nullptr);
    if (!v_store_list) engine::Log::error("store: no list 'storeList.storeList'");
    // The board is looked up once per opening. When it is null the rows are still drawn, against a
    // highest level of 0, and buyLevel refuses every purchase.
    m_game_module = engine::Ref<GameModule>(findMainGameModule());
    if (!m_game_module) engine::Log::warning("store: no board on the current scene; nothing can be bought");
    if (gui::GObject* top = ui ? ui->getChild("n7") : nullptr) {
        Player* root = player();
        // Adds to the present height, so this may run only once per dialog; a second run would add
        // the notch again.
        top->setHeight(top->height() + static_cast<float>(root ? root->NotchHeight : 0));
    }
}

// Serves as first fill and as refresh. The table is taken only on the first call, while the
// renderer and item count are set each time, so that a purchase can redraw the rows with new
// prices and states.
void StoreDialog::InitListData() {
    if (!m_listTaken) {
        if (ConfigMgr* tables = config()) m_cat_list = tables->GetCatConfList();
        m_listTaken = true;
    }
    gui::GList* list = v_store_list.get();
    if (list == nullptr) return;
    list->setItemRenderer([this](int index, gui::GObject* row) { RenderExchange(index, row); });
    list->setNumItems(static_cast<int>(m_cat_list.size()));
}

void StoreDialog::InitListener() {
    if (gui::GObject* close = getChild("close"))
        close->onClick().add([this] {
            AudioAnNiu();
            closeDialog();
        });
}

void StoreDialog::RenderExchange(int index, gui::GObject* row) {
    if (index < 0 || index >= static_cast<int>(m_cat_list.size()) || row == nullptr) return;
    gui::GComponent* item = row->as<gui::GComponent>();
    if (item == nullptr) return;
    const CatConf& conf = m_cat_list[static_cast<std::size_t>(index)];
    const int level = levelOf(conf);
    const GameModule* board = m_game_module.get();
    const RowState state = rowStateFor(level, board ? board->HightestLevelOnBoard() : 0);

    std::string price;
    // A price that cannot be had is logged and left empty, so the row is still drawn; buyLevel
    // looks the price up again and refuses the purchase if that fails too.
    if (DataPresenter* store = dataPresenter()) {
        try {
            price = Utils::FormatCatCoin(store->GetCatPrice(level));
        } catch (const std::exception& e) {
            engine::Log::error("store: no price for level " + std::to_string(level) + ": " + e.what());
        }
    }

    if (gui::GObject* name = item->getChild("n3")) name->setText(state == RowState::Hidden ? kHiddenText : conf.name);
    if (gui::GObject* lv = item->getChild("n5")) lv->setText("LV " + conf.level);
    gui::GObject* buyObj = item->getChild("n7");
    auto* buy = buyObj ? buyObj->as<gui::GButton>() : nullptr;
    if (buy != nullptr) {
        buy->setTitle(state == RowState::Hidden ? kHiddenText : price);
        buy->setEnabled(state == RowState::Buyable);
        // Rows are reused on every refill: one handler per row.
        buy->onClick().set([this, level] { buyLevel(level); });
    }

    gui::GObject* iconObj = item->getChild("catIcon");
    // Only hidden rows lose their icon's enabled state. A grey row keeps it, although its buy
    // button is disabled.
    if (iconObj != nullptr) iconObj->setEnabled(state != RowState::Hidden);
    gui::GComponent* icon = iconObj ? iconObj->as<gui::GComponent>() : nullptr;
    gui::GObject* figureObj = icon ? icon->getChild("n1") : nullptr;
    if (auto* figure = figureObj ? figureObj->as<gui::GLoader>() : nullptr) {
        // The table names a picture per level; the shared cat skeleton dressed
        // in the level's skin stands in where the package has no such picture.
        const std::string url = "ui://Game/" + conf.icon;
        figure->setURL(gui::UIPackage::GetItemByURL(url) ? url : std::string(kFigureSkeleton));
        DragonBoneExtent::ChangeSkin(figure, level);
        // The figure takes its colour once its skeleton is built, a moment later.
        const engine::Ref<gui::GLoader> ref(figure);
        const gui::Color colour = figureColour(state);
        doDelayCallBack(
            0.03f,
            [ref, colour](const std::any&) {
                if (gui::GLoader* f = ref.get()) f->setColor(colour);
            },
            "default", this);
    }
}

// Checks run from state to price to coins to seats, and coins are taken only in the branch where a
// seat is already free. Every other outcome leaves the balance untouched.
StoreDialog::BuyOutcome StoreDialog::buyLevel(int level) {
    AudioAnNiu();
    DataPresenter* store = dataPresenter();
    GameModule* board = m_game_module.get();
    if (store == nullptr || board == nullptr) {
        engine::Log::error("store: no state store or board; nothing bought");
        return BuyOutcome::NotBuyable;
    }
    // Worked out again from the board as it is now, since it may have changed after the row was
    // drawn.
    if (rowStateFor(level, board->HightestLevelOnBoard()) != RowState::Buyable) return BuyOutcome::NotBuyable;
    std::int64_t price = 0;
    try {
        price = store->GetCatPrice(level);
    } catch (const std::exception& e) {
        engine::Log::error("store: no price for level " + std::to_string(level) + ": " + e.what());
        return BuyOutcome::NotBuyable;
    }
    // A balance equal to the price is enough: with 100 coins a cat at 100 is sold and one at 101
    // is not.
    if (DataPresenter_ConbineCat::GetCatCoin(*store) < price) {
        toast("no_coins");
        return BuyOutcome::NoCoins;
    }
    if (board->HasEmpty()) {
        // Charges the price read above, before UpdateCatPrice changes the stored one. The list is
        // refilled only after that update, so the row shows what the next purchase costs.
        DataPresenter_ConbineCat::AddCatCoin(*store, -price);
        toast("new_kitty");
        store->UpdateCatPrice(level);
        pushEv(EventType::EV_BATTLE_EXEC_REPLNEISH, ReplenishEventData{level, [](bool, std::int32_t) {}});
        Report::ShopBuy(level, static_cast<float>(price));
        InitListData();
        return BuyOutcome::Bought;
    }
    // No seat is empty here. When the board reports its seats full, the purchase ends; otherwise
    // one more seat is offered through the reward dialog.
    if (board->isCatSeatFull()) {
        toast("no_seat");
        return BuyOutcome::NoSeat;
    }
    RewardItem offer;
    offer.rewardType = RewardType::TYPE_UNLOCK_PLACE;
    // Carries the level but not the price, which is read again once the seat is there. A result
    // that is no bool, or is false, ends the purchase with nothing charged.
    offer.closeCallback = [self = engine::Ref<StoreDialog>(this), level](const std::any& result) {
        const bool* granted = std::any_cast<bool>(&result);
        if (granted == nullptr || !*granted) return;
        if (StoreDialog* dlg = self.get()) dlg->completeBuyAfterSeat(level);
    };
    openDialog<RewardDialog>(offer, true, true, "default");
    return BuyOutcome::NeedSeat;
}

// Time has passed since buyLevel made its checks, so seat and coins are tested again against the
// current price before anything is charged. If either falls short, the new seat stays and no cat
// is bought.
void StoreDialog::completeBuyAfterSeat(int level) {
    DataPresenter* store = dataPresenter();
    GameModule* board = m_game_module.get();
    if (store == nullptr || board == nullptr) return;
    const std::int64_t price = store->GetCatPrice(level);
    if (!board->HasEmpty() || DataPresenter_ConbineCat::GetCatCoin(*store) < price) {
        engine::Log::warning("store: the buy after the new seat no longer fits; nothing bought");
        return;
    }
    toast("Buy success");
    DataPresenter_ConbineCat::AddCatCoin(*store, -price);
    store->UpdateCatPrice(level);
    InitListData();
    pushEv(EventType::EV_BATTLE_EXEC_REPLNEISH, ReplenishEventData{level, [](bool, std::int32_t) {}});
}

}  // namespace catmerge
