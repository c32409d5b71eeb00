// SPDX-License-Identifier: MIT
// Script commands of the four mini-games and the main screen's entrance icons:
//   slot open|spin|state
//   scratch open|unlock|rub X,Y X,Y...|state
//   wheel open|spin|state|close
//   signin open [quiet]|claim|state|close
//   entrances
// `open` asks the game's model as its entrance does (the gates decide); the
// buttons are tapped as a finger would (a tap that cannot land fails and
// delivers nothing). `scratch rub` strokes the current card's cover through
// points in its texels from its centre (x right, y up). The states show what
// the views show, the models hold and, with the back end in this process,
// what the server keeps (`server`).
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

void addMinigameCommands(Driver& driver, Session& session);

}  // namespace app
