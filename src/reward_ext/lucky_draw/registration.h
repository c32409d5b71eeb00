// SPDX-License-Identifier: MIT
// The lucky draw's view component types, for the campaign pages' template kit.
#pragma once

#include "engine/template.h"

namespace catmerge {

void addLuckyDrawComponents(engine::ComponentRegistry& registry);

}  // namespace catmerge
