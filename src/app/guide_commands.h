// SPDX-License-Identifier: MIT
// Script commands of the new-player tutorial and the reward glue.
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

// `guide`: the saved step, whether an overlay is open, its hole (global),
// finger, tip text and the tutorial's queue. `sdk`: the count of open reward
// dialogs, the mirror requests and the reward milestones decided so far.
// `sdk view show|destroy NAME`: a common reward view (RateView, ...) on or off.
void addGuideCommands(Driver& driver, Session& session);

}  // namespace app
