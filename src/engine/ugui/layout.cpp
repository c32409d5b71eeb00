// SPDX-License-Identifier: MIT
#include "engine/ugui/layout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/engine.h"

namespace engine::ugui {

namespace {

// Lays out trees of rectangles by running two passes per axis over the objects under a root,
// horizontal before vertical. calcTree goes children first and lets each enabled group store its
// own sizes in m_total. setTree goes parents first and turns those sizes into child rectangles.
// LateUpdate decides once a frame whether a controller must act, and the one leading the topmost
// layout object calls ForceRebuildLayoutImmediate. After a rebuild, noteLaidOut records in each
// controller what the layout was based on, which the next frame compares against. kMaxDepth bounds
// both the recursion down the tree and the walks up the parents.
constexpr int kMaxDepth = 256;
// Layouts running now: the sizes they set mark nothing (they are the layout).
int g_layingOut = 0;

float axisOf(Vec2 v, Axis a) { return a == Axis::Horizontal ? v.x : v.y; }
void setAxis(Vec2& v, Axis a, float value) { (a == Axis::Horizontal ? v.x : v.y) = value; }
int idx(Axis a) { return static_cast<int>(a); }
float flag(bool b) { return b ? 1.0f : 0.0f; }

// Clamp as layout code expects it when the bounds cross: the lower bound wins below, the upper above.
float clampCrossed(float v, float lo, float hi) {
    // The order of the tests decides the result when lo is above hi, a case where std::clamp is
    // undefined. With lo 80 and hi 60, a value of 50 or 70 gives 80, while 90 passes the first
    // test and gives 60.
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

// Calls f on each live component of `g` of type T; objects without one cost a cached lookup.
template <class T, class F>
void forEachOf(const GameObject& g, F&& f) {
    if (!g.cachedComponent<T>()) return;
    for (auto& c : g.components())
        if (!c->isDestroying())
            if (auto* t = dynamic_cast<T*>(c.get())) f(*t);
}

// Only an enabled controller counts. The first one usually answers the question; the full scan
// runs only when that one is disabled, as another on the same object may still be enabled.
bool isLayoutController(const GameObject& g) {
    const LayoutController* first = g.cachedComponent<LayoutController>();
    if (!first) return false;
    if (first->enabled()) return true;
    bool any = false;
    forEachOf<LayoutController>(g, [&](const LayoutController& c) { any = any || c.enabled(); });
    return any;
}

// The topmost object of the unbroken chain of layout controllers that holds `g`.
const GameObject* layoutRoot(const GameObject& g) {
    // Starts from `g` itself, so an object whose parent is no layout controller is its own root.
    // The walk ends at the first parent without an enabled controller or a rectangle: a plain
    // object between two groups therefore separates them into two trees, each with its own root.
    const GameObject* root = &g;
    int guard = 0;
    for (const GameObject* p = g.parent(); p && guard < kMaxDepth; p = p->parent(), ++guard) {
        if (!isLayoutController(*p) || !rectOf(*p)) break;
        root = p;
    }
    return root;
}

// Children come first because a group's calculateLayout reads its children's sizes, and a nested
// group reports those from the m_total it filled just before. The walk also passes through
// rectangles without any group, so groups further down are computed too. An inactive child, or one
// without a rectangle, cuts off its whole subtree.
void calcTree(RectTransform& r, Axis axis, int depth) {
    if (depth > kMaxDepth) return;
    for (auto& ch : r.gameObject().children())
        if (ch->activeSelf() && !ch->isDestroying())
            if (auto* cr = rectOf(*ch)) calcTree(*cr, axis, depth + 1);
    forEachOf<LayoutGroup>(r.gameObject(), [&](LayoutGroup& lg) {
        if (lg.enabled()) lg.calculateLayout(axis);
    });
}

// Parents come first: a group sets the size of a child before the recursion reaches that child,
// which then divides the size it was given.
void setTree(RectTransform& r, Axis axis, int depth, std::vector<LayoutController*>* visited) {
    if (depth > kMaxDepth) return;
    const GameObject& g = r.gameObject();
    // The fitter runs before the groups of the same object, since a group places its children
    // inside the rectangle the fitter has just sized. The other way round, the children would be
    // arranged for the old size.
    forEachOf<ContentSizeFitter>(g, [&](ContentSizeFitter& f) {
        if (f.enabled()) f.setLayout(axis);
    });
    forEachOf<LayoutGroup>(g, [&](LayoutGroup& lg) {
        if (lg.enabled()) lg.setLayout(axis);
    });
    // Disabled controllers are collected as well, so their dirty flags and recorded state are
    // refreshed along with the rest. Only one of the two set passes hands in a list, which keeps
    // each controller from being listed twice.
    if (visited) forEachOf<LayoutController>(g, [&](LayoutController& c) { visited->push_back(&c); });
    for (auto& ch : g.children())
        if (ch->activeSelf() && !ch->isDestroying())
            if (auto* cr = rectOf(*ch)) setTree(*cr, axis, depth + 1, visited);
}

}  // namespace

// ---- when to lay out ----

void LayoutRebuilder::MarkLayoutForRebuild(const RectTransform& rect) {
    // The counter covers every rebuild in progress, not just one of this rectangle's tree: a mark
    // made from inside any layout is dropped.
    if (g_layingOut > 0 || !rect.hasGameObject()) return;
    const GameObject& g = rect.gameObject();
    // Unlike layoutRoot, this starts from null when the object has no enabled controller, so a
    // rectangle outside any layout marks nothing. For a text inside a row inside a grid, `top`
    // moves from null to the row and then to the grid.
    const GameObject* top = isLayoutController(g) ? &g : nullptr;
    int guard = 0;
    for (const GameObject* p = g.parent(); p && guard < kMaxDepth; p = p->parent(), ++guard) {
        if (!isLayoutController(*p) || !rectOf(*p)) break;
        top = p;
    }
    // Every controller on the top object is marked, without asking which one leads. The leader
    // rebuilds in its late update, and noteLaidOut then clears the flags of the others.
    if (top) forEachOf<LayoutController>(*top, [](LayoutController& c) { c.setLayoutDirty(); });
}

void LayoutRebuilder::MarkLayoutForRebuild(const Component& onObject) {
    if (!onObject.hasGameObject()) return;
    if (const RectTransform* r = rectOf(onObject.gameObject())) MarkLayoutForRebuild(*r);
}

void LayoutElement::OnEnable() { LayoutRebuilder::MarkLayoutForRebuild(*this); }
void LayoutElement::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(*this); }

void LayoutController::OnEnable() { LayoutRebuilder::MarkLayoutForRebuild(*this); }
void LayoutController::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(*this); }

