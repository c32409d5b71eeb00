// SPDX-License-Identifier: MIT
// The daily-task page's view component types, for the campaign pages' kit.
#pragma once

#include "engine/template.h"

namespace catmerge {

void addDailyTaskComponents(engine::ComponentRegistry& registry);

}  // namespace catmerge
