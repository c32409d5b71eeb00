// SPDX-License-Identifier: MIT
#include "engine/gui/draw.h"

#include <algorithm>

#include "engine/gui/gcomponent.h"
#include "engine/gui/loader.h"

namespace engine::gui {

namespace {

// Flattens an object tree into a run of visits. walkDrawTree seeds transform, alpha and grayed
// state from the root's ancestors; walk then recurses depth first and hands each subtree its own
// accumulated values, so siblings cannot affect one another. Clips combine by intersection:
// rectangles that do not meet give zero width or height, which still clips, whereas an empty
// optional means no clip at all.
std::optional<Rect> intersect(const std::optional<Rect>& a, const Rect& b) {
    if (!a) return b;
    const float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
    const float x1 = std::min(a->x + a->width, b.x + b.width), y1 = std::min(a->y + a->height, b.y + b.height);
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void walk(GObject* obj, const Affine& parentWorld, float parentAlpha, bool parentGrayed, int depth,
          const std::optional<Rect>& clip, const std::function<void(const DrawItem&)>& visit) {
    if (!obj->internallyVisible()) return;
    DrawItem item;
    item.object = obj;
    item.world = parentWorld * obj->localToParentMatrix();
    item.bounds = item.world.boundsOf(obj->width(), obj->height());
    item.alpha = parentAlpha * obj->alpha();
    item.grayed = parentGrayed || obj->grayed();
    item.depth = depth;
    item.clip = clip;
    visit(item);
    if (obj->type() == ObjectType::Loader) {
        auto* loader = static_cast<GLoader*>(obj);
        if (GObject* content = loader->component()) {
            // The content is laid out in the loader's space and clipped to it.
            walk(content, item.world, item.alpha, item.grayed, depth + 1, intersect(clip, item.bounds), visit);
        }
        return;
    }
    if (!obj->isComponent()) return;
    auto* com = static_cast<GComponent*>(obj);
    // The component's own item keeps the incoming clip; the narrowed one is for its children.
    const std::optional<Rect> childClip = com->clipsChildren() ? intersect(clip, item.bounds) : clip;
    for (int k = 0; k < com->numChildren(); ++k)
        walk(com->getChildAt(com->childIndexAtDrawPosition(k)), item.world, item.alpha, item.grayed, depth + 1,
             childClip, visit);
}

}  // namespace

void walkDrawTree(GObject* root, const std::function<void(const DrawItem&)>& visit) {
    if (!root || root->isDisposed() || !visit) return;
    Affine parentWorld;
    float alpha = 1;
    bool grayed = false;
    if (GComponent* p = root->parent()) {
        parentWorld = p->localToGlobalMatrix();
        // The walk may start below the top of the tree, so the ancestors' state is folded in
        // first: parents with alpha 0.5 and 0.8 start it at 0.4.
        for (GObject* a = p; a; a = a->parent()) {
            alpha *= a->alpha();
            grayed = grayed || a->grayed();
        }
    }
    walk(root, parentWorld, alpha, grayed, 0, std::nullopt, visit);
}

}  // namespace engine::gui
