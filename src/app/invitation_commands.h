// SPDX-License-Identifier: MIT
// Script commands of the invitation pages: `rebate` (friend rebate, its
// claims, leaderboard, coin record and invitation), `oldinvited`, `invite`
// (the invite task), and the back end's `backend friend add` and `backend
// friends`.
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

void addInvitationCommands(Driver& driver, Session& session);

}  // namespace app
