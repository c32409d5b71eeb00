// SPDX-License-Identifier: MIT
// The offer wall's component types for the campaign pages' template kit.
#pragma once

#include "engine/template.h"

namespace catmerge {

void addIntegralWallComponents(engine::ComponentRegistry& registry);

}  // namespace catmerge
