// SPDX-License-Identifier: MIT
// GComponent: an object with children, controllers and transitions; the base of
// buttons, labels, lists, windows and the root. ScrollPane: the scrolling of a
// component whose content is larger than its view.
//
// Children are drawn in order (see ChildrenRenderOrder); hit testing walks them
// topmost first. A component itself catches touches on its own rectangle when
// it is opaque (or on its hit area when it has one); a non-opaque component
// only passes touches to its children. With overflow hidden or scroll, children
// outside the component's rectangle are neither drawn nor hit.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/gui/controller.h"
#include "engine/gui/gobject.h"

namespace engine::gui {

struct ComponentDef;
class ScrollPane;

class GComponent : public GObject {
public:
    GComponent();
    explicit GComponent(ObjectType type);
    ~GComponent() override;

    // ---- children ----
    // Takes the child from wherever it is (another parent, the stage's loose
    // objects) and places it at the end or at `index`. Returns it, or null when
    // it cannot be added (disposed, this component itself or one of its ancestors).
    GObject* addChild(GObject* child);
    GObject* addChildAt(GObject* child, int index);
    // Without dispose the child stays alive, outside any tree.
    void removeChild(GObject* child, bool dispose = false);
    void removeChildAt(int index, bool dispose = false);
    void removeChildren(bool dispose = false);

    int numChildren() const { return static_cast<int>(m_children.size()); }
    const std::vector<std::unique_ptr<GObject>>& children() const { return m_children; }
    GObject* getChildAt(int index) const;
    // First direct child with this name; null on a miss.
    GObject* getChild(std::string_view name) const;
    // "a.b.c": child a, its child b, its child c; null on a miss.
    GObject* getChildByPath(std::string_view path) const;
    // By name, or by path when it has a dot; null on a miss or another type.
    template <class T>
    T* getChildAs(std::string_view nameOrPath) const;
    int getChildIndex(const GObject* child) const;
    void setChildIndex(GObject* child, int index);
    bool isAncestorOf(const GObject* obj) const;

    // ---- controllers and transitions ----
    Controller* getController(std::string_view name) const;
    Controller* getControllerAt(int index) const;
    const std::vector<std::unique_ptr<Controller>>& controllers() const { return m_controllers; }
    Controller* addController(std::string name, std::vector<std::string> pages, int selected = 0);
    Transition* getTransition(std::string_view name) const;
    Transition* getTransitionAt(int index) const;
    const std::vector<std::unique_ptr<Transition>>& transitions() const { return m_transitions; }
    Transition* addTransition(TransitionDef def);

    // ---- touches ----
    bool opaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    const std::optional<Rect>& hitArea() const { return m_hitArea; }
    void setHitArea(std::optional<Rect> area) { m_hitArea = area; }

    // ---- drawing order ----
    ChildrenRenderOrder childrenRenderOrder() const { return m_renderOrder; }
    void setChildrenRenderOrder(ChildrenRenderOrder order) { m_renderOrder = order; }
    int apexIndex() const { return m_apexIndex; }
    void setApexIndex(int index) { m_apexIndex = index; }
    // Index of the child drawn at position k (0 first, numChildren() - 1 on top).
    int childIndexAtDrawPosition(int k) const;

    // ---- overflow and scrolling ----
    OverflowType overflow() const { return m_overflow; }
    // Scroll makes a scroll pane (and drops an earlier one otherwise).
    void setOverflow(OverflowType overflow, ScrollType scroll = ScrollType::Vertical);
    bool clipsChildren() const { return m_overflow != OverflowType::Visible; }
    ScrollPane* scrollPane() const { return m_scrollPane.get(); }
    // Content space to component space: children sit at their position minus this.
    Vec2 scrollOffset() const { return m_scrollOffset; }
    // Bounds of the visible children, in content space.
    Rect childrenBounds() const;
    // Recomputes the scroll pane's content size (from the children by default).
    virtual void updateContentSize();

