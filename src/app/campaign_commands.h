// SPDX-License-Identifier: MIT
// Script commands of the campaign page framework: `campaign gate`, `campaign
// open`, `campaign close`, `campaign entrances`, and `backend campaign` (the
// account's rows of the back end's campaign services).
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

void addCampaignCommands(Driver& driver, Session& session);

}  // namespace app
