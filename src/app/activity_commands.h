// SPDX-License-Identifier: MIT
// Script commands of the reward boxes, the reward popup, the result view and
// the ad rebate:
//   box show KIND        asks a box to show as the game does (KIND: float, bubble,
//                        popup, offline); it shows only when its gates let it
//   box state            each box's switch, show requests so far, last show, on
//                        screen and lock, with what its view shows
//   box tap KIND|nothanks|gift N
//                        taps the box (float, bubble, popup), the no-thanks button
//                        of the popup or offline box on screen, or gift N (1 to 3)
//                        of the offline box, as a finger would
//   box finish KIND      the box's finished request (the floating and bubble boxes
//                        show its award in the result view)
//   box settle KIND      shows the box model's last payout in the result view again
//   box offline-seconds [N]
//                        reads or sets the configured automatic offline seconds, as
//                        the developer test panel's field does (until a restart)
//   rewardview state|close
//   settlement state|get|close
//   adrebate             the device's ad-rebate ledger, balance and today's bonus
//                        as the back end keeps them
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

void addActivityCommands(Driver& driver, Session& session);

}  // namespace app
