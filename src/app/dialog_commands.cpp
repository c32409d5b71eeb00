// SPDX-License-Identifier: MIT
#include "app/dialog_commands.h"

#include <optional>
#include <string>

#include "app/app.h"
#include "app/game_commands.h"
#include "engine/engine.h"
#include "engine/gui/controls.h"
#include "engine/gui/glist.h"
#include "framework/app/app_root.h"
#include "framework/app/player.h"
#include "framework/state/data_presenter.h"
#include "framework/state/items.h"
#include "framework/ui/ui_layer.h"
#include "game/board/game_module.h"
#include "game/dialogs/com_reward2_dialog.h"
#include "game/dialogs/reward_dialog.h"
#include "game/dialogs/store_dialog.h"

namespace app {

namespace {

namespace gui = engine::gui;
using catmerge::RewardDialog;
using catmerge::StoreDialog;

// What the opener of the last booster dialog heard.
struct CloseRecord {
    bool ran = false;
    // Has a meaning only once `ran` is true; closeRecord writes null until then.
    bool result = false;
    // Counted as well as flagged, so a callback that runs twice for one dialog shows up as 2.
    int calls = 0;
};
// Lives outside the command because the dialog usually closes during a later one: `reward open`
// resets it, the dialog's callback fills it and `reward state` reports it.
CloseRecord g_lastRewardClose;
int g_comRewardCloses = 0;

// Gives the fixed words that scripts compare with in the "outcome" value; changing one breaks the
// scripts that expect it.
const char* outcomeName(StoreDialog::BuyOutcome o) {
    switch (o) {
    case StoreDialog::BuyOutcome::Bought: return "bought";
    case StoreDialog::BuyOutcome::NoCoins: return "no_coins";
    case StoreDialog::BuyOutcome::NoSeat: return "no_seat";
    case StoreDialog::BuyOutcome::NeedSeat: return "need_seat";
    case StoreDialog::BuyOutcome::NotBuyable: return "not_buyable";
    }
    return "";
}

// The rows as the list shows them.
Json storeRows(StoreDialog& store) {
    Json rows = Json::array();
    gui::GList* list = store.v_store_list.get();
    if (list == nullptr) return rows;
    const int count = list->numChildren();
    // Row i of the list is paired with entry i of m_cat_list, so the loop stops at the shorter of
    // the two. With 10 rows and 8 entries, 8 rows are read.
    for (int i = 0; i < count && i < static_cast<int>(store.m_cat_list.size()); ++i) {
        auto* row = list->getChildAt(i) ? list->getChildAt(i)->as<gui::GComponent>() : nullptr;
        // A child that is no component is left out and not filled with null, so a row should be
        // found by its "level" and not by its position in the output.
        if (row == nullptr) continue;
        gui::GObject* name = row->getChild("n3");
        gui::GObject* level = row->getChild("n5");
        gui::GObject* buyObj = row->getChild("n7");
        auto* buy = buyObj ? buyObj->as<gui::GButton>() : nullptr;
        const std::string nameText = name ? name->text() : std::string();
        const char* state = nameText == "????" ? "hidden" : (buy && buy->enabled()) ? "buyable" : "grey";
        Json r = Json::object();
        r["level"] = store.m_cat_list[static_cast<std::size_t>(i)].level;
        r["state"] = state;
        r["name"] = nameText;
        r["levelText"] = level ? level->text() : std::string();
        r["price"] = buy ? buy->title() : std::string();
        rows.push_back(std::move(r));
    }
    return rows;
}

Json storeResult(StoreDialog& store) {
    Json out = Json::object();
    out["open"] = true;
    const catmerge::GameModule* board = store.m_game_module.get();
    // The board is held through a reference that may be empty; the level is then reported as 0.
    out["highest"] = board ? board->HightestLevelOnBoard() : 0;
    out["rows"] = storeRows(store);
    return out;
}

// Turns a missing shop into a command error, so the callers can use the dialog without a null
// check. The reference should not be kept across engine time, since the dialog may close.
StoreDialog& requireStore() {
    StoreDialog* store = newestDialog<StoreDialog>();
    if (store == nullptr) throw CommandError("no store dialog is open (use `store open`)");
    return *store;
}

Json closeRecord() {
    Json c = Json::object();
    c["ran"] = g_lastRewardClose.ran;
    c["calls"] = g_lastRewardClose.calls;
    // Null separates a dialog that has not closed yet from one that closed with the result false.
    if (g_lastRewardClose.ran)
        c["result"] = g_lastRewardClose.result;
    else
        c["result"] = nullptr;
    return c;
}

// Joins three views of an offer: the open dialog, what its opener heard on closing, and the stored
// values. The dialog's keys are absent when none is open, while "closed" is always there, so a
// script can check the result after the dialog has gone.
Json rewardState() {
    Json out = Json::object();
    RewardDialog* dlg = newestDialog<RewardDialog>();
    out["open"] = dlg != nullptr;
    if (dlg != nullptr) {
        const int type = static_cast<int>(dlg->m_reward_item.rewardType);
        out["type"] = type;
        // Asked before m_free_status is read below, so the reported status is the one that holds
        // after this check.
        out["free"] = dlg->CheckIsFree();
        // A decided status is only read again; the extra seat reads its flag.
        out["freeStatus"] = dlg->m_free_status;
        // Sent as decimal text, so a large amount keeps all its digits in a reader that holds JSON
        // numbers as doubles.
        out["offlineAmount"] = std::to_string(dlg->m_level_count);
        out["doubleCoinTime"] = dlg->m_double_coin_time;
        out["autoConbineTime"] = dlg->m_auto_conbine_time;
        out["busy"] = dlg->isBusy();
        out["adPending"] = dlg->adPending();
        out["granted"] = dlg->granted();
    }
    out["closed"] = closeRecord();
    if (catmerge::DataPresenter* store = catmerge::GNode::dataPresenter()) {
        // The last value is turned round: 0 while IsFirstUseUnlockPlace is true, 1 once it is
        // false. Without a data presenter the whole "stored" object is absent.
        out["stored"] = {{"doubleCoinTime", store->GetDoubleCoinTime()},
                         {"autoConbineTime", store->GetAutoConbineTime()},
                         {"freeRewardCount", store->GetFreeRewardCount(static_cast<int>(catmerge::ABType::GIFT_EGG))},
                         {"firstUnlockPlace", store->IsFirstUseUnlockPlace() ? 0 : 1}};
    }
    return out;
}

}  // namespace

void addDialogCommands(Driver& driver, Session& session) {
    driver.add("store open", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   ensureDialogQueue(app);
                   catmerge::GNode::openDialog<StoreDialog>({}, false, false, "default");
                   app.engine().advance(0.5);  // the queue's timer, then the pop-up animation
                   StoreDialog* store = newestDialog<StoreDialog>();
                   // A shop that did not open in time is reported and not thrown as an error;
                   // queueBusy tells whether the dialog layer was still occupied.
                   if (store == nullptr) {
                       Json out = Json::object();
                       out["open"] = false;
                       out["queueBusy"] = catmerge::UILayer::instance()->isBusy();
                       return out;
                   }
                   return storeResult(*store);
               },
               {CommandGroup::Dialogs, "open the cat shop", "store open"});

