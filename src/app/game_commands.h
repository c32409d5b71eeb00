// SPDX-License-Identifier: MIT
// Script commands of the merge game's dialogs, and the host's answer to the
// game's restart request (game/dialogs/app_restart.h).
#pragma once

#include <optional>
#include <string>

#include "app/driver.h"
#include "app/session.h"
#include "framework/ui/ui_layer.h"

namespace app {

// `settings open`, `toast TAG`; and, after every command, a restart the game
// asked for (the result then carries "restart": the reason).
void addGameCommands(Driver& driver, Session& session);

// The newest open dialog of class T (its window open, not closing); null when none.
template <class T>
T* newestDialog() {
    catmerge::UILayer* layer = catmerge::UILayer::instance();
    if (layer == nullptr) return nullptr;
    T* found = nullptr;
    for (catmerge::GDialog* d : layer->openDialogs())
        if (auto* t = dynamic_cast<T*>(d); t && !t->hasDestroy) found = t;
    return found;
}

// The game root and its dialog queue, made when the host has not made them
// (the dialogs need both; the start-up scene makes them in a normal run).
catmerge::UILayer* ensureDialogQueue(App& app);

// When the game asked for a restart: empties the preferences store again if
// the request says so, then kills the app and starts it afresh on the same
// data folder. Returns the request's reason, nullopt when there was none.
std::optional<std::string> honourRestartRequest(Session& session);

}  // namespace app
