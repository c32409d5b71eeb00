// SPDX-License-Identifier: MIT
// Script commands of the app root and the game state store:
//   items       the balance of every tracked item type (gold and money always,
//               the others when not 0)
//   lang CODE   switch the text language as the settings dialog does
// Both fail while no app root lives.
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace catmerge {
class Player;
}

namespace app {

void addStateCommands(Driver& driver, Session& session);

// The live app root; a command error while none lives or the app has quit.
catmerge::Player& liveRoot(Session& session);

// The languages the settings dialog offers, in its order.
inline constexpr const char* kSettingLanguages[] = {"en", "idn", "es", "pt", "ms", "hi", "vi", "ru", "de", "fr", "th"};

}  // namespace app
