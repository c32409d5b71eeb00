// SPDX-License-Identifier: MIT
// The template component of the developer panel.
#pragma once

#include "engine/template.h"

namespace catmerge {

void registerTestPanelComponents(engine::ComponentRegistry& registry);

}  // namespace catmerge
