// SPDX-License-Identifier: MIT
// The UI's script commands: taps and drags injected as a finger's, the UI tree
// as JSON, texts, screenshots; and the text view of the screen that `play`
// prints after each command. Paths and points are those of engine/render/screen.h.
#pragma once

#include <string>
#include <string_view>

#include "engine/object.h"

#include "app/driver.h"
#include "app/session.h"

namespace app {

// Default length of a drag, seconds.
inline constexpr double kDefaultDragSeconds = 0.3;

void addUiCommands(Driver& driver, Session& session);

// What the screen shows, as a few indented lines for a terminal.
std::string screenText(App& app);

// Taps the object at PATH, or the object itself, as `tap PATH` does: it must be
// what a finger at its centre touches (else CommandError). The `tap` result.
Json tapPath(App& app, std::string_view path);
Json tapObject(App& app, engine::GameObject& object);

}  // namespace app
