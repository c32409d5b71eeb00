// SPDX-License-Identifier: MIT
// The component types of the reward result view, the reward popup and the
// box views, as view templates name them (docs/reward-views.md).
#pragma once

#include "engine/template.h"

namespace catmerge {

// Registers them on a registry that already holds the view bases (QZView, QZCommonView).
void registerRewardActivityComponents(engine::ComponentRegistry& registry);

}  // namespace catmerge