// Takes the snapshot that LateUpdate compares with. It has to run after the sizes are final,
// because a size or epoch recorded earlier would make the layout's own result look like a new
// change.
void LayoutController::noteLaidOut() {
    m_layoutDirty = false;
    m_seenSizeEpoch = RectTransform::sizeEpoch();
    m_seenScreen[0] = engine().screen().width;
    m_seenScreen[1] = engine().screen().height;
    m_seenSettings = settings();
    const RectTransform* r = rectOf(gameObject());
    m_laidOutSize = r ? r->size() : Vec2{};
}

void LayoutController::LateUpdate() {
    const auto& screen = engine().screen();
    const std::uint64_t epoch = RectTransform::sizeEpoch();
    const Settings now = settings();
    // Comparing bytes rather than floats means that a NaN setting equals itself and does not cause
    // a layout in every frame. The unused tail of the array is zero on both sides, as the
    // settings() initialisers leave it value-initialised.
    const bool settingsChanged = std::memcmp(now.data(), m_seenSettings.data(), sizeof now) != 0;
    const bool sizesMayHaveMoved =
        epoch != m_seenSizeEpoch || screen.width != m_seenScreen[0] || screen.height != m_seenScreen[1];
    // The cheap exit for a quiet frame: no mark, the same settings, and neither the epoch nor the
    // screen has moved.
    if (!m_layoutDirty && !settingsChanged && !sizesMayHaveMoved) return;
    RectTransform* r = rectOf(gameObject());
    if (!r) return;
    // Here only the epoch or the screen has changed, and that may concern some unrelated
    // rectangle. The new values are recorded before the size test, so one foreign change costs a
    // single size comparison and not one in each later frame.
    if (!m_layoutDirty && !settingsChanged) {
        m_seenSizeEpoch = epoch;
        m_seenScreen[0] = screen.width;
        m_seenScreen[1] = screen.height;
        if (r->size() == m_laidOutSize) return;
    }
    // Only the topmost layout component of a tree runs the rebuild.
    if (layoutRoot(gameObject()) != &gameObject() || !leadsItsObject()) {
        noteLaidOut();
        // The one that lays this one out has to see the new settings.
        if (settingsChanged) LayoutRebuilder::MarkLayoutForRebuild(*r);
        return;
    }
    LayoutRebuilder::ForceRebuildLayoutImmediate(*r);
}

