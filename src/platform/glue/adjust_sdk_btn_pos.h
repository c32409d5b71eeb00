// SPDX-License-Identifier: MIT
// AdjustSdkBtnPos: re-spaces the reward entrance buttons of a canvas for the
// actual screen shape, from the 750 x 1334 design.
//
// At start each button of sdkBtns moves to y' = c*y + (c-1)*y*0.5 with
// c = screen height / (standard_height * screen width / standard_width); the
// followers move by the last button's shift. fixPosBtn is hidden (scale 0)
// and, on the second fixed step, re-anchored to the canvas rectangle's top
// edge and shown again.
#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "framework/node/gnode.h"

namespace catmerge {

class AdjustSdkBtnPos : public GNode {
public:
    void lifeBegin() override;
    void FixedUpdate() override;

    // The buttons' objects (the component UI's buttons live on them).
    std::vector<engine::Ref<engine::GameObject>> sdkBtns;
    std::vector<engine::Ref<engine::GameObject>> sdkFollowBtns;
    engine::Ref<engine::GameObject> fixPosBtn;
    float standard_width = 750;
    float standard_height = 1334;
    engine::Vec3 fixPosScale;
    int fixPosTimes = 0;

    // The ratio of the screen's height to the design's at the screen's width.
    float screenRatio() const;
};

}  // namespace catmerge
