// SPDX-License-Identifier: MIT
// Script commands of the reward views: `views`.
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

// `views`: the registered reward views (key space, key, active, mirrored, the
// listener events so far), the mirror dialogs asked for, the banner count and
// the toast on screen.
void addViewCommands(Driver& driver, Session& session);

}  // namespace app
