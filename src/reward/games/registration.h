// SPDX-License-Identifier: MIT
// The template components of the four mini-games' views.
#pragma once

#include "engine/template.h"

namespace catmerge {

void registerRewardGameComponents(engine::ComponentRegistry& registry);

}  // namespace catmerge