// ---- layout inputs ----

bool LayoutUtility::ignoresLayout(const RectTransform& rect) {
    // One enabled LayoutElement with ignoreLayout is enough, even if another on the same object
    // does not set it.
    bool ignores = false;
    forEachOf<LayoutElement>(rect.gameObject(),
                             [&](const LayoutElement& le) { ignores = ignores || (le.enabled() && le.ignoreLayout); });
    return ignores;
}

// Gathers the largest value that the enabled ILayoutElement components report, then lets the
// explicit element override it. A group on the object is such a component, so its m_total must
// have been computed for this axis before the call.
LayoutSizes LayoutUtility::sizes(const RectTransform& rect, Axis axis) {
    LayoutSizes out;
    const bool h = axis == Axis::Horizontal;
    const LayoutElement* explicitElement = nullptr;
    for (auto& comp : rect.gameObject().components()) {
        Component* c = comp.get();
        if (c->isDestroying() || !c->enabled()) continue;
        if (auto* le = dynamic_cast<LayoutElement*>(c)) {
            // The first enabled LayoutElement is the one that counts; later ones are skipped, not
            // merged.
            if (!explicitElement) explicitElement = le;
            continue;
        }
        if (auto* e = dynamic_cast<ILayoutElement*>(c)) {
            out.min = std::max(out.min, h ? e->minWidth() : e->minHeight());
            out.preferred = std::max(out.preferred, h ? e->preferredWidth() : e->preferredHeight());
            // `out.flexible` starts at 0, so the -1 that a grid or a default ILayoutElement
            // returns ends up as 0 and never reduces a parent's flexible total.
            out.flexible = std::max(out.flexible, h ? e->flexibleWidth() : e->flexibleHeight());
        }
    }
    if (const LayoutElement* le = explicitElement) {
        float m = h ? le->minWidth : le->minHeight;
        float p = h ? le->preferredWidth : le->preferredHeight;
        float f = h ? le->flexibleWidth : le->flexibleHeight;
        // A negative field means unset and keeps the gathered value, while 0 is a real setting. An
        // element with preferredWidth 0 thus overrides a text that asks for 120.
        if (m >= 0) out.min = m;
        if (p >= 0) out.preferred = p;
        if (f >= 0) out.flexible = f;
    }
    // An explicit minimum can exceed the gathered preferred size: min 50 with preferred 30 gives
    // preferred 50. The interpolation in setChildrenAlongAxis depends on this order.
    out.preferred = std::max(out.preferred, out.min);
    return out;
}

// ---- layout group ----

