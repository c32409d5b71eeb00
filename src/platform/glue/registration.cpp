// SPDX-License-Identifier: MIT
#include "platform/glue/registration.h"

#include "engine/ugui/template_values.h"
#include "platform/glue/adjust_sdk_btn_pos.h"
#include "platform/glue/sdk_view_canvas.h"
#include "reward/view/registration.h"

namespace catmerge {

// Adds the glue's two component types to a template registry once the reward views' types have
// been ensured. The name SdkViewCanvas stands as the marker for both types, so a registry that
// already has it is left alone and neither type is added twice.
void ensureGlueComponents(engine::ComponentRegistry& registry) {
    using namespace engine;
    ensureRewardViewComponents(registry);
    if (registry.has("SdkViewCanvas")) return;
    registry.add<SdkViewCanvas>("SdkViewCanvas");
    registry.add<AdjustSdkBtnPos>("AdjustSdkBtnPos", field("sdkBtns", &AdjustSdkBtnPos::sdkBtns),
                                  field("sdkFollowBtns", &AdjustSdkBtnPos::sdkFollowBtns),
                                  field("fixPosBtn", &AdjustSdkBtnPos::fixPosBtn),
                                  field("standard_width", &AdjustSdkBtnPos::standard_width),
                                  field("standard_height", &AdjustSdkBtnPos::standard_height));
}

}  // namespace catmerge
