// SPDX-License-Identifier: MIT
// The view component types of the points mall and its help pages, for the
// campaign pages' template kit.
#pragma once

#include "engine/template.h"

namespace catmerge {

void addPointsMallComponents(engine::ComponentRegistry& registry);

}  // namespace catmerge
