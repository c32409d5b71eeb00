// SPDX-License-Identifier: MIT
// What the two local exchange pages (the cash-out page ToolsWithdrawashDialog
// and the game-item page GameObjectExchangeDialog) share: their UI package,
// the games they show, the details form they open, the redemption counter and
// the horizontal page list under a row of tabs.
//
// Everything here is local: balances move in the state store and records go to
// the exchange history; nothing is sent.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/gui/glist.h"
#include "engine/object.h"
#include "framework/state/support_game.h"

namespace catmerge {

class SetInfoDialog;

namespace exchange {

inline constexpr const char* kPackagePath = "withdrawash/img/withdrawash";
inline constexpr const char* kPackage = "withdrawash";
inline constexpr int kDefaultGameCount = 3;
// Form selector of the e-mail form; any other first entry gives the ID form.
inline constexpr const char* kEmailForm = "echange_right";
inline constexpr const char* kIdForm = "echange_left";

// The games of the pages: the saved choice, or, when there is none, the first
// three supported games (not saved).
std::vector<SupportGame> pageGames();

// One more redemption on either page: EV_REDEEM for the first of all, then the
// counter "redeemTimes" + 1.
void countRedemption();

// Opens the details form at once over the page with `selector` and returns it
// (null when it did not open). `completion` runs at most once, when the form
// is filled; when it answers false (the exchange no longer fits) the form
// closes with the toast "exchange_short" instead of showing a recorded request.
SetInfoDialog* openDetailsForm(const std::string& selector, std::function<bool()> completion);
// The form while it is open; null once it has gone.
SetInfoDialog* openForm(const engine::Ref<SetInfoDialog>& form);

// Scrolls the horizontal page list so that page `page` fills it (animated:
// the list's scroll-end listeners run when it arrives).
void scrollToPage(engine::gui::GList* list, int page);
// The page the list rests on (its scroll position in list widths), or -1
// when it rests between pages.
int restingPage(engine::gui::GList* list);

// After the page list came to rest on one of the first three pages, the tab
// and the current page `type` follow it.
void followRestingPage(engine::gui::GList* pages, engine::gui::GList* tabs, int& type);
// The tab list: `count` tabs drawn by `render`, tab `selected` chosen; a tab
// press plays the click sound and gives `onPress` the tab chosen.
void fillTabs(engine::gui::GList* tabs, int count, int selected, engine::gui::GList::ItemRenderer render,
              std::function<void(int)> onPress);
// A tab's loader "n6" shows its game's tab icon.
void renderTab(engine::gui::GObject* tab, const std::vector<SupportGame>& games, int index);
// Sets the URL of a loader (nothing for a missing object or another type).
void setLoader(engine::gui::GObject* obj, const std::string& url);

// Fills the nested row list "n0" of a page of the page list with one row per
// record. Whenever the list draws a row, the page's own records are copied
// into `current` (what the pages' row renderers read) before `render` runs.
template <class T>
void fillPageRows(engine::gui::GObject* page, std::vector<T> records, std::vector<T>& current,
                  std::function<void(int, engine::gui::GObject*)> render) {
    auto* comp = page ? page->as<engine::gui::GComponent>() : nullptr;
    auto* rows = comp ? comp->getChildAs<engine::gui::GList>("n0") : nullptr;
    if (rows == nullptr) return;
    const int count = static_cast<int>(records.size());
    rows->setItemRenderer(
        [records = std::move(records), &current, render = std::move(render)](int row, engine::gui::GObject* obj) {
            current = records;
            render(row, obj);
        });
    rows->setNumItems(count);
}

// The toast of a language tag, at once.
void toast(const std::string& tag);

}  // namespace exchange
}  // namespace catmerge
