// SPDX-License-Identifier: MIT
// Script commands of the design tables, the reward rolls and the shared
// number and time formats.
//
// They read the tables of the live app root (its ConfigMgr) when there is one,
// otherwise tables freshly loaded from the app's resources, and the balances of
// the live state store (0 without one). Rolls only show what would be granted:
// nothing is credited.
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

// `tables`, `tables record TABLE ID`, `tables text TAG [CODE]`,
// `roll item ID`, `roll reward ID`, `roll rate TYPE ID`, `roll seed N`,
// `format coin N`, `format number VALUE PATTERN`, `format counter SECONDS`,
// `format time`, `format accurate add|between|multiply A B`.
void addDataCommands(Driver& driver, Session& session);

}  // namespace app
