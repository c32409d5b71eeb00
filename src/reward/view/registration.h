// SPDX-License-Identifier: MIT
// The component types of the reward views, as view templates name them
// (docs/reward-views.md). The registry registers them, with the component UI's
// and the framework's, before it loads its first template.
#pragma once

#include "engine/template.h"

namespace catmerge {

void registerRewardViewComponents(engine::ComponentRegistry& registry);

// The view component types of a layer built on this one (the campaign pages),
// registered after the reward views' own so that they can extend them. A kit
// is added once, during static initialisation, in the file that defines its
// types. Returns true, so that it can initialise a namespace-scope constant.
using ViewComponentKit = void (*)(engine::ComponentRegistry& registry);
bool addViewComponentKit(ViewComponentKit kit);
// Registers them unless `registry` has them already.
void ensureRewardViewComponents(engine::ComponentRegistry& registry);

}  // namespace catmerge
