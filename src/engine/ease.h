// SPDX-License-Identifier: MIT
// Easing curves of the tweening layer (see tween.h).
//
// Each ease maps the linear progress t of a run, clamped to [0, 1], to eased
// progress with the standard formulas; every ease maps 0 to 0 and 1 to 1.
// OutBack overshoots past 1 on the way (overshoot 1.70158, about 10 %).
#pragma once

#include <cstdint>
#include <string_view>

namespace engine::tween {

enum class Ease : std::uint8_t { Linear, InQuad, OutQuad, InOutQuad, OutBack, OutCirc, OutQuart };

float evaluate(Ease ease, float t);

std::string_view toString(Ease ease);

}  // namespace engine::tween
