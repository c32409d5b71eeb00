// SPDX-License-Identifier: MIT
// The newcomer welfare's view component types, for the campaign pages' kit.
#pragma once

#include "engine/template.h"

namespace catmerge {

void addNewcomerWelfareComponents(engine::ComponentRegistry& registry);

}  // namespace catmerge
