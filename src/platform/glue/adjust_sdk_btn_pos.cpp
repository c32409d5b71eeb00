// SPDX-License-Identifier: MIT
#include "platform/glue/adjust_sdk_btn_pos.h"

#include "engine/engine.h"
#include "engine/ugui/rect_transform.h"

namespace catmerge {

// Moves entrance buttons vertically to suit the screen's proportions. lifeBegin applies the height
// ratio once to the main buttons and shifts the followers, while FixedUpdate places the separate
// fixed button later. Without an engine or with a size that is not positive the ratio is 1, which
// leaves the main buttons and followers in place.
float AdjustSdkBtnPos::screenRatio() const {
    engine::Engine* eng = engine::Engine::current();
    if (eng == nullptr || standard_width <= 0 || standard_height <= 0) return 1;
    const float w = static_cast<float>(eng->screen().width);
    const float h = static_cast<float>(eng->screen().height);
    if (!(w > 0) || !(h > 0)) return 1;
    // On a 1500 x 3335 screen the design height becomes 1334 * 1500 / 750 = 2668, so the ratio is
    // 1.25.
    return h / (standard_height * w / standard_width);
}

void AdjustSdkBtnPos::lifeBegin() {
    if (engine::GameObject* fixed = fixPosBtn.get()) {
        fixPosScale = fixed->transform().localScale();
        fixed->transform().setLocalScale(engine::Vec3::zero());
    }
    const float c = screenRatio();
    float shift = 0;
    for (auto& ref : sdkBtns) {
        engine::GameObject* btn = ref.get();
        if (btn == nullptr) continue;
        engine::Vec3 p = btn->transform().localPosition();
        const float y = p.y;
        // With c = 1.25 and y = -400 this gives -500 - 50 = -550, a shift of -150 for the
        // followers.
        p.y = c * y + (c - 1) * y * 0.5f;
        btn->transform().setLocalPosition(p);
        shift = p.y - y;
    }
    for (auto& ref : sdkFollowBtns) {
        engine::GameObject* btn = ref.get();
        if (btn == nullptr) continue;
        engine::Vec3 p = btn->transform().localPosition();
        p.y += shift;
        btn->transform().setLocalPosition(p);
    }
}

void AdjustSdkBtnPos::FixedUpdate() {
    engine::GameObject* fixed = fixPosBtn.get();
    if (fixed == nullptr) return;
    // The counter goes on rising, so the placement runs once, on the second step that finds the
    // button.
    if (++fixPosTimes != 2) return;
    auto* rect = GetComponent<engine::ugui::RectTransform>();
    const float canvasHeight = rect ? rect->rect().height : 0;
    engine::Vec3 p = fixed->transform().localPosition();
    // This keeps the button's design distance from the top edge: with a canvas 1600 high and y =
    // 600, the gap is 667 - 600 = 67 and the new y is 800 - 67 = 733.
    p.y = canvasHeight * 0.5f - (standard_height * 0.5f - p.y);
    fixed->transform().setLocalPosition(p);
    fixed->transform().setLocalScale(fixPosScale);
}

}  // namespace catmerge
