// SPDX-License-Identifier: MIT
// GObject: the base of every toolkit object.
//
// Ownership. A component owns its children; an object outside any tree (just
// created, or removed from its parent) is owned by the stage, which frees it
// when the stage goes. dispose() takes an object (and its children) out of
// use at once: weak handles (engine::Ref<GObject>, since a GObject is an
// engine::Object) read as null from then on, while the memory lives until the
// end of the frame, so a click handler may dispose of its own button.
//
// Geometry. (x, y) is the object's top-left corner in its parent, or, when the
// pivot is used as anchor, the position of the pivot point. Scale and
// rotation turn around the pivot (fractions of the size). Global coordinates
// are the root's.
//
// Display object. An object may be tied to an engine GameObject (created on
// first use by displayObject()), so that engine components can live on it; the
// GameObject tree follows the toolkit tree. The link works both ways:
// displayObject() and GObject::fromDisplayObject(). Disposing the object
// destroys its GameObject; destroying the GameObject disposes the object. Its
// transform mirrors the position (with y up), scale and rotation. Visibility
// does not deactivate it: components on it keep running while it is hidden.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gui/events.h"
#include "engine/gui/tween.h"
#include "engine/gui/types.h"
#include "engine/object.h"

namespace engine::gui {

class GGroup;
class Controller;
struct ObjectDesc;
struct PackageItem;

class GObject : public engine::Object {
public:
    explicit GObject(ObjectType type);
    ~GObject() override;

    ObjectType type() const { return m_type; }
    // True for GComponent and everything derived from it.
    bool isComponent() const { return m_type >= ObjectType::List; }
    template <class T>
    T* as() {
        return dynamic_cast<T*>(this);
    }
    template <class T>
    const T* as() const {
        return dynamic_cast<const T*>(this);
    }
    template <class T>
    bool is() const {
        return dynamic_cast<const T*>(this) != nullptr;
    }

    // ---- geometry ----
    float x() const { return m_x; }
    float y() const { return m_y; }
    Vec2 position() const { return {m_x, m_y}; }
    void setX(float x) { setPosition(x, m_y); }
    void setY(float y) { setPosition(m_x, y); }
    void setPosition(float x, float y);
    void setPosition(Vec2 p) { setPosition(p.x, p.y); }

    float width() const { return m_width; }
    float height() const { return m_height; }
    Vec2 size() const { return {m_width, m_height}; }
    void setWidth(float w) { setSize(w, m_height); }
    void setHeight(float h) { setSize(m_width, h); }
    void setSize(float w, float h);
    void setSize(Vec2 s) { setSize(s.x, s.y); }

    float scaleX() const { return m_scaleX; }
    float scaleY() const { return m_scaleY; }
    Vec2 scale() const { return {m_scaleX, m_scaleY}; }
    void setScale(float sx, float sy);
    void setScale(Vec2 s) { setScale(s.x, s.y); }

    Vec2 pivot() const { return {m_pivotX, m_pivotY}; }
    bool pivotAsAnchor() const { return m_pivotAsAnchor; }
    // Changing the pivot keeps what the object looks like in place, as far as
    // position goes: only the centre of scaling and rotation moves (with
    // asAnchor the position is then read at the pivot point).
    void setPivot(float px, float py, bool asAnchor = false);

    float rotation() const { return m_rotation; }
    void setRotation(float degrees);

    float alpha() const { return m_alpha; }
    void setAlpha(float alpha);

    // ---- state ----
    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    // visible, and shown by its controller page and its group.
    bool internallyVisible() const { return m_visible && ((!m_gearController && !m_group) || gearAndGroupShow()); }
    bool touchable() const { return m_touchable; }
    void setTouchable(bool touchable);
    bool grayed() const { return m_grayed; }
    void setGrayed(bool grayed);
    // Disabled = grayed and untouchable.
    bool enabled() const { return !m_grayed && m_touchable; }
    void setEnabled(bool enabled);

    GComponent* parent() const { return m_parent; }
    // True when the object is in the tree of the stage's root.
    bool onStage() const;
    GGroup* group() const { return m_group; }
    void setGroup(GGroup* group);

    // The package item the object was made from (null for objects made in code).
    const PackageItem* packageItem() const { return m_packageItem.get(); }
    void setPackageItem(std::shared_ptr<const PackageItem> item) { m_packageItem = std::move(item); }
    // "ui://Package/item" of the package item, empty without one.
    std::string resourceURL() const;

    // Free-form text a package or the game attaches to the object.
    const std::string& data() const { return m_data; }
    void setData(std::string data) { m_data = std::move(data); }

    // Texts shown by the object (a text field's text, a button's title); empty
    // and ignored for objects without one.
    virtual std::string text() const { return {}; }
    virtual void setText(std::string_view text) { (void)text; }
    // An icon address (a button's or label's icon, a loader's url).
    virtual std::string icon() const { return {}; }
    virtual void setIcon(std::string_view url) { (void)url; }

    // ---- coordinates ----
    // Maps a point of this object's local space into its parent's space.
    Vec2 localToParent(Vec2 p) const;
    Vec2 parentToLocal(Vec2 p) const;
    Affine localToParentMatrix() const;
    // Local to root coordinates (through every ancestor, scrolling included).
    Affine localToGlobalMatrix() const;
    Vec2 localToGlobal(Vec2 p) const;
    Vec2 globalToLocal(Vec2 p) const;
    // Root-space bounds of the object's rectangle.
    Rect globalBounds() const;

