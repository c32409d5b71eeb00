// SPDX-License-Identifier: MIT
// Script commands of the reward layer's core:
//   login     the login reply held for this run (personal and secret members
//             masked), the signed header (its secret members masked), and the
//             24 feature switches with the core gates they open
//   login start
//             logs in as the start-up screen does: through the Java layer, on
//             the reward host object (made when none exists yet), against the
//             back end of the run; the answer arrives in a later frame
//   balances  coin and bonus as the game shows them (money and gold of the
//             state store) and as the reward layer holds them (the bonus-pool
//             record, the cached coin balances)
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

void addRewardCommands(Driver& driver, Session& session);

}  // namespace app
