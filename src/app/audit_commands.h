// SPDX-License-Identifier: MIT
// Script command of the store-review mode: what the app root holds after login.
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

// `audit [TAG]`: {"isAudit","saved","tag","showTag"}; TAG defaults to "Blance".
void addAuditCommands(Driver& driver, Session& session);

}  // namespace app
