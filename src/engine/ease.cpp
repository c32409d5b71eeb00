// SPDX-License-Identifier: MIT
#include "engine/ease.h"

#include <algorithm>
#include <cmath>

namespace engine::tween {

// Clamps progress first, so callers may run past either end, then applies one closed formula per
// curve; toString gives the matching names. A value outside the enum passes both switches and
// yields plain linear progress or "?".
float evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    // The halves join at t = 0.5: 2 * 0.25 and -1 + 3 * 0.5 both give 0.5.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::OutBack: {
        constexpr float overshoot = 1.70158f;
        const float u = t - 1;
        return 1 + (overshoot + 1) * u * u * u + overshoot * u * u;
    }
    case Ease::OutCirc: {
        const float u = t - 1;
        return std::sqrt(std::max(0.0f, 1 - u * u));
    }
    case Ease::OutQuart: {
        const float u = 1 - t;
        return 1 - u * u * u * u;
    }
    }
    return t;
}

std::string_view toString(Ease ease) {
    switch (ease) {
    case Ease::Linear: return "Linear";
    case Ease::InQuad: return "InQuad";
    case Ease::OutQuad: return "OutQuad";
    case Ease::InOutQuad: return "InOutQuad";
    case Ease::OutBack: return "OutBack";
    case Ease::OutCirc: return "OutCirc";
    case Ease::OutQuart: return "OutQuart";
    }
    return "?";
}

}  // namespace engine::tween
