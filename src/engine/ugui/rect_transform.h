// SPDX-License-Identifier: MIT
// The component UI's coordinate model.
//
// Every UI object carries a RectTransform next to its engine Transform. The
// rectangle is given by anchors (fractions of the parent's rectangle), a pivot
// (fraction of its own rectangle), a size delta and an anchored position (the
// pivot's offset from the anchor reference point). The engine Transform stays
// the one source of the object's place in the world: its local position is kept
// equal to anchor reference + anchored position, so a tween or a caller that
// moves the Transform moves the rectangle, and a parent that changes size moves
// anchored children, as a player expects.
//
// The two are brought in line lazily (sync()), whenever a rectangle value is
// read or written. Reading Transform::localPosition directly can therefore lag
// behind a parent's resize until the next rectangle query; instantiation syncs
// every new rectangle once before anything wakes.
//
// Screen space: pixels of Engine::screen(), origin at the bottom-left, y up. A
// root canvas in a screen-space mode is driven to cover the screen (see canvas.h);
// world positions under an overlay canvas are screen pixels.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/math.h"
#include "engine/object.h"

namespace engine::ugui {

class Canvas;

enum class Axis { Horizontal = 0, Vertical = 1 };
enum class Edge { Left, Right, Top, Bottom };

class RectTransform : public Component {
public:
    Vec2 anchorMin() const { return m_anchorMin; }
    void setAnchorMin(Vec2 v);
    Vec2 anchorMax() const { return m_anchorMax; }
    void setAnchorMax(Vec2 v);
    Vec2 pivot() const { return m_pivot; }
    void setPivot(Vec2 v);
    Vec2 sizeDelta() const;
    void setSizeDelta(Vec2 v);
    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 v);
    // Lower-left corner relative to the lower-left anchor; upper-right relative to the upper-right anchor.
    Vec2 offsetMin() const;
    void setOffsetMin(Vec2 v);
    Vec2 offsetMax() const;
    void setOffsetMax(Vec2 v);

    // The rectangle in local space, relative to the pivot.
    Rect rect() const;
    Vec2 size() const;
    void setSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one parent edge, `inset` from it, with the given size along that axis.
    void setInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec3, 4> worldCorners() const;
    std::array<Vec2, 4> screenCorners() const;
    // Axis-aligned bounds of the screen corners.
    Rect screenRect() const;
    // The screen point in this rectangle's local space (relative to the pivot).
    Vec2 screenPointToLocal(Vec2 screen) const;
    bool containsScreenPoint(Vec2 screen) const;

    RectTransform* parentRect() const;
    // The topmost canvas above (or on) this object; null when it is on none.
    Canvas* rootCanvas() const;

    // Brings the engine Transform and the anchored position in line, ancestors first.
    void sync() const;

    // Grows whenever the size, anchors or pivot of any rectangle change: a
    // layout that saw the same value has the sizes it was built with.
    static std::uint64_t sizeEpoch();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformChildrenChanged() override;
    void OnTransformParentChanged() override;

private:
    void syncSelf() const;
    void layoutInputChanged();
    Vec2 anchorReference() const;

    Vec2 m_anchorMin{0.5f, 0.5f};
    Vec2 m_anchorMax{0.5f, 0.5f};
    Vec2 m_pivot{0.5f, 0.5f};
    mutable Vec2 m_sizeDelta{100, 100};
    mutable Vec2 m_anchored{};
    mutable Vec3 m_lastLocal{};
    mutable bool m_anchoredSet = false;  // set before the first sync: it wins over the Transform
    mutable bool m_initialized = false;
};

// The RectTransform of an object, or null.
RectTransform* rectOf(const GameObject& obj);
// A new object with a RectTransform (null parent: a root of the active scene).
GameObject* createUIObject(std::string name, GameObject* parent);

}  // namespace engine::ugui