RectTransform* LayoutGroup::rect() const { return rectOf(gameObject()); }

bool LayoutGroup::leadsItsObject() const {
    // The first layout group of the object, as its late update alone rebuilds.
    const LayoutGroup* first = nullptr;
    forEachOf<LayoutGroup>(gameObject(), [&](const LayoutGroup& lg) {
        if (!first) first = &lg;
    });
    return first == this;
}

// Children come out in hierarchy order, which is the order of placement. Both the calculating and
// the placing pass use this list, so they agree on which children count.
std::vector<RectTransform*> LayoutGroup::layoutChildren() const {
    std::vector<RectTransform*> out;
    for (auto& ch : gameObject().children()) {
        if (!ch->activeSelf() || ch->isDestroying()) continue;
        RectTransform* r = rectOf(*ch);
        if (r && !LayoutUtility::ignoresLayout(*r)) out.push_back(r);
    }
    return out;
}

float LayoutGroup::alignmentOnAxis(Axis axis) const {
    // Reads the anchor as a cell of a 3 by 3 table, row by row: the column gives the horizontal
    // factor and the row the vertical one, each 0, 0.5 or 1. Value 5 is column 2 and row 1, so 1
    // horizontally and 0.5 vertically.
    int a = static_cast<int>(childAlignment);
    return axis == Axis::Horizontal ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// Shares out the space left over by the alignment factor. With a width of 200, padding of 10 on
// both sides and content of 100, the surplus is 80; centred content starts at 10 + 40 = 50.
// Content that is too large gives a negative surplus, so centred content overflows evenly on both
// sides.
float LayoutGroup::startOffset(Axis axis, float requiredWithoutPadding) const {
    const bool h = axis == Axis::Horizontal;
    float required = requiredWithoutPadding + static_cast<float>(h ? padding.horizontal() : padding.vertical());
    RectTransform* r = rect();
    float available = r ? axisOf(r->size(), axis) : 0;
    float surplus = available - required;
    return static_cast<float>(h ? padding.left : padding.top) + surplus * alignmentOnAxis(axis);
}

void LayoutGroup::setChildAlongAxis(RectTransform& child, Axis axis, float pos) {
    // Keeps the child's present size on this axis and only moves it, for children whose size the
    // group does not control.
    setChildAlongAxis(child, axis, pos, axisOf(child.sizeDelta(), axis));
}

// `pos` is the distance from the parent's left or top edge to the child's near edge. Both anchors
// go to the upper left corner, which makes sizeDelta the child's real size and anchoredPosition
// the offset of its pivot from that corner.
void LayoutGroup::setChildAlongAxis(RectTransform& child, Axis axis, float pos, float size) {
    child.setAnchorMin({0, 1});
    child.setAnchorMax({0, 1});
    Vec2 sd = child.sizeDelta();
    setAxis(sd, axis, size);
    child.setSizeDelta(sd);
    Vec2 ap = child.anchoredPosition();
    float pv = axisOf(child.pivot(), axis);
    // Y grows upwards while `pos` counts downwards, hence the negated vertical case. With pos 20,
    // size 50 and pivot 0.5, x becomes 20 + 25 = 45 and y becomes -20 - 25 = -45.
    setAxis(ap, axis, axis == Axis::Horizontal ? pos + size * pv : -pos - size * (1 - pv));
    child.setAnchoredPosition(ap);
}

// ---- horizontal / vertical ----

LayoutController::Settings HorizontalOrVerticalLayoutGroup::settings() const {
    // A field that the layout reads has to be listed here, or changing it at run time goes
    // unnoticed by LateUpdate. The array holds at most 16 values.
    return {static_cast<float>(padding.left),
            static_cast<float>(padding.right),
            static_cast<float>(padding.top),
            static_cast<float>(padding.bottom),
            static_cast<float>(childAlignment),
            spacing,
            flag(childForceExpandWidth),
            flag(childForceExpandHeight),
            flag(childControlWidth),
            flag(childControlHeight),
            flag(reverseArrangement)};
}

void HorizontalOrVerticalLayoutGroup::childSizes(RectTransform& child, Axis axis, bool controlSize, bool forceExpand,
                                                 float& min, float& preferred, float& flexible) const {
    // A child that the group does not size counts with its present size as both minimum and
    // preferred, whatever its layout elements say.
    if (!controlSize) {
        min = axisOf(child.sizeDelta(), axis);
        preferred = min;
        flexible = 0;
    } else {
        LayoutSizes s = LayoutUtility::sizes(child, axis);
        min = s.min;
        preferred = s.preferred;
        flexible = s.flexible;
    }
    // Forced expansion gives each child a weight of at least 1, so children without a flexible
    // size share the surplus equally. A larger weight of its own is kept.
    if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::calcAlongAxis(Axis axis, bool isVertical) {
    const bool h = axis == Axis::Horizontal;
    float combinedPadding = static_cast<float>(h ? padding.horizontal() : padding.vertical());
    bool controlSize = h ? childControlWidth : childControlHeight;
    bool forceExpand = h ? childForceExpandWidth : childForceExpandHeight;
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    // True when the axis runs across the group's direction: the vertical axis of a row or the
    // horizontal axis of a column. Across, the largest child decides the size; along, the children
    // add up.
    bool alongOtherAxis = isVertical ^ (axis == Axis::Vertical);
    auto children = layoutChildren();
    for (RectTransform* child : children) {
        float min, preferred, flexible;
        childSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
        if (alongOtherAxis) {
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing;
            totalPreferred += preferred + spacing;
            totalFlexible += flexible;
        }
    }
    if (!alongOtherAxis && !children.empty()) {
        // The loop added a gap after each child, the last one included. With padding 20 in total,
        // spacing 5 and children of 30 and 40, the sum is 20 + 35 + 45 = 100, and 95 once the
        // extra gap is gone. Without children no gap was added, so none is removed.
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    m_total[idx(axis)] = LayoutSizes{totalMin, totalPreferred, totalFlexible};
}

void HorizontalOrVerticalLayoutGroup::setChildrenAlongAxis(Axis axis, bool isVertical) {
    RectTransform* r = rect();
    if (!r) return;
    const bool h = axis == Axis::Horizontal;
    float size = axisOf(r->size(), axis);
    bool controlSize = h ? childControlWidth : childControlHeight;
    bool forceExpand = h ? childForceExpandWidth : childForceExpandHeight;
    float alignment = alignmentOnAxis(axis);
    bool alongOtherAxis = isVertical ^ (axis == Axis::Vertical);
    float combinedPadding = static_cast<float>(h ? padding.horizontal() : padding.vertical());
    float innerSize = size - combinedPadding;
    auto children = layoutChildren();
    // Reverses only the order of placement; the totals from calcAlongAxis do not depend on the
    // order.
    if (reverseArrangement) std::reverse(children.begin(), children.end());

    if (alongOtherAxis) {
        for (RectTransform* child : children) {
            float min, preferred, flexible;
            childSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
            // Across the direction each child gets its own cell, limited by its preferred size
            // unless it is flexible. With an inner size of 100, min 20 and preferred 60, the cell
            // is 60, or 100 when flexible. A minimum above the inner size wins and the child
            // sticks out.
            float required = clampCrossed(innerSize, min, flexible > 0 ? size : preferred);
            float start = startOffset(axis, required);
            if (controlSize) {
                setChildAlongAxis(*child, axis, start, required);
            } else {
                // The child keeps its size and is aligned inside its cell: a child of 40 in a cell
                // of 100 with factor 0.5 moves by 30.
                float offsetInCell = (required - axisOf(child->sizeDelta(), axis)) * alignment;
                setChildAlongAxis(*child, axis, start + offsetInCell);
            }
        }
        return;
    }

    // Relies on the totals that calculateLayout stored for this same axis. They include the
    // padding, so they are compared with the full `size` and not with `innerSize`.
    const LayoutSizes& total = m_total[idx(axis)];
    float pos = static_cast<float>(h ? padding.left : padding.top);
    float itemFlexibleMultiplier = 0;
    // Surplus goes to one of two uses. Without flexible children the whole block is shifted by the
    // alignment; otherwise it is divided by weight and the block starts at the padding. A size of
    // 300 with preferred 200 and total weight 2 adds 50 per unit of weight.
    float surplus = size - total.preferred;
    if (surplus > 0) {
        if (total.flexible == 0)
            pos = startOffset(axis, total.preferred - combinedPadding);
        else if (total.flexible > 0)
            itemFlexibleMultiplier = surplus / total.flexible;
    }
    float minMaxLerp = 0;
    if (total.min != total.preferred)
        minMaxLerp = std::clamp((size - total.min) / (total.preferred - total.min), 0.0f, 1.0f);
    for (RectTransform* child : children) {
        float min, preferred, flexible;
        childSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
        // Below the preferred total, all children shrink towards their minimum by the same
        // fraction. With total min 100, preferred 200 and size 150 the fraction is 0.5, so a child
        // with min 40 and preferred 80 gets 60. Once there is surplus, the fraction has reached 1
        // and the flexible part is added on top.
        float childSize = min + (preferred - min) * minMaxLerp + flexible * itemFlexibleMultiplier;
        if (controlSize) {
            setChildAlongAxis(*child, axis, pos, childSize);
        } else {
            float offsetInCell = (childSize - axisOf(child->sizeDelta(), axis)) * alignment;
            setChildAlongAxis(*child, axis, pos + offsetInCell);
        }
        pos += childSize + spacing;
    }
}

// ---- grid ----

LayoutController::Settings GridLayoutGroup::settings() const {
    return {static_cast<float>(padding.left),
            static_cast<float>(padding.right),
            static_cast<float>(padding.top),
            static_cast<float>(padding.bottom),
            static_cast<float>(childAlignment),
            cellSize.x,
            cellSize.y,
            spacing.x,
            spacing.y,
            static_cast<float>(startCorner),
            static_cast<float>(startAxis),
            static_cast<float>(constraint),
            static_cast<float>(constraintCount)};
}

void GridLayoutGroup::calculateLayout(Axis axis) {
    int count = static_cast<int>(layoutChildren().size());
    // A count of 0 or less is treated as 1, as it is used as a divisor below.
    int cc = std::max(1, constraintCount);
    if (axis == Axis::Horizontal) {
        int minColumns, preferredColumns;
        if (constraint == GridConstraint::FixedColumnCount) {
            minColumns = preferredColumns = cc;
        } else if (constraint == GridConstraint::FixedRowCount) {
            // Rounds up to whole columns: 7 children in 3 rows need 3. The small amount subtracted
            // keeps a quotient that lands just above a whole number from adding an empty column.
            minColumns = preferredColumns =
                static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(cc) - 0.001f));
        } else {
            // With no fixed count, one column is the least that works, and the preferred shape is
            // close to square: 10 children give a root of about 3.16 and so 4 columns.
            minColumns = 1;
            preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        }
        float pad = static_cast<float>(padding.horizontal());
        // Each column brings a gap and the last gap is taken off again: 3 columns of 100 with
        // spacing 10 make 330 - 10 = 320. The flexible value of -1 asks for no share of a surplus.
        m_total[0] = LayoutSizes{pad + (cellSize.x + spacing.x) * static_cast<float>(minColumns) - spacing.x,
                                 pad + (cellSize.x + spacing.x) * static_cast<float>(preferredColumns) - spacing.x, -1};
        m_total[0].preferred = std::max(m_total[0].preferred, m_total[0].min);
        return;
    }
    int minRows;
    if (constraint == GridConstraint::FixedColumnCount) {
        minRows = static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(cc) - 0.001f));
    } else if (constraint == GridConstraint::FixedRowCount) {
        minRows = cc;
    } else {
        // The number of rows follows from the width, which the horizontal set pass has settled by
        // now. Running the vertical calculation earlier would count rows for the old width.
        RectTransform* r = rect();
        float width = r ? r->size().x : 0;
        float step = cellSize.x + spacing.x;
        // One spacing is added to the width because the last column needs no gap after it: 320
        // wide with cells of 100 and spacing 10 gives 330 / 110 = 3 columns. The 0.001 keeps an
        // exact fit from falling to 2 through rounding. A step of zero or less would never fill
        // the row, so the count is unlimited.
        int cellCountX =
            step <= 0
                ? INT_MAX
                : std::max(1, static_cast<int>(std::floor(
                                  (width - static_cast<float>(padding.horizontal()) + spacing.x + 0.001f) / step)));
        minRows = static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(cellCountX)));
    }
    float minSpace =
        static_cast<float>(padding.vertical()) + (cellSize.y + spacing.y) * static_cast<float>(minRows) - spacing.y;
    m_total[1] = LayoutSizes{minSpace, minSpace, -1};
}

