// SPDX-License-Identifier: MIT
// Script commands of the local exchange pages: the cash-out page, the game-item
// page, the game chooser, the details form and the exchange history. Where a
// control is involved they tap it as a finger would (tapGuiObject), so a
// covered or disabled control fails with what covers it.
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

// `exchange open cash|items|choose`, `exchange state`, `exchange tab N`,
// `exchange press ROW`, `exchange form ENTRY CONFIRM`, `exchange history`,
// `chooser toggle ID`, `chooser submit`.
void addExchangeCommands(Driver& driver, Session& session);

}  // namespace app
