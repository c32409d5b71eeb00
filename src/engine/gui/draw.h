// SPDX-License-Identifier: MIT
// What a renderer needs: a walk over a tree in drawing order with each object's
// world transform, accumulated alpha, grayed state and clip rectangle.
//
// The walk visits an object before its children and skips invisible objects
// (with their children). A loader's component content is visited right after
// the loader, as if it were its child. Type-specific look (texts and formats,
// fill colours, picture addresses) is read from the object itself.
#pragma once

#include <functional>
#include <optional>

#include "engine/gui/types.h"

namespace engine::gui {

struct DrawItem {
    GObject* object = nullptr;
    Affine world;              // local to root coordinates
    Rect bounds;               // root-space bounds of the object's rectangle
    float alpha = 1;           // own alpha times every ancestor's
    bool grayed = false;       // own or an ancestor's
    int depth = 0;             // 0 for the walk's first object
    std::optional<Rect> clip;  // root-space clip of clipping ancestors
};

void walkDrawTree(GObject* root, const std::function<void(const DrawItem&)>& visit);

}  // namespace engine::gui
