// SPDX-License-Identifier: MIT
// Script commands of the bonus pool, the daily bonus and their record pages:
// `pool`, `pool withdraw`, `pool tips`, `bonus`, `bonus withdraw`,
// `bonus envelope`, `records KEY`, and `backend clock` (the embedded back
// end's own clock, moved for "the next server day").
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

void addBonusPoolCommands(Driver& driver, Session& session);

}  // namespace app
