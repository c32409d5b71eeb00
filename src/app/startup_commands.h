// SPDX-License-Identifier: MIT
// Script commands of the start-up screen and the analytics catalogue:
//   startup              {"scene", "screen", "bar", "loginAttempts", "retryDialogs"}:
//                        the active scene, whether the start-up screen lives,
//                        its bar's value, the logins it started and the retry
//                        dialogs open now
//   analytics [EVENT]    the events the shell's analytics received on this data
//                        folder (all runs), oldest first, optionally of one name
//   report gametime SECONDS
//                        feeds SECONDS of play to the run's play-time bands in
//                        fixed steps of 0.02 s, as the board's fixed step does
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

void addStartupCommands(Driver& driver, Session& session);

}  // namespace app