    // ---- for the builder and subclasses ----
    GObject* hitTest(Vec2 parentPoint) override;
    bool hitTestSelf(Vec2 local) const override;
    void handleEvent(EventType type, EventContext& context) override;
    // Appends an object that belongs to no tree yet.
    GObject* adoptChild(std::unique_ptr<GObject> child);
    // Called once the children of the component's definition exist: subclasses
    // find their parts (a button's title and icon, a progress bar's bar).
    virtual void constructExtension(const ComponentDef& def) { (void)def; }

protected:
    void setupType(const ObjectDesc& desc) override;
    void handleSizeChanged() override;
    void disposeContent() override;
    // The set of children or their order changed.
    virtual void handleChildrenChanged() {}
    // The scroll position changed.
    virtual void handleScrolled() {}

private:
    friend class GObject;
    friend class ScrollPane;
    friend class Stage;
    std::unique_ptr<GObject> detachChild(GObject* child);
    void insertChild(std::unique_ptr<GObject> child, int index);

    std::vector<std::unique_ptr<GObject>> m_children;
    std::vector<std::unique_ptr<Controller>> m_controllers;
    std::vector<std::unique_ptr<Transition>> m_transitions;
    std::unique_ptr<ScrollPane> m_scrollPane;
    std::optional<Rect> m_hitArea;
    Vec2 m_scrollOffset;
    OverflowType m_overflow = OverflowType::Visible;
    ChildrenRenderOrder m_renderOrder = ChildrenRenderOrder::Ascent;
    int m_apexIndex = 0;
    bool m_opaque = true;
    bool m_disposingChildren = false;
};

class ScrollPane {
public:
    ScrollPane(GComponent* owner, ScrollType type);
    ~ScrollPane();
    ScrollPane(const ScrollPane&) = delete;
    ScrollPane& operator=(const ScrollPane&) = delete;

    GComponent* owner() const { return m_owner; }
    ScrollType scrollType() const { return m_type; }

    float posX() const { return m_pos.x; }
    float posY() const { return m_pos.y; }
    // Clamped to 0 .. content - view. Animated scrolls take 0.3 s on the engine
    // clock and fire onScrollEnd when they arrive; immediate ones only onScroll.
    void setPosX(float x, bool animated = false);
    void setPosY(float y, bool animated = false);
    void setPos(float x, float y, bool animated = false);
    float percX() const;
    float percY() const;
    void setPercX(float p, bool animated = false);
    void setPercY(float p, bool animated = false);
    void scrollTop(bool animated = false) { setPosY(0, animated); }
    void scrollBottom(bool animated = false) { setPosY(maxPos().y, animated); }
    void scrollLeft(bool animated = false) { setPosX(0, animated); }
    void scrollRight(bool animated = false) { setPosX(maxPos().x, animated); }
    // Scrolls the least distance that brings the rectangle (content space) into
    // view; with setFirst it goes to the rectangle's top (or left) edge.
    void scrollToView(Rect rect, bool animated = false, bool setFirst = false);
    void scrollToView(GObject* child, bool animated = false, bool setFirst = false);
    bool isBottomMost() const { return m_pos.y >= maxPos().y - 0.5f; }
    bool isRightMost() const { return m_pos.x >= maxPos().x - 0.5f; }

    float viewWidth() const;
    float viewHeight() const;
    float contentWidth() const { return m_content.x; }
    float contentHeight() const { return m_content.y; }
    void setContentSize(float w, float h);

    // Finger scrolling (on by default).
    bool touchEffect() const { return m_touchEffect; }
    void setTouchEffect(bool on) { m_touchEffect = on; }
    bool isDragging() const { return m_dragging; }

    EventListener& onScroll() { return m_onScroll; }
    EventListener& onScrollEnd() { return m_onScrollEnd; }

    void handleTouch(EventType type, EventContext& context);

private:
    Vec2 maxPos() const;
    Vec2 clampPos(Vec2 p) const;
    void moveTo(Vec2 p, bool animated);
    void applyPos(Vec2 p);
    void fire(EventListener& listener, EventType type);

    GComponent* m_owner;
    ScrollType m_type;
    Vec2 m_pos;
    Vec2 m_content;
    bool m_touchEffect = true;
    bool m_dragging = false;
    bool m_pressed = false;
    Vec2 m_pressPoint;
    Vec2 m_pressPos;
    std::shared_ptr<GTweener> m_tweener;
    EventListener m_onScroll, m_onScrollEnd;
};

template <class T>
T* GComponent::getChildAs(std::string_view nameOrPath) const {
    GObject* obj = nameOrPath.find('.') == std::string_view::npos ? getChild(nameOrPath) : getChildByPath(nameOrPath);
    return obj ? obj->as<T>() : nullptr;
}

}  // namespace engine::gui
