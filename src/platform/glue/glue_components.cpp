// SPDX-License-Identifier: MIT
// The reward glue's component types, as view templates name them: the canvas
// camera fitting (SdkViewCanvas) and the entrance button spacing
// (AdjustSdkBtnPos) of the main screen's entrance canvas. Registered with the
// reward views' template kit.
#include "engine/template.h"
#include "platform/glue/adjust_sdk_btn_pos.h"
#include "platform/glue/sdk_view_canvas.h"
#include "reward/view/registration.h"

namespace catmerge {

namespace {

void addGlueComponents(engine::ComponentRegistry& registry) {
    using engine::field;
    registry.add<SdkViewCanvas>("SdkViewCanvas");
    registry.add<AdjustSdkBtnPos>("AdjustSdkBtnPos", field("sdkBtns", &AdjustSdkBtnPos::sdkBtns),
                                  field("sdkFollowBtns", &AdjustSdkBtnPos::sdkFollowBtns),
                                  field("fixPosBtn", &AdjustSdkBtnPos::fixPosBtn),
                                  field("standard_width", &AdjustSdkBtnPos::standard_width),
                                  field("standard_height", &AdjustSdkBtnPos::standard_height));
}

[[maybe_unused]] const bool kRegistered = addViewComponentKit(&addGlueComponents);

}  // namespace

}  // namespace catmerge
