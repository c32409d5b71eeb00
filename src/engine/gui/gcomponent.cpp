// SPDX-License-Identifier: MIT
#include "engine/gui/gcomponent.h"

#include <algorithm>
#include <cmath>

#include "engine/gui/basic.h"
#include "engine/gui/desc.h"
#include "engine/gui/panel.h"
#include "engine/gui/stage.h"
#include "engine/gui/window.h"
#include "engine/log.h"

namespace engine::gui {

// Implements the tree's container node and its scrolling. A component owns its children by
// unique_ptr, and a child changes hands through detachChild, insertChild and the stage, so it has
// one owner at a time. The order of m_children, mapped by the render order, decides drawing, and
// hit testing runs through it backwards. With scroll overflow a ScrollPane holds the position and
// copies each change to m_scrollOffset; changes to children or size make it clamp that position
// again. Touches reach the pane through handleEvent.
GComponent::GComponent() : GObject(ObjectType::Component) {}
GComponent::GComponent(ObjectType type) : GObject(type) {}
GComponent::~GComponent() = default;

// ---- children ----

GObject* GComponent::addChild(GObject* child) { return addChildAt(child, numChildren()); }

GObject* GComponent::addChildAt(GObject* child, int index) {
    if (!child || child->isDisposed() || isDisposed()) {
        engine::Log::error("gui: addChild: the child or the component is disposed");
        return nullptr;
    }
    if (child == this || child->type() == ObjectType::Root) {
        engine::Log::error("gui: addChild: '" + child->name() + "' cannot be a child of '" + name() + "'");
        return nullptr;
    }
    // Without this check a component could come to own itself through a descendant, and walks up
    // the parent chain would not end.
    if (auto* com = child->as<GComponent>(); com && com->isAncestorOf(this)) {
        engine::Log::error("gui: addChild: '" + child->name() + "' is an ancestor of '" + name() + "'");
        return nullptr;
    }
    if (child->m_parent == this) {
        // A child already here is just reordered, so it keeps its group and gear controller, which
        // detachChild would clear. No slot is added, hence the cap: with 3 children addChild
        // passes 3, which becomes 2, the last place.
        setChildIndex(child, std::min(index, numChildren() - 1));
        return child;
    }
    std::unique_ptr<GObject> owned;
    if (child->m_parent) {
        owned = child->m_parent->detachChild(child);
    } else if (Stage* stage = Stage::current(); stage && stage->ownsLoose(child)) {
        owned = stage->release(child);
    }
    if (!owned) {
        engine::Log::error("gui: addChild: '" + child->name() + "' belongs to another object (a loader's content?)");
        return nullptr;
    }
    insertChild(std::move(owned), index);
    return child;
}

void GComponent::insertChild(std::unique_ptr<GObject> child, int index) {
    index = std::clamp(index, 0, numChildren());
    GObject* raw = child.get();
    m_children.insert(m_children.begin() + index, std::move(child));
    raw->m_parent = this;
    raw->reparentDisplayObject();
    // Measuring walks all children, so it is left out while a component under construction
    // receives them one by one.
    if (m_scrollPane && !m_underConstruction) updateContentSize();
    handleChildrenChanged();
}

// Appends without the measuring and the handleChildrenChanged call that insertChild makes. The
// child must not be null, as it is used unchecked.
GObject* GComponent::adoptChild(std::unique_ptr<GObject> child) {
    GObject* raw = child.get();
    m_children.push_back(std::move(child));
    raw->m_parent = this;
    raw->reparentDisplayObject();
    return raw;
}

// Passes ownership to the caller, so the child lives on only if the result is kept. Null means it
// is not a child of this component.
std::unique_ptr<GObject> GComponent::detachChild(GObject* child) {
    auto it = std::find_if(m_children.begin(), m_children.end(), [&](const auto& c) { return c.get() == child; });
    if (it == m_children.end()) return nullptr;
    std::unique_ptr<GObject> owned = std::move(*it);
    m_children.erase(it);
    child->m_parent = nullptr;
    // Groups and controllers are the old parent's.
    child->m_group = nullptr;
    child->m_gearController = nullptr;
    // Members of a detached group stay behind as children here, so their links to it are cut; they
    // would otherwise refer to an object outside this component.
    if (child->type() == ObjectType::Group)
        for (auto& c : m_children)
            if (c->m_group == child) c->m_group = nullptr;
    if (m_scrollPane) updateContentSize();
    handleChildrenChanged();
    return owned;
}

void GComponent::removeChild(GObject* child, bool dispose) {
    if (!child || child->m_parent != this) return;
    if (dispose) {
        child->dispose();
        return;
    }
    // The stage takes over the child so that it can be added somewhere again. Without a stage it
    // is destroyed on return, and the caller's pointer must not be used any more.
    std::unique_ptr<GObject> owned = detachChild(child);
    Stage* stage = Stage::current();
    if (!stage) return;  // nothing can own it: it goes
    GObject* raw = stage->adopt(std::move(owned));
    raw->reparentDisplayObject();
}

void GComponent::removeChildAt(int index, bool dispose) {
    if (GObject* c = getChildAt(index)) removeChild(c, dispose);
}

// Goes from the back, so no remaining child has to shift. The loop relies on each removal
// shrinking m_children; with dispose set, that has to happen within the child's dispose().
void GComponent::removeChildren(bool dispose) {
    while (!m_children.empty()) removeChild(m_children.back().get(), dispose);
}

GObject* GComponent::getChildAt(int index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return m_children[static_cast<std::size_t>(index)].get();
}

GObject* GComponent::getChild(std::string_view name) const {
    for (auto& c : m_children)
        if (c->name() == name) return c.get();
    return nullptr;
}

// Resolves one name per pass: "panel.ok" finds "panel" here and then "ok" inside it. The result is
// null when a name is missing or when a part before the last is not a component. A child whose own
// name contains a dot cannot be reached this way.
GObject* GComponent::getChildByPath(std::string_view path) const {
    const GComponent* com = this;
    GObject* obj = nullptr;
    while (true) {
        const std::size_t dot = path.find('.');
        obj = com->getChild(path.substr(0, dot));
        if (!obj || dot == std::string_view::npos) return obj;
        com = obj->as<GComponent>();
        if (!com) return nullptr;
        path.remove_prefix(dot + 1);
    }
}

int GComponent::getChildIndex(const GObject* child) const {
    for (std::size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].get() == child) return static_cast<int>(i);
    return -1;
}

