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
// is filled; a completion that refuses closes the form itself.
SetInfoDialog* openDetailsForm(const std::string& selector, std::function<void()> completion);

// Scrolls the horizontal page list so that page `page` fills it (animated:
// the list's scroll-end listeners run when it arrives).
void scrollToPage(engine::gui::GList* list, int page);
// The page the list rests on (its scroll position in list widths), or -1
// when it rests between pages.
int restingPage(engine::gui::GList* list);

// The toast of a language tag, at once.
void toast(const std::string& tag);

}  // namespace exchange
}  // namespace catmerge
