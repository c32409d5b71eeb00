// SPDX-License-Identifier: MIT
// The component types of the reward views, as view templates name them
// (docs/reward-views.md). The registry registers them, with the component UI's
// and the framework's, before it loads its first template.
#pragma once

#include "engine/template.h"

namespace catmerge {

void registerRewardViewComponents(engine::ComponentRegistry& registry);
// Registers them unless `registry` has them already.
void ensureRewardViewComponents(engine::ComponentRegistry& registry);

}  // namespace catmerge
