// SPDX-License-Identifier: MIT
// QZEntrance: a mini-game's entrance icon on the main screen's reward canvas.
//
// The icon shows exactly while the login's switch admits its game
// (ZOZIV::SceneEntrance); a tap opens the game through its model: the slot
// machine, the lucky wheel or the scratch card. Any other key does nothing.
// FlushUI runs when the icon starts and whenever the owner refreshes it.
#pragma once

#include "engine/object.h"
#include "reward/core/scene_type.h"

namespace catmerge {

class QZEntrance : public engine::Component {
public:
    SceneType sceneType = SceneType::None;

    void FlushUI();
    void OpenView();

    void Start() override;
};

}  // namespace catmerge
