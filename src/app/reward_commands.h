// SPDX-License-Identifier: MIT
// Script commands of the reward layer's core:
//   login     the login reply held for this run (personal and secret members
//             masked), whether a signed header is held (its signature masked),
//             and the 24 feature switches with the core gates they open
//   balances  coin and bonus as the game shows them (money and gold of the
//             state store) and as the reward layer holds them (the bonus-pool
//             record, the cached coin balances)
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

void addRewardCommands(Driver& driver, Session& session);

}  // namespace app
