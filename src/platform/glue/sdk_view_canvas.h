// SPDX-License-Identifier: MIT
// SdkViewCanvas: puts the reward canvas on its object on the reward UI camera
// (screen-space camera rendering) once the player is logged in.
#pragma once

#include "engine/object.h"

namespace catmerge {

class SdkViewCanvas : public engine::Component {
public:
    void Start() override;
};

}  // namespace catmerge
