// SPDX-License-Identifier: MIT
// Builds the root object of the first scene: the app root and its services, in
// the creation order they rely on.
//
// All components are added as one batch, so each is constructed before any
// wakes, and they wake in this order:
//   ConfigMgr (loads the design tables), ResMgr, DataPresenter (loads the saved
//   state), ADPresenter, ABPresenter (loads the pacing data), EventMgr, UIPool,
//   AudioMgr, AircraftGenerator, Player
// The state store wakes before the app root, which reads the review flag from it;
// the audio manager finds its children "Music" and "Effect" (made first) and the
// app root beside it when it starts.
#pragma once

#include "engine/object.h"

namespace catmerge {

class Player;

// The object is a root of the active scene and is marked to survive scene loads
// by the app root. Returns the app root (null when another live app root
// existed: the new object then removes itself).
Player* buildAppRoot(const char* name = "GameRoot");

}  // namespace catmerge
