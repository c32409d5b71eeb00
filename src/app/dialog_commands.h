// SPDX-License-Identifier: MIT
// Script commands of the store, booster and combined reward dialogs.
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

// `store open`, `store rows`, `store buy L`, `reward open 0|1|2|3`,
// `reward state`, `comreward open N [TAG]`, `comreward state`.
void addDialogCommands(Driver& driver, Session& session);

}  // namespace app