// The index is the child's place after the move: in [a, b, c, d], moving a to 2 gives [b, c, a,
// d]. An index out of range is clamped, and an object that is not a child is ignored.
void GComponent::setChildIndex(GObject* child, int index) {
    const int old = getChildIndex(child);
    if (old < 0) return;
    index = std::clamp(index, 0, numChildren() - 1);
    if (index == old) return;
    auto owned = std::move(m_children[static_cast<std::size_t>(old)]);
    m_children.erase(m_children.begin() + old);
    m_children.insert(m_children.begin() + index, std::move(owned));
    handleChildrenChanged();
}

// The search starts at the parent, so an object does not count as its own ancestor; addChildAt
// therefore tests for that case separately.
bool GComponent::isAncestorOf(const GObject* obj) const {
    for (const GObject* p = obj ? obj->parent() : nullptr; p; p = p->parent())
        if (p == this) return true;
    return false;
}

// ---- controllers and transitions ----

Controller* GComponent::getController(std::string_view name) const {
    for (auto& c : m_controllers)
        if (c->name() == name) return c.get();
    return nullptr;
}

Controller* GComponent::getControllerAt(int index) const {
    if (index < 0 || index >= static_cast<int>(m_controllers.size())) return nullptr;
    return m_controllers[static_cast<std::size_t>(index)].get();
}

// Controllers are held by unique_ptr, so the returned pointer stays valid when the vector grows.
// Names are not checked for duplicates; getController returns the first match.
Controller* GComponent::addController(std::string name, std::vector<std::string> pages, int selected) {
    m_controllers.push_back(std::make_unique<Controller>(this, std::move(name), std::move(pages), selected));
    return m_controllers.back().get();
}

Transition* GComponent::getTransition(std::string_view name) const {
    for (auto& t : m_transitions)
        if (t->name() == name) return t.get();
    return nullptr;
}

Transition* GComponent::getTransitionAt(int index) const {
    if (index < 0 || index >= static_cast<int>(m_transitions.size())) return nullptr;
    return m_transitions[static_cast<std::size_t>(index)].get();
}

Transition* GComponent::addTransition(TransitionDef def) {
    m_transitions.push_back(std::make_unique<Transition>(this, std::move(def)));
    return m_transitions.back().get();
}

// ---- drawing order and hit testing ----

