// SPDX-License-Identifier: MIT
#include "platform/glue/sdk_view_canvas.h"

#include "engine/log.h"
#include "engine/ugui/canvas.h"
#include "reward/core/frame_const.h"
#include "reward/view/sdk_ui_manager.h"

namespace catmerge {

// Switches the object's canvas to camera-space rendering when the component starts and, if login
// data exists by then, gives it the reward UI camera; without a canvas it only logs a warning.
void SdkViewCanvas::Start() {
    auto* canvas = GetComponent<engine::ugui::Canvas>();
    if (canvas == nullptr) {
        engine::Log::warning("SdkViewCanvas: no canvas on '" + gameObject().name() + "'");
        return;
    }
    canvas->setRenderMode(engine::ugui::RenderMode::ScreenSpaceCamera);
    if (FrameConst::loginInfo) canvas->setWorldCamera(SDKUIManager::Instance().UICamera());
}

}  // namespace catmerge
