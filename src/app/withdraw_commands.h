// SPDX-License-Identifier: MIT
// Script commands of the cash-out road (docs/script-driver.md, "Cash-out"):
//   withdraw open TYPE AMOUNT [ID]   cash out as a paying page does
//   withdraw form                    the open withdraw form as the player sees it
//   withdraw input ACCOUNT [NAME]    types into the form's input fields
//   withdraw wallet DANA|OVO         the wallet buttons of the IDR form
//   withdraw ok|send|back|cancel|reset|register   the form's buttons
//   withdraw accounts | records [CODES] | transfer ID STATUS
//                                    the back end's rows and its back office
//   card open|state|copy             the virtual card page
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

void addWithdrawCommands(Driver& driver, Session& session);

}  // namespace app