int GComponent::childIndexAtDrawPosition(int k) const {
    const int n = numChildren();
    switch (m_renderOrder) {
    case ChildrenRenderOrder::Ascent: return k;
    case ChildrenRenderOrder::Descent: return n - 1 - k;
    case ChildrenRenderOrder::Arch: {
        // Draws up to the apex from the front, then from the back, and the apex last, on top. With
        // 5 children and apex 2 the order is 0, 1, 4, 3, 2. An apex past the end gives plain
        // ascending order.
        const int apex = std::max(0, m_apexIndex);
        if (apex >= n || k < apex) return k;
        if (k < n - 1) return n - 1 - (k - apex);
        return apex;
    }
    }
    return k;
}

namespace {
// A plain child's own rectangle, for a point in its parent's content space: the
// common case (no scale, no rotation) without building a matrix.
bool leafContains(const GObject& c, Vec2 content, Vec2 scroll) {
    if (c.rotation() == 0 && c.scaleX() == 1 && c.scaleY() == 1) {
        float x = content.x - c.x(), y = content.y - c.y();
        // With the pivot as anchor, x and y name the pivot point, so its share of the size is
        // added back. A child 100 wide at x 50 with pivot 0.5 covers 0 to 100: point 10 gives -40,
        // then 10.
        if (c.pivotAsAnchor()) {
            x += c.pivot().x * c.width();
            y += c.pivot().y * c.height();
        }
        // The right and bottom edges are excluded, so two children that touch do not both claim
        // the shared edge.
        return x >= 0 && y >= 0 && x < c.width() && y < c.height();
    }
    return c.hitTestSelf(c.parentToLocal(content - scroll));
}
}  // namespace

// Tests children from the last drawn to the first, so the topmost one wins, and a component child
// returns its deepest hit. The component's own area comes last. Children that reach outside its
// rectangle can still be hit unless it clips them.
GObject* GComponent::hitTest(Vec2 parentPoint) {
    if (!touchable() || !internallyVisible()) return nullptr;
    const Vec2 local = parentToLocal(parentPoint);
    // Calls the base version on purpose: the override depends on opacity and the hit area, and
    // would reject points that lie on a visible child.
    if (clipsChildren() && !GObject::hitTestSelf(local)) return nullptr;
    const Vec2 content = local + m_scrollOffset;
    const bool ascent = m_renderOrder == ChildrenRenderOrder::Ascent;
    for (int k = numChildren() - 1; k >= 0; --k) {
        GObject* c = m_children[static_cast<std::size_t>(ascent ? k : childIndexAtDrawPosition(k))].get();
        // Walking a big tree is bound by fetching objects; ask for the next one early.
        if (ascent && k > 0) __builtin_prefetch(m_children[static_cast<std::size_t>(k - 1)].get());
        if (!c->touchable() || !c->internallyVisible() || c->type() == ObjectType::Group) continue;
        if (c->isComponent()) {
            // Component children get the unscrolled point, because their parentToLocal accounts
            // for the scroll offset itself.
            if (GObject* hit = c->hitTest(local)) return hit;
        } else if (leafContains(*c, content, m_scrollOffset)) {
            return c;
        }
    }
    return hitTestSelf(local) ? this : nullptr;
}

bool GComponent::hitTestSelf(Vec2 local) const {
    // A hit area replaces the opacity test, so a component that is not opaque can still be hit
    // inside it.
    if (m_hitArea) return m_hitArea->contains(local);
    return m_opaque && GObject::hitTestSelf(local);
}

void GComponent::handleEvent(EventType type, EventContext& context) {
    if (m_scrollPane) m_scrollPane->handleTouch(type, context);
}

// ---- overflow ----

void GComponent::setOverflow(OverflowType overflow, ScrollType scroll) {
    m_overflow = overflow;
    if (overflow == OverflowType::Scroll) {
        // A pane with the same scroll type is kept, and with it its position and listeners; a
        // different type needs a new pane.
        if (!m_scrollPane || m_scrollPane->scrollType() != scroll)
            m_scrollPane = std::make_unique<ScrollPane>(this, scroll);
        updateContentSize();
    } else {
        m_scrollPane.reset();
        m_scrollOffset = {};
    }
}

Rect GComponent::childrenBounds() const {
    float maxX = 0, maxY = 0, minX = 0, minY = 0;
    bool any = false;
    for (auto& c : m_children) {
        if (!c->internallyVisible() || c->type() == ObjectType::Group) continue;
        Affine m = c->localToParentMatrix();
        m.tx += m_scrollOffset.x;  // content space, not view space
        m.ty += m_scrollOffset.y;
        const Rect r = m.boundsOf(c->width(), c->height());
        // The first counted child sets all four edges. Starting from the zeros would pull the
        // origin in: a single child from 30 to 50 would measure 50 wide instead of 20.
        if (!any) {
            minX = r.x, minY = r.y, maxX = r.x + r.width, maxY = r.y + r.height;
            any = true;
        } else {
            minX = std::min(minX, r.x), minY = std::min(minY, r.y);
            maxX = std::max(maxX, r.x + r.width), maxY = std::max(maxY, r.y + r.height);
        }
    }
    return any ? Rect{minX, minY, maxX - minX, maxY - minY} : Rect{};
}

