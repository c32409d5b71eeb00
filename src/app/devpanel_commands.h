// SPDX-License-Identifier: MIT
// Script commands of the developer scene (app/dev_scene.h):
//   devpanel open            loads the developer scene (the game's screen goes)
//   devpanel state           what the test panel shows and the settings it edits
//   devpanel press NAME [I]  runs the panel's operation NAME (Withdraw takes I)
//   devpanel input FIELD T   types T into an input field and ends the editing
//   judge enable|disable     shows or hides the login-switch panel
//   judge state              its texts and toggles
//   attribution              the device's attribution uploads at the back end
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

void addDevPanelCommands(Driver& driver, Session& session);

}  // namespace app
