// SPDX-License-Identifier: MIT
// The template components of the glue (the reward canvas of the main screen
// and its button spacing), with the reward views' components they sit beside.
#pragma once

#include "engine/template.h"

namespace catmerge {

// Registers once; later calls do nothing.
void ensureGlueComponents(engine::ComponentRegistry& registry);

}  // namespace catmerge