void GComponent::updateContentSize() {
    if (!m_scrollPane) return;
    const Rect b = childrenBounds();
    // The size runs from the origin to the far edge, so children spanning 20 to 120 give 120 and
    // the gap before them can be scrolled to.
    m_scrollPane->setContentSize(std::max(0.0f, b.x + b.width), std::max(0.0f, b.y + b.height));
}

void GComponent::handleSizeChanged() {
    // The content size is unchanged, but setting it clamps the position to the new view: with
    // content 300 and a view growing from 100 to 200, the largest position drops from 200 to 100.
    if (m_scrollPane) m_scrollPane->setContentSize(m_scrollPane->contentWidth(), m_scrollPane->contentHeight());
}

void GComponent::setupType(const ObjectDesc& desc) {
    if (desc.opaque) m_opaque = *desc.opaque;
    for (const auto& [controllerName, page] : desc.pages)
        if (Controller* c = getController(controllerName)) c->setSelectedPage(page);
}

void GComponent::disposeContent() {
    for (auto& t : m_transitions) t->stop(false, false);
    m_disposingChildren = true;
    // All children are disposed in a first pass, while their siblings are still in the list. The
    // second pass hands them to the stage; without one, clearing the vector destroys them at once.
    for (auto& c : m_children) c->dispose();
    Stage* stage = Stage::current();
    for (auto& c : m_children) {
        c->m_parent = nullptr;
        if (stage) stage->bury(std::move(c));
    }
    m_children.clear();
    m_disposingChildren = false;
    m_scrollPane.reset();
}

// ---- ScrollPane ----

ScrollPane::ScrollPane(GComponent* owner, ScrollType type) : m_owner(owner), m_type(type) {}

ScrollPane::~ScrollPane() {
    // The tween's callbacks capture this pane, so a running tween must not outlive it.
    if (m_tweener) m_tweener->kill();
}

float ScrollPane::viewWidth() const { return m_owner->width(); }
float ScrollPane::viewHeight() const { return m_owner->height(); }

// The largest position on each axis: content 500 in a view of 200 gives 300, and content that fits
// gives 0. The axis that does not scroll is held at 0, which pins it in clampPos too.
Vec2 ScrollPane::maxPos() const {
    Vec2 m{std::max(0.0f, m_content.x - viewWidth()), std::max(0.0f, m_content.y - viewHeight())};
    if (m_type == ScrollType::Vertical) m.x = 0;
    if (m_type == ScrollType::Horizontal) m.y = 0;
    return m;
}

Vec2 ScrollPane::clampPos(Vec2 p) const {
    const Vec2 m = maxPos();
    // std::clamp would let NaN through, and it would then stick in the position. Infinity also
    // becomes 0, not the far end.
    if (!std::isfinite(p.x)) p.x = 0;
    if (!std::isfinite(p.y)) p.y = 0;
    return {std::clamp(p.x, 0.0f, m.x), std::clamp(p.y, 0.0f, m.y)};
}

void ScrollPane::setPosX(float x, bool animated) { moveTo({x, m_pos.y}, animated); }
void ScrollPane::setPosY(float y, bool animated) { moveTo({m_pos.x, y}, animated); }
void ScrollPane::setPos(float x, float y, bool animated) { moveTo({x, y}, animated); }

float ScrollPane::percX() const {
    const float m = maxPos().x;
    return m > 0 ? m_pos.x / m : 0;
}
float ScrollPane::percY() const {
    const float m = maxPos().y;
    return m > 0 ? m_pos.y / m : 0;
}
void ScrollPane::setPercX(float p, bool animated) { setPosX(maxPos().x * std::clamp(p, 0.0f, 1.0f), animated); }
void ScrollPane::setPercY(float p, bool animated) { setPosY(maxPos().y * std::clamp(p, 0.0f, 1.0f), animated); }