void GridLayoutGroup::setLayout(Axis axis) {
    auto children = layoutChildren();
    if (axis == Axis::Horizontal) {
        // Sizes only; positions are set with the vertical pass, when both sizes are known.
        for (RectTransform* child : children) {
            child->setAnchorMin({0, 1});
            child->setAnchorMax({0, 1});
            child->setSizeDelta(cellSize);
        }
        return;
    }
    RectTransform* r = rect();
    if (!r) return;
    int count = static_cast<int>(children.size());
    Vec2 size = r->size();
    int cc = std::max(1, constraintCount);
    int cellCountX = 1, cellCountY = 1;
    if (constraint == GridConstraint::FixedColumnCount) {
        cellCountX = cc;
        // Integer division rounded up: 7 children in 3 columns take 2 full rows and 1 more.
        if (count > cellCountX) cellCountY = count / cellCountX + (count % cellCountX > 0 ? 1 : 0);
    } else if (constraint == GridConstraint::FixedRowCount) {
        cellCountY = cc;
        if (count > cellCountY) cellCountX = count / cellCountY + (count % cellCountY > 0 ? 1 : 0);
    } else {
        float stepX = cellSize.x + spacing.x, stepY = cellSize.y + spacing.y;
        // Columns and rows that fit are worked out as in calculateLayout, but from the final
        // rectangle.
        cellCountX =
            stepX <= 0
                ? INT_MAX
                : std::max(1, static_cast<int>(std::floor(
                                  (size.x - static_cast<float>(padding.horizontal()) + spacing.x + 0.001f) / stepX)));
        cellCountY =
            stepY <= 0
                ? INT_MAX
                : std::max(1, static_cast<int>(std::floor(
                                  (size.y - static_cast<float>(padding.vertical()) + spacing.y + 0.001f) / stepY)));
    }
    // The corner's value splits into two bits: odd values start at the right, values from 2 on
    // start at the bottom.
    int cornerX = static_cast<int>(startCorner) % 2;
    int cornerY = static_cast<int>(startCorner) / 2;
    int cellsPerMainAxis, actualX, actualY;
    // With no children the upper bound is 0 and lies below the lower one, which std::clamp does
    // not allow. This version then yields 0, and the placing loop has nothing to do.
    auto clampInt = [](int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); };
    if (startAxis == GridAxis::Horizontal) {
        cellsPerMainAxis = cellCountX;
        // Counts only the cells in use, so that alignment works on the visible block. If 5 columns
        // fit but there are 3 children, the block is 3 columns by 1 row.
        actualX = clampInt(cellCountX, 1, count);
        actualY = clampInt(cellCountY, 1, static_cast<int>(std::ceil(static_cast<double>(count) / cellsPerMainAxis)));
    } else {
        cellsPerMainAxis = cellCountY;
        actualY = clampInt(cellCountY, 1, count);
        actualX = clampInt(cellCountX, 1, static_cast<int>(std::ceil(static_cast<double>(count) / cellsPerMainAxis)));
    }
    Vec2 required{static_cast<float>(actualX) * cellSize.x + static_cast<float>(actualX - 1) * spacing.x,
                  static_cast<float>(actualY) * cellSize.y + static_cast<float>(actualY - 1) * spacing.y};
    Vec2 start{startOffset(Axis::Horizontal, required.x), startOffset(Axis::Vertical, required.y)};
    for (int i = 0; i < count; ++i) {
        int px, py;
        if (startAxis == GridAxis::Horizontal) {
            // Cells fill along the start axis first: with 3 per row, child 5 lands in column 2 of
            // row 1. Starting from the right then mirrors the column within the used block, so
            // column 0 of 3 becomes column 2.
            px = i % cellsPerMainAxis;
            py = i / cellsPerMainAxis;
        } else {
            px = i / cellsPerMainAxis;
            py = i % cellsPerMainAxis;
        }
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        RectTransform& child = *children[static_cast<std::size_t>(i)];
        setChildAlongAxis(child, Axis::Horizontal, start.x + (cellSize.x + spacing.x) * static_cast<float>(px),
                          cellSize.x);
        setChildAlongAxis(child, Axis::Vertical, start.y + (cellSize.y + spacing.y) * static_cast<float>(py),
                          cellSize.y);
    }
}

