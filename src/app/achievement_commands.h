// SPDX-License-Identifier: MIT
// Script commands of the achievement boxes, as the developer test panel drives
// them (AchievementModel, with the loading overlay):
//   achievement data    the activity data: the score steps and the boxes claimed
//   achievement reach   claims the next box (the balance is synced from the reply)
//   achievement double  doubles the last claim of this App through the server
// Each waits for its answer (at most 10 s of wall time) and prints
// {"ok","error","data","nextBox","claimedBox","loading"}: whether success or
// fail was called and fail's text, the record handed on, the number of the next
// box and of the box the last claim took (counting from 1), and whether the
// loading overlay is still up after the answer.
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

void addAchievementCommands(Driver& driver, Session& session);

}  // namespace app
