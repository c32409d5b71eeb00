// SPDX-License-Identifier: MIT
// The component types of the withdraw pages, the card page and the reward
// views' helper components, as view templates name them (docs/reward-views.md).
// Registered with the other reward view components.
#pragma once

#include "engine/template.h"

namespace catmerge {

void registerWithdrawViewComponents(engine::ComponentRegistry& registry);

}  // namespace catmerge
