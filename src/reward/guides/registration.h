// SPDX-License-Identifier: MIT
// The component types of the guides, as view templates name them (docs/reward-views.md).
#pragma once

#include "engine/template.h"

namespace catmerge {

// Registers them on a registry that already holds the view bases (QZCommonView).
// The stepping guides of the campaign pages extend "QZGuideBaseView".
void registerGuideViewComponents(engine::ComponentRegistry& registry);

}  // namespace catmerge
