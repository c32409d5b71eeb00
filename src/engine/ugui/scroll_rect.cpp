// SPDX-License-Identifier: MIT
#include "engine/ugui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace engine::ugui {

namespace {

// Turns a pull past the edge into a smaller visible one that approaches viewSize without reaching
// it. With a view of 100, a pull of 100 shows about 35.5 and a pull of 1000 about 84.6. The sign
// is kept, and an empty view gives 0, which avoids the division.
float rubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    float sign = overStretching < 0 ? -1.0f : 1.0f;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * sign;
}

float axisOf(Vec2 v, int axis) { return axis == 0 ? v.x : v.y; }
void setAxis(Vec2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }

// Critically damped spring step towards `target` (the elastic return).
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when the elasticity is 0.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float exp = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float out = target + (change + temp) * exp;
    // True when the step went past the target. The value then snaps to it and the velocity becomes
    // 0. The division needs dt > 0, which LateUpdate ensures.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = (out - target) / dt;
    }
    return out;
}

}  // namespace

// Without a viewport, the object's own rectangle serves as the view.
RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = m_viewport.get()) return v;
    return GetComponent<RectTransform>();
}

ScrollRect::Bounds ScrollRect::viewBounds() const {
    RectTransform* v = viewRect();
    if (!v) return {};
    Rect r = v->rect();
    return {{r.x, r.y}, {r.x + r.width, r.y + r.height}};
}

// The content's rectangle in the view's local space.
ScrollRect::Bounds ScrollRect::contentBounds() const {
    RectTransform* c = m_content.get();
    RectTransform* v = viewRect();
    if (!c || !v) return {};
    auto corners = c->worldCorners();
    const Transform& vt = v->transform();
    // Starts inverted so that the first corner replaces both ends. All four corners are taken
    // because a rotated or scaled content can have any of them outermost.
    Bounds b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    for (auto& w : corners) {
        Vec3 p = vt.inverseTransformPoint(w);
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    // Content smaller than the view counts as view-sized, grown around its pivot, so
    // that it rests against the edge its pivot names (the top for a top-pivoted list).
    Bounds view = viewBounds();
    // With a view 300 high and content 100 high, the excess is 200. A pivot y of 1 moves the lower
    // bound down by 200 and leaves the top alone; 0.5 moves each bound by 100.
    Vec2 pivot = c->pivot();
    for (int axis = 0; axis < 2; ++axis) {
        float excess = axisOf(view.size(), axis) - axisOf(b.size(), axis);
        if (excess <= 0) continue;
        float pv = axisOf(pivot, axis);
        setAxis(b.min, axis, axisOf(b.min, axis) - excess * pv);
        setAxis(b.max, axis, axisOf(b.max, axis) + excess * (1 - pv));
    }
    return b;
}

// Returns the correction that closes a gap between content and view if the content were moved by
// `delta`. View 0..100 and content 10..210 give -10. Axes that are switched off, and unrestricted
// movement, give 0; the 0.001 margin absorbs rounding.
Vec2 ScrollRect::offset(Vec2 delta) const {
    Vec2 out{};
    if (movementType == MovementType::Unrestricted) return out;
    Bounds view = viewBounds();
    Bounds content = contentBounds();
    for (int axis = 0; axis < 2; ++axis) {
        if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) continue;
        float cmin = axisOf(content.min, axis) + axisOf(delta, axis);
        float cmax = axisOf(content.max, axis) + axisOf(delta, axis);
        float vmin = axisOf(view.min, axis), vmax = axisOf(view.max, axis);
        float o = 0;
        if (cmin > vmin + 0.001f)
            o = vmin - cmin;
        else if (cmax < vmax - 0.001f)
            o = vmax - cmax;
        setAxis(out, axis, o);
    }
    return out;
}

// An axis that is switched off keeps its current position. Listeners are told only after the
// content has really moved.
void ScrollRect::setContentAnchoredPosition(Vec2 position) {
    RectTransform* c = m_content.get();
    if (!c) return;
    Vec2 current = c->anchoredPosition();
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    if (position == current) return;
    c->setAnchoredPosition(position);
    reportIfChanged();
}

// 0 shows the left edge, 1 the right. View 0..100 with content -50..250 hides 200, so the result
// is 50 / 200 = 0.25. With nothing hidden, the answer is 0 or 1, which avoids dividing by zero.
float ScrollRect::horizontalNormalizedPosition() const {
    Bounds view = viewBounds(), content = contentBounds();
    float hidden = content.size().x - view.size().x;
    if (hidden <= 0) return view.min.x > content.min.x ? 1.0f : 0.0f;
    return (view.min.x - content.min.x) / hidden;
}

float ScrollRect::verticalNormalizedPosition() const {
    Bounds view = viewBounds(), content = contentBounds();
    float hidden = content.size().y - view.size().y;
    if (hidden <= 0) return view.min.y > content.min.y ? 1.0f : 0.0f;
    return (view.min.y - content.min.y) / hidden;
}

