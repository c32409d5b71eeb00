// SPDX-License-Identifier: MIT
// AppRestart: the game asks its host to start it again from what is stored.
//
// Some actions leave the running game unable to go on consistently: "Clear
// all" in the settings empties the preferences store, while every live model
// still holds the old state in memory and would write it back key by key (the
// board every second). Such an action empties the store, flushes it at once,
// and files a request here. The game keeps running until the host acts.
//
// The host honours a request as soon as it sees one (after the command or the
// frame batch in which it was made) with a kill followed by a fresh start on
// the same data folder: a kill, not a clean quit, so that no quit handler
// writes the old in-memory state back. When the request asks for it
// (wipeStore), the host empties the store once more just before the kill,
// which drops whatever the game wrote between the request and the restart.
//
// One request at a time: a second one before the host took the first keeps
// the first reason and only widens wipeStore. Main thread only.
#pragma once

#include <optional>
#include <string>

namespace catmerge {

struct RestartRequest {
    std::string reason;
    bool wipeStore = false;
};

class AppRestart {
public:
    static void request(RestartRequest request);
    static bool pending();
    // The pending request, which is then gone; nullopt when there is none.
    static std::optional<RestartRequest> take();
    static void resetForTests();
};

// Empties the preferences store (every key of the game and of the reward
// layer), writes the empty store at once, and requests a restart that wipes
// the store again (reason "clear all").
void clearAllSavedData();

}  // namespace catmerge
