// SPDX-License-Identifier: MIT
// The view component types of the campaign page framework, as view templates
// name them (docs/campaign-pages.md): the page base, the generic entrance icon
// and the guide hand.
#pragma once

#include "engine/template.h"

namespace catmerge {

// After the reward views' own types, which these extend.
void registerCampaignFrameComponents(engine::ComponentRegistry& registry);

}  // namespace catmerge
