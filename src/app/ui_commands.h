// SPDX-License-Identifier: MIT
// The UI's script commands: taps and drags injected as a finger's, the UI tree
// as JSON, texts, screenshots; and the text view of the screen that `play`
// prints after each command. Paths and points are those of engine/render/screen.h.
#pragma once

#include <string>

#include "app/driver.h"
#include "app/session.h"

namespace app {

// Default length of a drag, seconds.
inline constexpr double kDefaultDragSeconds = 0.3;

void addUiCommands(Driver& driver, Session& session);

// What the screen shows, as a few indented lines for a terminal.
std::string screenText(App& app);

}  // namespace app
