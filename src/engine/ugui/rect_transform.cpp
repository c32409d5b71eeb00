// SPDX-License-Identifier: MIT
#include "engine/ugui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/ugui/canvas.h"
#include "engine/ugui/layout.h"

namespace engine::ugui {

namespace {

// Turns anchors, pivot, size delta and anchored position into a rectangle, and keeps the object's
// Transform in step with them. Queries and setters first run sync(), which calls syncSelf() from
// the topmost rectangle down; size() and rect() skip it and compute straight from the fields and
// the parent chain. m_lastLocal, the local position last agreed on, lets syncSelf() tell an
// outside move of the Transform from a changed parent. Setters that change size inputs end in
// layoutInputChanged(), which raises the shared epoch and marks the layout for rebuild.
constexpr int kMaxChain = 256;
// Counts the changes of any rectangle's size inputs (see sizeEpoch()).
std::uint64_t g_sizeEpoch = 1;

// The tolerance scales with the first argument: 0.0001 up to magnitude 1, about 0.19 at 1920.
// Rounding noise therefore doesn't cause the Transform of a driven canvas to be rewritten on each
// sync.
bool nearlyEqual(Vec3 a, Vec3 b) {
    auto close = [](float x, float y) { return std::fabs(x - y) <= 1e-4f * std::max(1.0f, std::fabs(x)); };
    return close(a.x, b.x) && close(a.y, b.y) && close(a.z, b.z);
}

// A root canvas that drives this rectangle to cover the screen, or null.
const Canvas* drivingCanvas(const GameObject& g) {
    // Looks at the object's own canvas, not at ancestors, so children of a driven canvas still
    // follow their anchors.
    const Canvas* c = g.cachedComponent<Canvas>();
    if (!c || c->renderMode() == RenderMode::WorldSpace || !c->isRootCanvas()) return nullptr;
    return c;
}

}  // namespace

std::uint64_t RectTransform::sizeEpoch() { return g_sizeEpoch; }

RectTransform* rectOf(const GameObject& obj) { return obj.cachedComponent<RectTransform>(); }

GameObject* createUIObject(std::string name, GameObject* parent) {
    GameObject* g = GameObject::create(std::move(name), parent);
    if (g) g->AddComponent<RectTransform>();
    return g;
}

void RectTransform::Awake() { sync(); }

// These four hooks mark a rebuild but leave the epoch alone, since none of them alters this
// rectangle's own size inputs.
void RectTransform::OnEnable() { LayoutRebuilder::MarkLayoutForRebuild(*this); }
void RectTransform::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(*this); }
void RectTransform::OnTransformChildrenChanged() { LayoutRebuilder::MarkLayoutForRebuild(*this); }
void RectTransform::OnTransformParentChanged() { LayoutRebuilder::MarkLayoutForRebuild(*this); }

void RectTransform::layoutInputChanged() {
    ++g_sizeEpoch;
    LayoutRebuilder::MarkLayoutForRebuild(*this);
}

