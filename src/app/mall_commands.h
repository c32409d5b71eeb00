// SPDX-License-Identifier: MIT
// Script commands of the points mall and its help pages: `mall` (the page as
// a player sees it), `mall tab`, `mall tile`, `mall task`, `mall clockin`,
// `mall claim`, `mall record`, `mall rule`, `mall help`, `mall mail`,
// `mall guide` and `confirm EMAIL`. Each presses the page's own control.
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

void addMallCommands(Driver& driver, Session& session);

}  // namespace app
