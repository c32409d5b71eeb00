// SPDX-License-Identifier: MIT
#include "game/dialogs/app_restart.h"

#include "common/process_state.h"
#include "engine/log.h"
#include "engine/prefs.h"

namespace catmerge {

namespace {

std::optional<RestartRequest>& slot() {
    static std::optional<RestartRequest> pendingRequest;
    return pendingRequest;
}

// A request the old app filed and its host did not take is not the new app's.
CATMERGE_PROCESS_STATE_PROBED(
    AppRestart, StateLayer::Game, [] { slot().reset(); },
    [] {
        AppRestart::request({"probe", false});
    },
    [] { return !slot().has_value(); });

}  // namespace

void AppRestart::request(RestartRequest request) {
    auto& current = slot();
    if (current) {
        current->wipeStore = current->wipeStore || request.wipeStore;
        return;
    }
    engine::Log::info("restart requested: " + request.reason);
    current = std::move(request);
}

bool AppRestart::pending() { return slot().has_value(); }

std::optional<RestartRequest> AppRestart::take() {
    std::optional<RestartRequest> out = std::move(slot());
    slot().reset();
    return out;
}

void AppRestart::resetForTests() { slot().reset(); }

void clearAllSavedData() {
    engine::Prefs& store = engine::Prefs::current();
    store.DeleteAll();
    // Durable now, not at the end of the frame: the host may kill the app
    // before this frame ends.
    if (engine::Status st = store.flush(); !st)
        engine::Log::error("clear all: the emptied store could not be written: " + st.error());
    AppRestart::request({"clear all", true});
}

}  // namespace catmerge