void ScrollPane::scrollToView(Rect r, bool animated, bool setFirst) {
    Vec2 p = m_pos;
    // Moves no further than needed. A view of 100 at position 50 shows 50 to 150: a range from 170
    // to 200 moves it to 100, one starting at 20 moves it to 20, and one from 60 to 90 leaves it.
    // A range larger than the view cannot fit, so its start is aligned.
    auto axis = [&](float& pos, float start, float size, float view) {
        if (setFirst || size > view) {
            pos = start;
        } else if (start < pos) {
            pos = start;
        } else if (start + size > pos + view) {
            pos = start + size - view;
        }
    };
    if (m_type != ScrollType::Horizontal) axis(p.y, r.y, r.height, viewHeight());
    if (m_type != ScrollType::Vertical) axis(p.x, r.x, r.width, viewWidth());
    moveTo(p, animated);
}

void ScrollPane::scrollToView(GObject* child, bool animated, bool setFirst) {
    if (!child || child->parent() != m_owner) {
        engine::Log::error("gui: scrollToView: the object is not a child of '" + m_owner->name() + "'");
        return;
    }
    // The child's matrix has the scroll offset taken out; adding the position back gives content
    // space, in which scroll positions are measured.
    Affine m = child->localToParentMatrix();
    m.tx += m_pos.x;
    m.ty += m_pos.y;
    scrollToView(m.boundsOf(child->width(), child->height()), animated, setFirst);
}

void ScrollPane::setContentSize(float w, float h) {
    m_content = {std::max(0.0f, w), std::max(0.0f, h)};
    applyPos(clampPos(m_pos));
}

void ScrollPane::moveTo(Vec2 p, bool animated) {
    p = clampPos(p);
    // A tween still running would go on writing the position against the new move, so it is
    // stopped first, for jumps as well.
    if (m_tweener) {
        m_tweener->kill();
        m_tweener.reset();
    }
    if (!animated) {
        applyPos(p);
        return;
    }
    m_tweener = GTween::to(m_pos, p, UIConfig::scrollDuration);
    m_tweener->setEase(EaseType::CubicOut)
        .setTarget(m_owner)
        .onUpdate([this](GTweener& t) { applyPos(t.value().vec2()); })
        .onComplete([this] {
            // Cleared before the event, so that a tween started by a handler is not dropped
            // afterwards.
            m_tweener.reset();
            fire(m_onScrollEnd, EventType::ScrollEnd);
        });
}

// Updates the position and the owner's offset together before telling anyone, so handleScrolled
// and the listeners see the new state. An unchanged position fires nothing.
void ScrollPane::applyPos(Vec2 p) {
    if (p == m_pos) return;
    m_pos = p;
    m_owner->m_scrollOffset = p;
    m_owner->handleScrolled();
    fire(m_onScroll, EventType::Scroll);
}

void ScrollPane::fire(EventListener& listener, EventType type) {
    EventContext ctx;
    ctx.type = type;
    ctx.sender = ctx.initiator = m_owner;
    listener.call(ctx);
}

void ScrollPane::handleTouch(EventType type, EventContext& context) {
    switch (type) {
    case EventType::TouchBegin:
        // With the touch effect off, m_pressed stays unset, and the moves that follow are ignored.
        if (!m_touchEffect) return;
        m_pressed = true;
        m_dragging = false;
        m_pressPoint = context.position;
        m_pressPos = m_pos;
        if (m_tweener) {
            m_tweener->kill();
            m_tweener.reset();
        }
        break;
    case EventType::TouchMove: {
        if (!m_pressed) return;
        Vec2 delta = context.position - m_pressPoint;
        // The fixed axis is dropped before the length is measured, so a sideways swipe does not
        // start a drag in a vertical pane.
        if (m_type == ScrollType::Vertical) delta.x = 0;
        if (m_type == ScrollType::Horizontal) delta.y = 0;
        if (!m_dragging) {
            const Vec2 m = maxPos();
            // Until the finger has moved far enough, and unless there is something to scroll, the
            // press can still end as a click.
            if (delta.length() < UIConfig::touchScrollSensitivity || (m.x <= 0 && m.y <= 0)) return;
            m_dragging = true;
            if (Stage* stage = Stage::current()) stage->cancelClick(context.touchId);
        }
        // Computed from the values at the press, not step by step, so clamping at an edge builds
        // up no error: pressed at position 100, a delta of -30 gives 130.
        applyPos(clampPos(m_pressPos - delta));
        break;
    }
    case EventType::TouchEnd:
        m_pressed = false;
        // A press that never became a drag ends without a ScrollEnd event.
        if (m_dragging) {
            m_dragging = false;
            fire(m_onScrollEnd, EventType::ScrollEnd);
        }
        break;
    default: break;
    }
}

}  // namespace engine::gui
