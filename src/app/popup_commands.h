// SPDX-License-Identifier: MIT
// Script commands of the game's reward pop-ups: the achievement pop-up, the
// newcomer gift, the seven-day sign-in panel and the synthesis congratulation.
// No screen of the game opens the last three; these commands open them as an
// opener would (through the dialog queue). Every press goes through the
// finger path, so a control that is hidden, disabled or covered fails with
// what covers it and nothing is delivered.
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

// `achievedlg push|open SITUATION TYPE AMOUNT`, `achievedlg state|claim|decline`,
// `newpeople open|claim|state`, `signindlg open|claim|adjust|close|state`,
// `synthesis open TYPE`, `synthesis state`.
void addPopupCommands(Driver& driver, Session& session);

}  // namespace app
