// SPDX-License-Identifier: MIT
// Scroll views and masks.
//
// A scroll rect moves its content inside its viewport (its own rectangle when no
// viewport is set) as the pointer drags it. Normalised positions run from 0 to
// 1: horizontal 0 shows the content's left edge, vertical 0 its bottom edge.
// With movement Clamped the content never leaves the viewport's bounds; Elastic
// lets it go past while dragged and springs back afterwards; after a release the
// content glides on with inertia. onValueChanged carries the normalised position
// and fires whenever it changed (in the drag, or at the late update of a frame
// in which it moved for any other reason).
//
// The drag follows the pointer from where it was pressed, so a drag of d pixels
// moves the content d pixels (in canvas units) once it has started.
#pragma once

#include "engine/math.h"
#include "engine/ugui/events.h"
#include "engine/ugui/rect_transform.h"

namespace engine::ugui {

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    using ScrollRectEvent = UIEvent<Vec2>;
    ScrollRectEvent onValueChanged;

    RectTransform* content() const { return m_content.get(); }
    void setContent(RectTransform* r) { m_content = Ref<RectTransform>(r); }
    RectTransform* viewport() const { return m_viewport.get(); }
    void setViewport(RectTransform* r) { m_viewport = Ref<RectTransform>(r); }
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1;

    Vec2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void setNormalizedPosition(Vec2 v);
    float horizontalNormalizedPosition() const;
    void setHorizontalNormalizedPosition(float v);
    float verticalNormalizedPosition() const;
    void setVerticalNormalizedPosition(float v);

    Vec2 velocity() const { return m_velocity; }
    void setVelocity(Vec2 v) { m_velocity = v; }
    void StopMovement() { m_velocity = {}; }
    bool isDragging() const { return m_dragging; }

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

    void LateUpdate() override;
    void OnDisable() override;

private:
    struct Bounds {
        Vec2 min, max;
        Vec2 size() const { return max - min; }
    };
    RectTransform* viewRect() const;
    Bounds viewBounds() const;
    Bounds contentBounds() const;
    // How far the content must move to be back within the view (per axis, zero when inside).
    Vec2 offset(Vec2 delta) const;
    void setContentAnchoredPosition(Vec2 position);
    void setNormalized(int axis, float value);
    void reportIfChanged();

    Ref<RectTransform> m_content;
    Ref<RectTransform> m_viewport;
    Vec2 m_velocity{};
    bool m_dragging = false;
    Vec2 m_pointerStartLocal{};
    Vec2 m_contentStartPosition{};
    Vec2 m_prevPosition{};
    Vec2 m_lastReported{-1, -1};
    bool m_reported = false;
};

// Clips its children to its rectangle (drawing and hit testing).
class Mask : public Component {
public:
    bool showMaskGraphic = true;
};

}  // namespace engine::ugui
