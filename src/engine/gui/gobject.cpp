// SPDX-License-Identifier: MIT
#include "engine/gui/gobject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/engine.h"
#include "engine/gui/basic.h"
#include "engine/gui/controller.h"
#include "engine/gui/desc.h"
#include "engine/gui/gcomponent.h"
#include "engine/gui/package.h"
#include "engine/gui/stage.h"
#include "engine/gui/window.h"
#include "engine/log.h"

namespace engine::gui {

namespace {
// Implements the state, coordinate maps, display link and life cycle shared by toolkit objects.
// The numeric setters refuse non-finite input, and those for position, scale and rotation then
// copy the new state to the tied GameObject. One matrix, local to parent, is the base from which
// the global maps are composed by walking up the parents. The GameObject is made lazily and
// carries a link component, so destruction can start on either side and reach the other. Disposal
// first marks the object dead, then releases its content and GameObject, and finally passes the
// memory from its owner to the stage.
bool finite(float a) { return std::isfinite(a); }
bool finite(float a, float b) { return std::isfinite(a) && std::isfinite(b); }

void badValue(const GObject& obj, const char* what) {
    engine::Log::error("gui: " + std::string(what) + " of '" + obj.name() + "' must be a finite number; ignored");
}
}  // namespace

GObject::GObject(ObjectType type) : m_type(type) {}

GObject::~GObject() = default;

void GObject::setPosition(float x, float y) {
    if (!finite(x, y)) return badValue(*this, "position");
    if (m_x == x && m_y == y) return;
    m_x = x;
    m_y = y;
    handlePositionChanged();
    syncDisplayTransform();
}

void GObject::setSize(float w, float h) {
    if (!finite(w, h)) return badValue(*this, "size");
    w = std::max(w, 0.0f);
    h = std::max(h, 0.0f);
    // Compared after clamping, so a size of (-5, 0) given to an object that is already 0 by 0
    // counts as unchanged and handleSizeChanged() does not run.
    if (m_width == w && m_height == h) return;
    m_width = w;
    m_height = h;
    handleSizeChanged();
}

void GObject::setScale(float sx, float sy) {
    if (!finite(sx, sy)) return badValue(*this, "scale");
    m_scaleX = sx;
    m_scaleY = sy;
    syncDisplayTransform();
}

void GObject::setPivot(float px, float py, bool asAnchor) {
    if (!finite(px, py)) return badValue(*this, "pivot");
    m_pivotX = px;
    m_pivotY = py;
    m_pivotAsAnchor = asAnchor;
}

void GObject::setRotation(float degrees) {
    if (!finite(degrees)) return badValue(*this, "rotation");
    m_rotation = degrees;
    syncDisplayTransform();
}

void GObject::setAlpha(float alpha) {
    if (!finite(alpha)) return badValue(*this, "alpha");
    m_alpha = std::clamp(alpha, 0.0f, 1.0f);
}

void GObject::setVisible(bool visible) { m_visible = visible; }

// The controller's selected page must be in m_gearPages, so a gear with an empty page list hides
// the object on every page. The group is then asked for its own internal visibility, which means a
// group hidden by its own gear or outer group hides this object too.
bool GObject::gearAndGroupShow() const {
    if (m_gearController &&
        std::find(m_gearPages.begin(), m_gearPages.end(), m_gearController->selectedIndex()) == m_gearPages.end())
        return false;
    return !m_group || m_group->internallyVisible();
}

void GObject::setTouchable(bool touchable) { m_touchable = touchable; }
void GObject::setGrayed(bool grayed) { m_grayed = grayed; }

// Overwrites both flags, so enabling also clears a gray state or an untouchable state that was set
// separately.
void GObject::setEnabled(bool enabled) {
    m_grayed = !enabled;
    m_touchable = enabled;
}

// Climbs to the topmost ancestor and compares it with the root; an object in a detached tree ends
// at another top and yields false.
bool GObject::onStage() const {
    const Stage* stage = Stage::current();
    if (!stage || m_disposed) return false;
    const GObject* top = this;
    while (top->m_parent) top = top->m_parent;
    return top == stage->root();
}

void GObject::setGroup(GGroup* group) {
    // A group must share this object's parent, so the parent has to be set before the group. Null
    // passes the check and clears the group.
    if (group && group->parent() != m_parent) {
        engine::Log::error("gui: group '" + group->name() + "' is no sibling of '" + name() + "'");
        return;
    }
    m_group = group;
}

std::string GObject::resourceURL() const { return m_packageItem ? m_packageItem->url() : std::string(); }

// ---- coordinates ----

Affine GObject::localToParentMatrix() const {
    // Pivot in local units, then (ox, oy) as the place in the parent where that pivot lands. A 100
    // by 50 object at (10, 20) with pivot (0.5, 0.5), not used as anchor, has px = 50, py = 25 and
    // its pivot at (60, 45).
    const float px = m_pivotX * m_width, py = m_pivotY * m_height;
    float ox = m_x, oy = m_y;
    if (!m_pivotAsAnchor) {
        ox += px;
        oy += py;
    }
    // Scrolling the parent by 30 draws a child stored at x = 100 at x = 70, while m_x itself stays
    // untouched.
    if (m_parent) {
        ox -= m_parent->m_scrollOffset.x;
        oy -= m_parent->m_scrollOffset.y;
    }
    // The translation is picked so that the pivot maps onto (ox, oy). In the example above with
    // scale 2 it is (60 - 100, 45 - 50) = (-40, -5), and local (50, 25) lands on (60, 45) again.
    if (m_rotation == 0) return {m_scaleX, 0, 0, m_scaleY, ox - m_scaleX * px, oy - m_scaleY * py};
    const float r = m_rotation * std::numbers::pi_v<float> / 180.0f;
    const float cs = std::cos(r), sn = std::sin(r);
    // With y pointing down, positive degrees turn clockwise: at 90 the local point (1, 0) is
    // carried to (0, 1).
    const float a = cs * m_scaleX, b = sn * m_scaleX, c = -sn * m_scaleY, d = cs * m_scaleY;
    return {a, b, c, d, ox - (a * px + c * py), oy - (b * px + d * py)};
}

Vec2 GObject::localToParent(Vec2 p) const { return localToParentMatrix().apply(p); }

// The unrotated branch must stay the exact inverse of localToParentMatrix(), so a change to pivot
// or scroll handling belongs in both. A zero scale has no inverse; the far negative point returned
// for it fails the lower bounds in hitTestSelf().
Vec2 GObject::parentToLocal(Vec2 p) const {
    if (m_rotation == 0) {
        // The common case, without building and inverting a matrix.
        if (m_scaleX == 0 || m_scaleY == 0) return {-1e30f, -1e30f};
        const float px = m_pivotX * m_width, py = m_pivotY * m_height;
        float ox = m_x, oy = m_y;
        if (!m_pivotAsAnchor) {
            ox += px;
            oy += py;
        }
        if (m_parent) {
            ox -= m_parent->m_scrollOffset.x;
            oy -= m_parent->m_scrollOffset.y;
        }
        return {(p.x - ox) / m_scaleX + px, (p.y - oy) / m_scaleY + py};
    }
    return localToParentMatrix().inverse().apply(p);
}

Affine GObject::localToGlobalMatrix() const {
    Affine m = localToParentMatrix();
    // Each ancestor's matrix goes on the left, so a point passes through this object's own map
    // first and the outermost one last.
    for (const GObject* p = m_parent; p; p = p->m_parent) m = p->localToParentMatrix() * m;
    return m;
}

Vec2 GObject::localToGlobal(Vec2 p) const { return localToGlobalMatrix().apply(p); }
Vec2 GObject::globalToLocal(Vec2 p) const { return localToGlobalMatrix().inverse().apply(p); }
Rect GObject::globalBounds() const { return localToGlobalMatrix().boundsOf(m_width, m_height); }

// ---- display object ----

engine::GameObject* GObject::displayObject() {
    if (m_disposed) return nullptr;
    if (engine::GameObject* go = m_displayObject.get()) return go;
    Stage* stage = Stage::current();
    if (!stage) return nullptr;
    // Recursion creates the GameObjects of missing ancestors first, so the new one can be placed
    // under its parent at once.
    engine::GameObject* parentGo = m_parent ? m_parent->displayObject() : nullptr;
    const std::string goName = name().empty() ? std::string(toString(m_type)) : name();
    engine::GameObject* go = stage->engine().createObject(goName, parentGo);
    if (!go) return nullptr;
    bindDisplayObject(go, false);
    if (this == stage->root()) engine::DontDestroyOnLoad(go);
    return go;
}

// The handle is stored before the sync, which returns early when there is no GameObject.
void GObject::bindDisplayObject(engine::GameObject* go, bool fixedParent) {
    m_displayObject = go;
    m_fixedDisplayParent = fixedParent;
    go->AddComponent<DisplayObjectLink>(this);
    syncDisplayTransform();
}

// Does nothing until a GameObject exists, since displayObject() picks the right parent on
// creation. Once it does exist, following the toolkit parent may create that parent's GameObject.
void GObject::reparentDisplayObject() {
    engine::GameObject* go = m_displayObject.get();
    if (!go || m_fixedDisplayParent || go->isDestroying()) return;
    engine::GameObject* parentGo = m_parent ? m_parent->displayObject() : nullptr;
    if (go->parent() != parentGo) go->setParent(parentGo, false);
}

// Copies the stored position as it is, without pivot or the parent's scroll offset, so a transform
// is not a replacement for localToParentMatrix().
void GObject::syncDisplayTransform() {
    engine::GameObject* go = m_displayObject.get();
    if (!go) return;
    // The engine's y axis points up.
    go->transform().setLocalPosition({m_x, -m_y, 0});
    go->transform().setLocalScale({m_scaleX, m_scaleY, 1});
    // Flipping the y axis reverses the sense of rotation, hence the minus sign: 30 degrees here
    // becomes -30 there.
    go->transform().setLocalEulerAngles({0, 0, -m_rotation});
}

GObject* GObject::fromDisplayObject(const engine::GameObject* go) {
    if (!go) return nullptr;
    auto* link = go->GetComponent<DisplayObjectLink>();
    return link ? link->owner() : nullptr;
}

void DisplayObjectLink::OnDestroy() {
    // When dispose() started the destruction, the object is already marked disposed or its handle
    // reads null, so this does not call back into it.
    if (GObject* obj = m_owner.get(); obj && !obj->isDisposed()) {
        Stage* stage = Stage::current();
        if (stage && obj == stage->root()) return;  // the stage disposes of its root itself
        obj->dispose();
    }
}

// ---- life ----

void GObject::removeFromParent() {
    if (m_parent) m_parent->removeChild(this);
}

void GObject::dispose() {
    // Makes repeated and re-entrant calls harmless, such as one arriving from the GameObject's
    // destruction.
    if (m_disposed) return;
    Stage* stage = Stage::current();
    if (stage && this == stage->root() && !stage->tearingDown()) {
        engine::Log::error("gui: the root cannot be disposed");
        return;
    }
    // Set before anything is torn down: from here displayObject() returns null, so cleanup code
    // cannot create a new GameObject for a dying object.
    m_disposed = true;
    disposeContent();
    // A GameObject already on its way out is left alone; that is the case when its destruction is
    // what triggered this call.
    if (engine::GameObject* go = m_displayObject.get(); go && !go->isDestroying()) engine::Destroy(go);
    m_displayObject.reset();
    // Weak handles turn null now, although the memory is still there.
    liveness()->alive = false;

    // Takes over ownership from the parent or from the stage's loose objects. While a parent is
    // disposing of all its children it keeps ownership, so its child list is not altered during
    // that pass.
    std::unique_ptr<GObject> self;
    if (m_parent) {
        if (!m_parent->m_disposingChildren) self = m_parent->detachChild(this);
    } else if (stage && stage->ownsLoose(this)) {
        self = stage->release(this);
    }
    // Otherwise the owner (a parent disposing of all children, a loader) frees it.
    if (self && stage) stage->bury(std::move(self));
}

// ---- events ----

EventListener* GObject::listener(EventType type) {
    // Looking up a listener does not allocate the set, unlike onClick() and its siblings.
    if (!m_listeners) return nullptr;
    Listeners& l = *m_listeners;
    switch (type) {
    case EventType::Click: return &l.click;
    case EventType::TouchBegin: return &l.touchBegin;
    case EventType::TouchMove: return &l.touchMove;
    case EventType::TouchEnd: return &l.touchEnd;
    case EventType::Changed: return &l.changed;
    case EventType::FocusIn: return &l.focusIn;
    case EventType::FocusOut: return &l.focusOut;
    default: return nullptr;
    }
}

// ---- hit testing ----

GObject* GObject::hitTest(Vec2 parentPoint) {
    if (!m_touchable || !internallyVisible()) return nullptr;
    return hitTestSelf(parentToLocal(parentPoint)) ? this : nullptr;
}

bool GObject::hitTestSelf(Vec2 local) const {
    // Left and top edges are inside, right and bottom are not, so two objects side by side never
    // both claim the shared edge. An object of zero width or height is never hit.
    return local.x >= 0 && local.y >= 0 && local.x < m_width && local.y < m_height;
}

// ---- tweens ----

void GObject::applyTweenValue(TweenProperty property, const TweenValue& v) {
    // Values go through the setters, so finite checks, clamping and change hooks apply to tweens
    // too. Single-number properties read v.x, even Y and Height, and a one-axis scale passes on
    // the other axis as it currently stands.
    switch (property) {
    case TweenProperty::X: setX(v.x); break;
    case TweenProperty::Y: setY(v.x); break;
    case TweenProperty::XY: setPosition(v.x, v.y); break;
    case TweenProperty::Width: setWidth(v.x); break;
    case TweenProperty::Height: setHeight(v.x); break;
    case TweenProperty::Size: setSize(v.x, v.y); break;
    case TweenProperty::ScaleX: setScale(v.x, m_scaleY); break;
    case TweenProperty::ScaleY: setScale(m_scaleX, v.x); break;
    case TweenProperty::Scale: setScale(v.x, v.y); break;
    case TweenProperty::Rotation: setRotation(v.x); break;
    case TweenProperty::Alpha: setAlpha(v.x); break;
    case TweenProperty::None:
    case TweenProperty::Progress: break;
    }
}

namespace {
// The callers read the start value when the tween is made, so it runs from the state at the time
// of the call.
std::shared_ptr<GTweener> tweenOf(GObject* obj, std::shared_ptr<GTweener> t, TweenProperty property) {
    t->setTarget(obj, property);
    return t;
}
}  // namespace

std::shared_ptr<GTweener> GObject::tweenMove(Vec2 end, float duration) {
    return tweenOf(this, GTween::to(position(), end, duration), TweenProperty::XY);
}
std::shared_ptr<GTweener> GObject::tweenMoveX(float end, float duration) {
    return tweenOf(this, GTween::to(m_x, end, duration), TweenProperty::X);
}
std::shared_ptr<GTweener> GObject::tweenMoveY(float end, float duration) {
    return tweenOf(this, GTween::to(m_y, end, duration), TweenProperty::Y);
}
std::shared_ptr<GTweener> GObject::tweenScale(Vec2 end, float duration) {
    return tweenOf(this, GTween::to(scale(), end, duration), TweenProperty::Scale);
}
std::shared_ptr<GTweener> GObject::tweenScaleX(float end, float duration) {
    return tweenOf(this, GTween::to(m_scaleX, end, duration), TweenProperty::ScaleX);
}
std::shared_ptr<GTweener> GObject::tweenScaleY(float end, float duration) {
    return tweenOf(this, GTween::to(m_scaleY, end, duration), TweenProperty::ScaleY);
}
std::shared_ptr<GTweener> GObject::tweenResize(Vec2 end, float duration) {
    return tweenOf(this, GTween::to(size(), end, duration), TweenProperty::Size);
}
std::shared_ptr<GTweener> GObject::tweenFade(float end, float duration) {
    return tweenOf(this, GTween::to(m_alpha, end, duration), TweenProperty::Alpha);
}
std::shared_ptr<GTweener> GObject::tweenRotate(float end, float duration) {
    return tweenOf(this, GTween::to(m_rotation, end, duration), TweenProperty::Rotation);
}

// ---- setup ----

void GObject::setup(const ObjectDesc& d) {
    // Most fields are written directly, so handlePositionChanged() does not run here. Size goes
    // through setSize() and does fire handleSizeChanged(), before the type's own properties are
    // known; subclasses can check this flag.
    m_underConstruction = true;
    if (!d.name.empty()) setName(d.name);
    m_x = d.x;
    m_y = d.y;
    if (d.size) setSize(*d.size);
    m_scaleX = d.scale.x;
    m_scaleY = d.scale.y;
    if (d.pivot) {
        m_pivotX = d.pivot->x;
        m_pivotY = d.pivot->y;
        m_pivotAsAnchor = d.anchor;
    }
    m_rotation = d.rotation;
    m_alpha = d.alpha;
    m_visible = d.visible;
    m_touchable = d.touchable;
    m_grayed = d.grayed;
    if (!d.data.empty()) m_data = d.data;
    // Runs after the common properties, so a type can lay itself out with the final size, as
    // GLoader does.
    setupType(d);
    m_underConstruction = false;
}

// Replaces controller and pages together; a null controller lifts the condition. The pointer is
// not owned, so the controller must outlive its use here.
void GObject::setGear(Controller* controller, std::vector<int> pages) {
    m_gearController = controller;
    m_gearPages = std::move(pages);
}

}  // namespace engine::gui