RectTransform* RectTransform::parentRect() const {
    if (!hasGameObject()) return nullptr;
    // Looks at the direct parent alone: a plain object in between cuts the anchors off from
    // rectangles further up.
    GameObject* p = gameObject().parent();
    return p ? p->cachedComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::rootCanvas() const {
    Canvas* top = nullptr;
    if (!hasGameObject()) return nullptr;
    int guard = 0;
    // Keeps climbing after a hit, so the last canvas found, the topmost, wins over nested ones.
    for (GameObject* g = &gameObject(); g && guard < kMaxChain; g = g->parent(), ++guard)
        if (auto* c = g->cachedComponent<Canvas>()) top = c;
    return top;
}

// Recurses up the parents and caches nothing, so a parent's resize shows at once. With anchors 0
// to 1, a parent 800 wide and a size delta of -20, the width is 780; without a parent rectangle
// the size delta is the size.
Vec2 RectTransform::size() const {
    if (!hasGameObject()) return m_sizeDelta;
    if (const Canvas* c = drivingCanvas(gameObject())) return c->rootPlacement().size;
    RectTransform* p = parentRect();
    Vec2 parentSize = p ? p->size() : Vec2{};
    return {m_sizeDelta.x + (m_anchorMax.x - m_anchorMin.x) * parentSize.x,
            m_sizeDelta.y + (m_anchorMax.y - m_anchorMin.y) * parentSize.y};
}

Rect RectTransform::rect() const {
    Vec2 s = size();
    // A driven canvas has its Transform put at the placement's centre, so its own pivot must not
    // shift the rectangle.
    Vec2 pv = hasGameObject() && drivingCanvas(gameObject()) ? Vec2{0.5f, 0.5f} : m_pivot;
    return {-pv.x * s.x, -pv.y * s.y, s.x, s.y};
}

// The pivot picks the point between the two anchors, measured from the parent's pivot. For a
// parent 200 wide with a centred pivot, anchors 0 to 1 and own pivot 0.25 give -100 + 200 * 0.25 =
// -50.
Vec2 RectTransform::anchorReference() const {
    RectTransform* p = parentRect();
    if (!p) return {};
    Rect pr = p->rect();
    return {pr.x + pr.width * (m_anchorMin.x + (m_anchorMax.x - m_anchorMin.x) * m_pivot.x),
            pr.y + pr.height * (m_anchorMin.y + (m_anchorMax.y - m_anchorMin.y) * m_pivot.y)};
}

void RectTransform::syncSelf() const {
    Transform& tr = transform();
    if (const Canvas* c = drivingCanvas(gameObject())) {
        Canvas::Placement place = c->rootPlacement();
        m_sizeDelta = place.size;
        if (!nearlyEqual(tr.position(), place.center)) tr.setPosition(place.center);
        if (!nearlyEqual(tr.eulerAngles(), Vec3{})) tr.setEulerAngles(Vec3{});
        Vec3 parentScale = Vec3::one();
        if (Transform* pt = tr.parent()) parentScale = pt->lossyScale();
        // Cancels the parent's scale so the world scale matches the placement: 2 under a parent of
        // 4 gives 0.5. A parent scale of zero would divide by zero, so the wanted value is used
        // unchanged.
        auto div = [](float want, float have) { return have != 0 ? want / have : want; };
        Vec3 local{div(place.scale, parentScale.x), div(place.scale, parentScale.y), div(place.scale, parentScale.z)};
        if (!nearlyEqual(tr.localScale(), local)) tr.setLocalScale(local);
        m_anchored = {};
        // Recorded so that, once the canvas stops driving this object, the placement isn't
        // mistaken for an outside move.
        m_lastLocal = tr.localPosition();
        m_initialized = true;
        m_anchoredSet = false;
        return;
    }
    Vec2 ref = anchorReference();
    Vec3 lp = tr.localPosition();
    if (!m_initialized) {
        // On the first sync the Transform supplies the anchored position, unless
        // setAnchoredPosition() has already stored one.
        if (!m_anchoredSet) m_anchored = {lp.x - ref.x, lp.y - ref.y};
        m_initialized = true;
    } else if (lp != m_lastLocal) {
        // Someone moved the Transform itself: that is the new anchored position.
        m_anchored = {lp.x - ref.x, lp.y - ref.y};
    }
    m_anchoredSet = false;
    // If the Transform was left alone, a new reference point moves it here while the anchored
    // position stays. Depth is kept from the Transform.
    Vec3 want{m_anchored.x + ref.x, m_anchored.y + ref.y, lp.z};
    if (want != lp) tr.setLocalPosition(want);
    m_lastLocal = want;
}

void RectTransform::sync() const {
    if (!hasGameObject()) return;
    const RectTransform* chain[kMaxChain];
    int n = 0;
    // Objects without a rectangle are skipped but don't end the walk, and the limit counts
    // rectangles, not objects.
    for (const GameObject* g = &gameObject(); g && n < kMaxChain; g = g->parent())
        if (auto* r = g->cachedComponent<RectTransform>()) chain[n++] = r;
    for (int i = n - 1; i >= 0; --i) chain[i]->syncSelf();
}

void RectTransform::setAnchorMin(Vec2 v) {
    // Settles any outside move against the old anchors first; after the change it would be
    // measured from the wrong reference. The second sync then moves the Transform. With a parent
    // 200 wide, centred pivots and anchors, and anchored x 10, setting the minimum x to 0 shifts
    // the reference from 0 to -50 and local x from 10 to -40.
    sync();
    if (v == m_anchorMin) return;
    m_anchorMin = v;
    sync();
    layoutInputChanged();
}

void RectTransform::setAnchorMax(Vec2 v) {
    sync();
    if (v == m_anchorMax) return;
    m_anchorMax = v;
    sync();
    layoutInputChanged();
}

void RectTransform::setPivot(Vec2 v) {
    sync();
    if (v == m_pivot) return;
    m_pivot = v;
    sync();
    layoutInputChanged();
}

Vec2 RectTransform::sizeDelta() const {
    // Driving overwrites the stored size delta, so it has to be refreshed before it is read.
    if (hasGameObject() && drivingCanvas(gameObject())) sync();
    return m_sizeDelta;
}

void RectTransform::setSizeDelta(Vec2 v) {
    sync();
    if (v == m_sizeDelta) return;
    m_sizeDelta = v;
    // On a driven canvas this sync puts the placement's size back, so a size set by hand doesn't
    // last.
    sync();
    layoutInputChanged();
}

Vec2 RectTransform::anchoredPosition() const {
    sync();
    return m_anchored;
}

void RectTransform::setAnchoredPosition(Vec2 v) {
    if (!hasGameObject() || !m_initialized) {
        // Before the first sync (a template, a fresh object): this wins over the Transform.
        m_anchored = v;
        m_anchoredSet = true;
        return;
    }
    sync();
    m_anchored = v;
    m_anchoredSet = false;
    Vec2 ref = anchorReference();
    Vec3 lp = transform().localPosition();
    Vec3 want{v.x + ref.x, v.y + ref.y, lp.z};
    if (want != lp) transform().setLocalPosition(want);
    // Without this the next sync would take our own write for an outside move.
    m_lastLocal = want;
}

Vec2 RectTransform::offsetMin() const {
    // Must come before the size delta is read, because its sync may replace that value on a driven
    // canvas.
    Vec2 a = anchoredPosition();
    return {a.x - m_sizeDelta.x * m_pivot.x, a.y - m_sizeDelta.y * m_pivot.y};
}

Vec2 RectTransform::offsetMax() const {
    Vec2 a = anchoredPosition();
    return {a.x + m_sizeDelta.x * (1 - m_pivot.x), a.y + m_sizeDelta.y * (1 - m_pivot.y)};
}

void RectTransform::setOffsetMin(Vec2 v) {
    // The upper-right corner stays put. At anchored x 10, size delta 100 and pivot 0.5 the offsets
    // are -40 and 60; setting the minimum to -20 gives size delta 80 and anchored x 20, so the
    // maximum is still 60.
    Vec2 offset = v - offsetMin();
    Vec2 sd = m_sizeDelta;
    Vec2 a = m_initialized ? anchoredPosition() : m_anchored;
    setSizeDelta({sd.x - offset.x, sd.y - offset.y});
    setAnchoredPosition({a.x + offset.x * (1 - m_pivot.x), a.y + offset.y * (1 - m_pivot.y)});
}

void RectTransform::setOffsetMax(Vec2 v) {
    Vec2 offset = v - offsetMax();
    Vec2 sd = m_sizeDelta;
    Vec2 a = m_initialized ? anchoredPosition() : m_anchored;
    setSizeDelta({sd.x + offset.x, sd.y + offset.y});
    setAnchoredPosition({a.x + offset.x * m_pivot.x, a.y + offset.y * m_pivot.y});
}

void RectTransform::setSizeWithCurrentAnchors(Axis axis, float newSize) {
    RectTransform* p = parentRect();
    Vec2 parentSize = p ? p->size() : Vec2{};
    Vec2 sd = sizeDelta();
    int i = static_cast<int>(axis);
    float span =
        i == 0 ? (m_anchorMax.x - m_anchorMin.x) * parentSize.x : (m_anchorMax.y - m_anchorMin.y) * parentSize.y;
    // Removes the part the anchors already supply: anchors 0.25 to 0.75 of a 400-wide parent span
    // 200, so a size of 150 needs a delta of -50.
    if (i == 0)
        sd.x = newSize - span;
    else
        sd.y = newSize - span;
    setSizeDelta(sd);
}

void RectTransform::setInsetAndSizeFromParentEdge(Edge edge, float inset, float newSize) {
    const bool vertical = edge == Edge::Top || edge == Edge::Bottom;
    const bool fromEnd = edge == Edge::Top || edge == Edge::Right;
    const float anchor = fromEnd ? 1.0f : 0.0f;
    sync();
    const Vec2 oldMin = m_anchorMin, oldMax = m_anchorMax, oldSize = m_sizeDelta;
    if (vertical) {
        m_anchorMin.y = m_anchorMax.y = anchor;
        m_sizeDelta.y = newSize;
    } else {
        m_anchorMin.x = m_anchorMax.x = anchor;
        m_sizeDelta.x = newSize;
    }
    // Both fields were written directly, bypassing their setters, so the change is announced here,
    // once and only if something differed.
    if (oldMin != m_anchorMin || oldMax != m_anchorMax || oldSize != m_sizeDelta) layoutInputChanged();
    Vec2 a = m_anchored;
    float pv = vertical ? m_pivot.y : m_pivot.x;
    // Top and right insets run in the negative direction from the anchor: inset 10, size 30, pivot
    // 0.5 gives -10 - 15 = -25 there, and 25 from the left or bottom.
    float pos = fromEnd ? -inset - newSize * (1 - pv) : inset + newSize * pv;
    (vertical ? a.y : a.x) = pos;
    setAnchoredPosition(a);
}

std::array<Vec3, 4> RectTransform::worldCorners() const {
    if (!hasGameObject()) return {};
    sync();
    Rect r = rect();
    const Transform& tr = transform();
    return {tr.transformPoint({r.x, r.y, 0}), tr.transformPoint({r.x, r.y + r.height, 0}),
            tr.transformPoint({r.x + r.width, r.y + r.height, 0}), tr.transformPoint({r.x + r.width, r.y, 0})};
}

std::array<Vec2, 4> RectTransform::screenCorners() const {
    auto w = worldCorners();
    // With no canvas above, world x and y are taken as screen pixels; screenPointToLocal() makes
    // the same assumption in reverse.
    const Canvas* root = rootCanvas();
    std::array<Vec2, 4> out;
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)] =
            root ? root->worldToScreen(w[static_cast<std::size_t>(i)])
                 : Vec2{w[static_cast<std::size_t>(i)].x, w[static_cast<std::size_t>(i)].y};
    return out;
}

