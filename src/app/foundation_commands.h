// SPDX-License-Identifier: MIT
// The foundation's script commands: time, preferences, wall clock, log, scene
// objects, restart and quit. They reach the app through the session at each
// call, so they keep working across restarts.
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

// Longest stretch one advance or frames command may run; longer waits are
// several commands (or a clock shift, for waits the game only sees on the clock).
inline constexpr double kMaxAdvanceSeconds = 3600;
inline constexpr std::int64_t kMaxFrames = 216000;

void addFoundationCommands(Driver& driver, Session& session);

// Engine time, frame count and wall clock, as the time commands report them.
Json timeResult(App& app);
// Scenes, their objects and components, as `objects` reports them.
Json objectsResult(App& app);

}  // namespace app
