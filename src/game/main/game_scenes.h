// SPDX-License-Identifier: MIT
// The game's two scenes, as the engine loads them by name.
//
// "Loading" holds the reward layer's host object SDKGaming, the app root with
// its services and the dialog queue on one object kept across scene loads, and
// the start-up screen (LoadingScene). "Main" is the main screen (buildMainScene).
// The game composes them here, so that the framework's start-up screen knows
// nothing of the screens it hands over to.
#pragma once

namespace engine {
class Engine;
}

namespace catmerge {

void registerGameScenes(engine::Engine& engine);
// The objects kept across scene loads (the host object, the app root with the
// dialog queue), made unless they exist: what every scene of the app stands on.
void buildKeptObjects(engine::Engine& engine);

}  // namespace catmerge
