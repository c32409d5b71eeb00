// SPDX-License-Identifier: MIT
// Script commands of the board (the first of them brings a board up on its own
// object while the main screen is not there):
//   board                  the seats (cat level, box, add slot, countdown),
//                          the cat-coin balance, the seat count, the offered
//                          level and the price of every level
//   drag seat A seat B     drop seat A's cat on seat B (merge, move or swap)
//   drag seat A bin        drop seat A's cat on the bin
//   buy                    buy the offered cat from the main button
//   catcoin add N          add N cat coins (negative to spend)
//   box open ID            open the gift box on seat ID
//   seat add               grant one seat
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

void addBoardCommands(Driver& driver, Session& session);

}  // namespace app