Rect RectTransform::screenRect() const {
    auto c = screenCorners();
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    // Rotation or negative scale can put any corner at an extreme, so all four are compared.
    for (auto& p : c) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Vec2 RectTransform::screenPointToLocal(Vec2 screen) const {
    if (!hasGameObject()) return screen;
    sync();
    const Canvas* root = rootCanvas();
    Vec3 world = root ? root->screenToWorld(screen) : Vec3{screen.x, screen.y, 0};
    Vec3 local = transform().inverseTransformPoint(world);
    return {local.x, local.y};
}

bool RectTransform::containsScreenPoint(Vec2 screen) const {
    // A rectangle scaled to nothing on an axis covers no point: the inverse
    // mapping below would put every point at its origin instead.
    if (hasGameObject())
        for (const GameObject* o = &gameObject(); o; o = o->parent()) {
            const Vec3 s = o->transform().localScale();
            if (s.x == 0 || s.y == 0) return false;
        }
    Vec2 local = screenPointToLocal(screen);
    Rect r = rect();
    // Tested in local space, so rotation is respected. The right and top edges are excluded, so a
    // point on the border shared by two adjoining rectangles hits one of them; an empty rectangle
    // contains nothing.
    return local.x >= r.x && local.y >= r.y && local.x < r.x + r.width && local.y < r.y + r.height;
}

}  // namespace engine::ugui