    // ---- display object ----
    // The GameObject tied to this object, created on first use (null when no
    // engine exists or the object is disposed).
    engine::GameObject* displayObject();
    engine::GameObject* displayObjectIfCreated() const { return m_displayObject.get(); }
    static GObject* fromDisplayObject(const engine::GameObject* go);

    // ---- life ----
    void removeFromParent();
    void dispose();
    bool isDisposed() const { return m_disposed; }

    // ---- events ----
    EventListener& onClick() { return listeners().click; }
    EventListener& onTouchBegin() { return listeners().touchBegin; }
    EventListener& onTouchMove() { return listeners().touchMove; }
    EventListener& onTouchEnd() { return listeners().touchEnd; }
    // Per type: a button's selection, a combo box, a text input.
    EventListener& onChanged() { return listeners().changed; }
    EventListener& onFocusIn() { return listeners().focusIn; }
    EventListener& onFocusOut() { return listeners().focusOut; }
    // Null when nothing ever listened to that event of this object.
    EventListener* listener(EventType type);

    // ---- tweens (on the engine clock) ----
    std::shared_ptr<GTweener> tweenMove(Vec2 end, float duration);
    std::shared_ptr<GTweener> tweenMoveX(float end, float duration);
    std::shared_ptr<GTweener> tweenMoveY(float end, float duration);
    std::shared_ptr<GTweener> tweenScale(Vec2 end, float duration);
    std::shared_ptr<GTweener> tweenScaleX(float end, float duration);
    std::shared_ptr<GTweener> tweenScaleY(float end, float duration);
    std::shared_ptr<GTweener> tweenResize(Vec2 end, float duration);
    std::shared_ptr<GTweener> tweenFade(float end, float duration);
    std::shared_ptr<GTweener> tweenRotate(float end, float duration);

    // ---- for the stage, the builder and subclasses ----
    // Deepest object under `p` (in the parent's space), null when none: skips
    // invisible and untouchable objects and their children. A component asks
    // its child components through this and takes any other child by its rectangle.
    virtual GObject* hitTest(Vec2 parentPoint);
    // Whether a local point lies on this object itself (its rectangle by default).
    virtual bool hitTestSelf(Vec2 local) const;
    // Called for each object on the path of a bubbling event, before its listeners.
    virtual void handleEvent(EventType type, EventContext& context) { (void)type, (void)context; }
    virtual void applyTweenValue(TweenProperty property, const TweenValue& value);
    // Applies the common properties of a description, then the type's own.
    void setup(const ObjectDesc& desc);
    // After the whole tree of the description has been built.
    virtual void setupAfterTree(const ObjectDesc& desc) { (void)desc; }
    void setGear(Controller* controller, std::vector<int> pages);
    Controller* gearController() const { return m_gearController; }

protected:
    virtual void setupType(const ObjectDesc& desc) { (void)desc; }
    virtual void handleSizeChanged() {}
    virtual void handlePositionChanged() {}
    // Disposes whatever the subclass owns (children, pooled items, drop-downs).
    virtual void disposeContent() {}
    void syncDisplayTransform();

    bool m_underConstruction = false;

private:
    friend class GComponent;
    friend class Stage;
    friend class UIPanel;
    bool gearAndGroupShow() const;
    void bindDisplayObject(engine::GameObject* go, bool fixedParent);
    void reparentDisplayObject();

    ObjectType m_type;
    float m_x = 0, m_y = 0;
    float m_width = 0, m_height = 0;
    float m_scaleX = 1, m_scaleY = 1;
    float m_pivotX = 0, m_pivotY = 0;
    bool m_pivotAsAnchor = false;
    float m_rotation = 0;
    float m_alpha = 1;
    bool m_visible = true;
    bool m_touchable = true;
    bool m_grayed = false;
    bool m_disposed = false;
    bool m_fixedDisplayParent = false;  // a panel's root keeps its GameObject under the panel's
    GComponent* m_parent = nullptr;
    GGroup* m_group = nullptr;
    Controller* m_gearController = nullptr;  // a controller of the parent that shows this object
    std::vector<int> m_gearPages;
    std::shared_ptr<const PackageItem> m_packageItem;
    std::string m_data;
    engine::Ref<engine::GameObject> m_displayObject;

    // Made on first use: most objects never get a listener, and a smaller
    // object is faster to build and to hit-test.
    struct Listeners {
        EventListener click, touchBegin, touchMove, touchEnd, changed, focusIn, focusOut;
    };
    Listeners& listeners() {
        if (!m_listeners) m_listeners = std::make_unique<Listeners>();
        return *m_listeners;
    }
    std::unique_ptr<Listeners> m_listeners;
};

// The engine component that ties a GameObject to its toolkit object.
class DisplayObjectLink : public engine::Component {
public:
    explicit DisplayObjectLink(GObject* owner) : m_owner(owner) {}
    GObject* owner() const { return m_owner.get(); }
    void OnDestroy() override;

private:
    engine::Ref<GObject> m_owner;
};

}  // namespace engine::gui
