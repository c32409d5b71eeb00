// SPDX-License-Identifier: MIT
// Script commands of the new-user envelope (`envelope`, `envelope take`), the
// christmas trees (`tree state`, `tree level`, `tree shake`, `tree unlock N`,
// `tree box open|close`) and the new lucky wheel (`newwheel`, `newwheel
// delay`, `newwheel spin`, `newwheel record`; `wheel` is the turntable
// mini-game's; `tree on|off` is the play screen's).
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

void addPrizeCommands(Driver& driver, Session& session);

}  // namespace app
