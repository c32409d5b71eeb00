// SPDX-License-Identifier: MIT
// Script commands of the lucky draw for a phone: `draw` (the campaign's state
// and the open page), `draw spin`, `draw pick R`, `draw task N`, `draw guide
// next`, `draw focus`, `draw rule`, and `backend partner done` (a partner task
// completion recorded by the back end for the logged-in account).
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

void addLuckyDrawCommands(Driver& driver, Session& session);

}  // namespace app