// ---- content size fitter ----

LayoutController::Settings ContentSizeFitter::settings() const {
    // Each mode is stored as its number, so switching either one is noticed in the next late
    // update.
    return {static_cast<float>(horizontalFit), static_cast<float>(verticalFit)};
}

bool ContentSizeFitter::leadsItsObject() const {
    // A layout group on the same object runs the rebuild itself.
    bool group = false;
    // Only an enabled group takes the lead; with none, the fitter has to start the rebuild. The
    // group's rebuild still runs the fitter, through setTree.
    forEachOf<LayoutGroup>(gameObject(), [&](const LayoutGroup& lg) { group = group || lg.enabled(); });
    return !group;
}

void ContentSizeFitter::setLayout(Axis axis) {
    FitMode fit = axis == Axis::Horizontal ? horizontalFit : verticalFit;
    if (fit == FitMode::Unconstrained) return;
    RectTransform* r = rectOf(gameObject());
    if (!r) return;
    // A group on the same object contributes its m_total here, which is how a fitter wraps a row,
    // column or grid around its children. That needs calcTree to have run for this axis first.
    LayoutSizes s = LayoutUtility::sizes(*r, axis);
    r->setSizeWithCurrentAnchors(axis, fit == FitMode::MinSize ? s.min : s.preferred);
}

// ---- rebuilder ----

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) {
    if (!root.hasGameObject()) return;
    std::vector<LayoutController*> laidOut;
    {
        // A counter and not a flag, so that a rebuild started inside another does not switch
        // marking back on when it ends. The destructor restores it on every way out of the block.
        struct LayingOut {
            LayingOut() { ++g_layingOut; }
            ~LayingOut() { --g_layingOut; }
        } scope;
        calcTree(root, Axis::Horizontal, 0);
        setTree(root, Axis::Horizontal, 0, nullptr);
        calcTree(root, Axis::Vertical, 0);
        setTree(root, Axis::Vertical, 0, &laidOut);
    }
    // Every layout component of the tree is up to date now, whatever marked it.
    for (LayoutController* c : laidOut) c->noteLaidOut();
}

}  // namespace engine::ugui
