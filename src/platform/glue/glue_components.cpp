// SPDX-License-Identifier: MIT
#include "platform/glue/glue_components.h"

#include "platform/glue/adjust_sdk_btn_pos.h"
#include "platform/glue/sdk_view_canvas.h"

namespace catmerge {

void registerGlueComponents(engine::ComponentRegistry& registry) {
    using engine::field;
    registry.add<SdkViewCanvas>("SdkViewCanvas");
    registry.add<AdjustSdkBtnPos>("AdjustSdkBtnPos", field("sdkBtns", &AdjustSdkBtnPos::sdkBtns),
                                  field("sdkFollowBtns", &AdjustSdkBtnPos::sdkFollowBtns),
                                  field("fixPosBtn", &AdjustSdkBtnPos::fixPosBtn),
                                  field("standard_width", &AdjustSdkBtnPos::standard_width),
                                  field("standard_height", &AdjustSdkBtnPos::standard_height));
}

}  // namespace catmerge
