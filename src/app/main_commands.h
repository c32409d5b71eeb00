// SPDX-License-Identifier: MIT
// Script commands of the main screen: `skill double|auto` taps a skill button
// as a player would, `main` reports the screen's state (skill seconds and
// countdown texts, the dialog-queue flag, the money title, the offline offer).
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

void addMainCommands(Driver& driver, Session& session);

}  // namespace app
