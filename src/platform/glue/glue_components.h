// SPDX-License-Identifier: MIT
// The reward glue's component types, as view templates name them: the canvas
// camera fitting (SdkViewCanvas) and the entrance button spacing
// (AdjustSdkBtnPos) of the main screen's entrance canvas.
#pragma once

#include "engine/template.h"

namespace catmerge {

void registerGlueComponents(engine::ComponentRegistry& registry);

}  // namespace catmerge
