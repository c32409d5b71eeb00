// SPDX-License-Identifier: MIT
// Script commands of the platform around the game: `java` (the Java layer's
// calls and messages), `http` (the game's web transfers), `shell` (the stand-in
// shell's settings) and `backend` (the embedded back end's settings).
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

void addPlatformCommands(Driver& driver, Session& session);

}  // namespace app
