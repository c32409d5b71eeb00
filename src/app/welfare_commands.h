// SPDX-License-Identifier: MIT
// Script commands of the newcomer welfare and the daily-task page: `welfare`
// (the campaign's icon, page and data) with `welfare tab|claim|go|withdraw`,
// `dailytask` (the ladder and the tasks) with `dailytask go|claim|withdraw`,
// and `backend clock`, `backend clock-hold UNIX`, `backend clock-shift
// SECONDS` (the embedded back end's clock, which the campaigns' days follow).
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

void addWelfareCommands(Driver& driver, Session& session);

}  // namespace app