    driver.add("store rows", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   return storeResult(requireStore());
               },
               {CommandGroup::Inspect, "the cat shop's rows as shown", "store rows"});

    driver.add("store buy", "LEVEL",
               [&session](const Args& a) {
                   a.expectCount(1);
                   App& app = session.app();
                   const std::int64_t level = a.integer(0, "LEVEL");
                   StoreDialog& store = requireStore();
                   // LEVEL counts from 1 and is checked before it is narrowed to int. With 20
                   // entries in the list, 1 to 20 pass, and 0 and 21 fail.
                   if (level < 1 || level > static_cast<std::int64_t>(store.m_cat_list.size()))
                       a.fail("LEVEL must be between 1 and " + std::to_string(store.m_cat_list.size()));
                   // A refused purchase is still a successful command: the reason stands in
                   // "outcome", and a script that needs the purchase must check that value.
                   const StoreDialog::BuyOutcome outcome = store.buyLevel(static_cast<int>(level));
                   app.engine().advance(0.1);
                   Json out = Json::object();
                   out["outcome"] = outcomeName(outcome);
                   // Looked up again instead of using `store`, because the shop may have closed
                   // during the purchase or the time advanced after it. "store" is absent from the
                   // result in that case.
                   if (StoreDialog* still = newestDialog<StoreDialog>()) out["store"] = storeResult(*still);
                   // Any open booster dialog counts here, whatever its type, so one left open from
                   // before the purchase also gives true.
                   out["extraSeatOffered"] = newestDialog<RewardDialog>() != nullptr;
                   return out;
               },
               {CommandGroup::Dialogs, "buy a cat of a level in the cat shop", "store buy 2"});

    driver.add(
        "reward open", "0|1|2|3",
        [&session](const Args& a) {
            a.expectCount(1);
            App& app = session.app();
            const std::int64_t type = a.integer(0, "type");
            // Checked before the cast below, so no number outside the four types reaches the enum.
            if (type < 0 || type > 3) a.fail("the type is 0 (offline), 1 (double coins), 2 (auto-merge) or 3 (seat)");
            ensureDialogQueue(app);
            // Cleared before the new dialog exists, so that a close during the opening itself is
            // still recorded.
            g_lastRewardClose = {};
            catmerge::RewardItem item;
            item.rewardType = static_cast<catmerge::RewardType>(type);
            item.closeCallback = [](const std::any& result) {
                g_lastRewardClose.ran = true;
                ++g_lastRewardClose.calls;
                // The pointer form of any_cast gives null on a wrong or empty value where the
                // other form would throw. A close without a bool therefore counts as false, while
                // the call is still counted.
                const bool* ok = std::any_cast<bool>(&result);
                g_lastRewardClose.result = ok != nullptr && *ok;
            };
            // The seat offer goes to the head of the queue at once, as the board does it.
            const bool seat = type == 3;
            catmerge::GNode::openDialog<RewardDialog>(item, seat, seat, "default");
            app.engine().advance(0.5);
            return rewardState();
        },
        {CommandGroup::Dialogs, "open a booster offer (0 offline, 1 x2 coins, 2 auto-merge, 3 seat)", "reward open 1"});

    driver.add("reward state", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   return rewardState();
               },
               {CommandGroup::Inspect, "the open booster offer and what its opener heard", "reward state"});

    driver.add("comreward open", "N [TAG]",
               [&session](const Args& a) {
                   a.expectCount(1, 2);
                   App& app = session.app();
                   const std::int64_t n = a.integer(0, "N");
                   if (n < 1 || n > 12) a.fail("N must be between 1 and 12");
                   // Without a TAG the dialog opens with the rewarded-ad claim, 107.
                   const std::int64_t tag = a.size() > 1 ? a.integer(1, "TAG") : 107;
                   if (tag != 106 && tag != 107) a.fail("TAG is 106 (interstitial claim) or 107 (rewarded-ad claim)");
                   ensureDialogQueue(app);
                   g_comRewardCloses = 0;
                   catmerge::ComReward2Item data;
                   // Each card gets its own puzzle number, starting at 1: N = 3 gives PUZZLE(1),
                   // PUZZLE(2) and PUZZLE(3).
                   for (int i = 0; i < n; ++i)
                       data.items.push_back(catmerge::Item{catmerge::ItemType::PUZZLE(i + 1), {}, {}, 1});
                   data.showTag = static_cast<catmerge::ComRewardShowTag>(tag);
                   data.isFragment = true;
                   data.flyItem = false;
                   // Adds to the file's counter and captures nothing, so it can run long after
                   // this command has returned.
                   data.closeCallFunc = [](const std::any&) { ++g_comRewardCloses; };
                   catmerge::GNode::openDialog<catmerge::ComReward2Dialog>(data, false, true, "default");
                   app.engine().advance(0.1);
                   Json out = Json::object();
                   out["open"] = newestDialog<catmerge::ComReward2Dialog>() != nullptr;
                   return out;
               },
               {CommandGroup::Dialogs, "open the card reward dialog with N cards", "comreward open 3"});

    driver.add("comreward state", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   Json out = Json::object();
                   auto* dlg = newestDialog<catmerge::ComReward2Dialog>();
                   out["open"] = dlg != nullptr;
                   if (dlg != nullptr) {
                       out["cards"] = dlg->cards.size();
                       out["interAdReward"] = dlg->interAdReward;
                       // A dialog without this control reports false, the same as one whose
                       // control cannot be touched yet.
                       out["claimTouchable"] = dlg->m_get && dlg->m_get->touchable();
                       out["declineShown"] = dlg->m_returnTxt && dlg->m_returnTxt->visible();
                   }
                   // Written whether or not the dialog is open, so a script can check after the
                   // close that the opener heard it exactly once.
                   out["closes"] = g_comRewardCloses;
                   return out;
               },
               {CommandGroup::Inspect, "the card reward dialog's state", "comreward state"});
}

}  // namespace app
