// SPDX-License-Identifier: MIT
// Script commands of the board. They act on the main screen's board; while
// the main screen is not there, the first of them brings a board up on its own
// object (with the game's own panel). Either takes a few frames; when they are
// the start-up screen's hand-over to "Main", the command goes on with the main
// screen's board, so no command holds a board that the switch destroyed:
//   board                  the seats (cat level, box, add slot, countdown),
//                          the cat-coin balance and production per second, the
//                          generator, the seat count, the offered level and
//                          the price of every level
//   drag seat A seat B     drop seat A's cat on seat B (merge, move or swap)
//   drag seat A bin        drop seat A's cat on the bin
//   buy                    press the main buy button
//   catcoin add N          add N cat coins (negative to spend)
//   box open ID            open the gift box on seat ID
//   seat add               grant one seat
//   generator              the generator's state
//   generator tap          tap the generator (one second off its cooldown)
//   hint                   the merge hint and the auto-merge skill's state
//   coins double on|off    switch double coins as the double-coin booster does
#pragma once

#include <string>

#include "app/driver.h"
#include "app/session.h"
#include "game/board/game_module.h"

namespace app {

void addBoardCommands(Driver& driver, Session& session);

// The live board: the current scene's, else null.
catmerge::GameModule* sceneBoard();

// The board drawn for a terminal: a grid of seats (level, box, empty, add
// slot), the balance and production, the generator and the offered cat.
std::string boardText(const catmerge::GameModule& board);

}  // namespace app
