// SPDX-License-Identifier: MIT
// Outline: the outline effect of a graphic (a label's coloured border). The
// renderer does not draw it; pages set its colour as state that the screen
// reads back.
#pragma once

#include "engine/math.h"
#include "engine/object.h"

namespace engine::ugui {

class Outline : public Component {
public:
    Color effectColor{0, 0, 0, 0.5f};
    Vec2 effectDistance{1, -1};
};

}  // namespace engine::ugui