// The inverse of the getters: 0.25 with 200 hidden puts the content's lower bound 50 below the
// view's. Non-finite values are ignored, and values outside 0..1 are not clamped.
void ScrollRect::setNormalized(int axis, float value) {
    RectTransform* c = m_content.get();
    if (!c || !std::isfinite(value)) return;
    Bounds view = viewBounds(), content = contentBounds();
    float hidden = axisOf(content.size(), axis) - axisOf(view.size(), axis);
    float contentMin = axisOf(view.min, axis) - value * hidden;
    float move = contentMin - axisOf(content.min, axis);
    if (std::fabs(move) < 1e-4f) return;
    // The view's local units equal the content parent's when, as usual, the content sits in the view.
    Vec2 pos = c->anchoredPosition();
    setAxis(pos, axis, axisOf(pos, axis) + move);
    c->setAnchoredPosition(pos);
    reportIfChanged();
}

void ScrollRect::setNormalizedPosition(Vec2 v) {
    setNormalized(0, v.x);
    setNormalized(1, v.y);
}

void ScrollRect::setHorizontalNormalizedPosition(float v) { setNormalized(0, v); }
void ScrollRect::setVerticalNormalizedPosition(float v) { setNormalized(1, v); }

// The new value is stored before the listeners run, so a listener that sets the same position
// again does not cause endless calls. The first call reports whatever the position is.
void ScrollRect::reportIfChanged() {
    Vec2 now = normalizedPosition();
    if (m_reported && std::fabs(now.x - m_lastReported.x) < 1e-6f && std::fabs(now.y - m_lastReported.y) < 1e-6f)
        return;
    m_reported = true;
    m_lastReported = now;
    onValueChanged.Invoke(now);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    // Pressing stops a glide at once, even if no drag follows.
    m_velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (data.button != PointerButton::Left || !isActiveAndEnabled() || !m_content) return;
    RectTransform* v = viewRect();
    if (!v) return;
    // Measured from the press position, so the distance covered before the drag was recognised is
    // not lost.
    m_pointerStartLocal = v->screenPointToLocal(data.pressPosition);
    m_contentStartPosition = m_content->anchoredPosition();
    m_prevPosition = m_contentStartPosition;
    m_dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!m_dragging || data.button != PointerButton::Left || !isActiveAndEnabled() || !m_content) return;
    RectTransform* v = viewRect();
    if (!v) return;
    Vec2 local = v->screenPointToLocal(data.position);
    // Worked out from the start of the drag, not from the last event, so rounding and edge
    // corrections do not add up.
    Vec2 position = m_contentStartPosition + (local - m_pointerStartLocal);
    Vec2 current = m_content->anchoredPosition();
    Vec2 off = offset(position - current);
    position = position + off;
    // `position` now rests at the edge. Since `off` points back inside, subtracting its damped
    // size lets the content hang over by that much.
    if (movementType == MovementType::Elastic) {
        Bounds view = viewBounds();
        if (off.x != 0) position.x = position.x - rubberDelta(off.x, view.size().x);
        if (off.y != 0) position.y = position.y - rubberDelta(off.y, view.size().y);
    }
    setContentAnchoredPosition(position);
    float dt = engine().time().unscaledDeltaTime;
    if (dt > 0) {
        Vec2 now = m_content->anchoredPosition();
        Vec2 instant = (now - m_prevPosition) * (1 / dt);
        m_velocity = m_velocity + (instant - m_velocity) * 0.5f;  // smoothed like a finger's speed
        m_prevPosition = now;
    }
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    // The velocity is kept, so LateUpdate can carry the movement on.
    m_dragging = false;
}

void ScrollRect::OnDisable() {
    m_dragging = false;
    m_velocity = {};
}

void ScrollRect::LateUpdate() {
    RectTransform* c = m_content.get();
    if (!c) return;
    float dt = engine().time().unscaledDeltaTime;
    if (!m_dragging && dt > 0) {
        // Measured once, before either axis moves. Dragging skips this whole block, so spring and
        // glide do not fight the pointer.
        Vec2 off = offset({});
        Vec2 position = c->anchoredPosition();
        bool moved = false;
        for (int axis = 0; axis < 2; ++axis) {
            float v = axisOf(m_velocity, axis);
            float o = axisOf(off, axis);
            // Outside the bounds the spring replaces the glide, starting from the current
            // velocity, and aims at p + o, where the gap is closed.
            if (movementType == MovementType::Elastic && o != 0) {
                float p = axisOf(position, axis);
                float next = smoothDamp(p, p + o, v, elasticity, dt);
                if (std::fabs(v) < 1) v = 0;
                setAxis(position, axis, next);
                moved = true;
            } else if (inertia) {
                // Raising the rate to dt makes the slowdown independent of frame rate: at 0.25,
                // half the speed is left after 0.5 seconds. Below 1 unit per second it stops.
                v *= std::pow(decelerationRate, dt);
                if (std::fabs(v) < 1) v = 0;
                if (v != 0) {
                    setAxis(position, axis, axisOf(position, axis) + v * dt);
                    moved = true;
                }
            } else {
                v = 0;
            }
            setAxis(m_velocity, axis, v);
        }
        if (moved) {
            // The step is cut back to the edge before it is applied, and the velocity on that axis
            // is dropped so that it does not keep pushing.
            if (movementType == MovementType::Clamped) {
                Vec2 current = c->anchoredPosition();
                Vec2 o = offset(position - current);
                position = position + o;
                if (o.x != 0) m_velocity.x = 0;
                if (o.y != 0) m_velocity.y = 0;
            }
            setContentAnchoredPosition(position);
        }
    }
    // Runs even when nothing moved here, to catch content that was moved or resized elsewhere.
    reportIfChanged();
}

}  // namespace engine::ugui
