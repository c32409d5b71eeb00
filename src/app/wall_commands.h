// SPDX-License-Identifier: MIT
// Script commands of the offer wall and the partner banner:
//   wall                     the open wall: its rows in order (kind, the list
//                            entry's index, an offer's task lines or a tile's
//                            type and picture) and the cash box
//   wall tap N               taps row N (a partner tile opens its placement or link)
//   wall open PRD            taps the first open task (Install / GO) of an offer
//   wall claim PRD TASK      taps a task's Claim and waits for its ad and reply
//   wall withdraw            taps the cash box's withdraw button
//   wall home [open|close]   the home popup, or a tap on one of its buttons
//   banner                   the partner banner: source, slides, showIndex
//   banner tap               a tap on the banner
//   backend wall progress PRD TASK N
//                            the partner's attribution: task progress N
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

void addWallCommands(Driver& driver, Session& session);

}  // namespace app
