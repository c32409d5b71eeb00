// SPDX-License-Identifier: MIT
// Base of the game models (the board model and the main model).
#pragma once

#include "framework/node/gnode.h"

namespace catmerge {

class GModel : public GNode {};

}  // namespace catmerge
