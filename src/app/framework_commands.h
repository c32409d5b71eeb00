// SPDX-License-Identifier: MIT
// Script commands of the game framework: the event bus, the dialog queue and
// the named timers. Other framework parts add their own functions next to
// addFrameworkCommands (each in its own file) and call them from host.cpp.
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

// `bus`, `dialogs`, `timers`.
void addFrameworkCommands(Driver& driver, Session& session);

}  // namespace app
