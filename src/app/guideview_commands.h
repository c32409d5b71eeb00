// SPDX-License-Identifier: MIT
// Script commands of the reward layer's guides (the three kinds that need no
// campaign page):
//   guideview show button PATH  the hand guide on the component-UI button at PATH,
//                               which it hijacks (its tap does its work and closes
//                               the guide)
//   guideview show click PATH   the button-click guide's hand on that button (after 0.1 s)
//   guideview show dailybonus   the daily-bonus explanation, unless it was completed
//   guideview state             what each guide shows and holds
//   guideview next|close [button|click|dailybonus]
//                               taps the guide's next or close control as a finger
//                               would (the only open guide unless a kind is named)
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

void addGuideViewCommands(Driver& driver, Session& session);

}  // namespace app
