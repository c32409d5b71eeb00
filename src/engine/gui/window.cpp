// SPDX-License-Identifier: MIT
#include "engine/gui/window.h"

#include <algorithm>

#include "engine/gui/basic.h"
#include "engine/gui/panel.h"
#include "engine/gui/stage.h"
#include "engine/log.h"

namespace engine::gui {

// ---- GRoot ----

GRoot::GRoot() : GComponent(ObjectType::Root) { setOpaque(false); }

GRoot::~GRoot() = default;

GRoot* GRoot::inst() {
    Stage* stage = Stage::current();
    return stage ? stage->root() : nullptr;
}

// The window is initialised before it joins the tree, and its show animation starts last, once its
// place and the modal layer are settled. Showing a window that is already on the root only raises
// it and plays the animation again.
void GRoot::showWindow(Window* win) {
    if (!win || win->isDisposed()) return;
    win->init();
    if (win->parent() == this) {
        bringToFront(win);
    } else {
        addChild(win);
    }
    adjustModalLayer();
    win->doShowAnimation();
}

// Goes through Window::hide, so an overridden hide animation still runs; hideWindowImmediately
// skips it.
void GRoot::hideWindow(Window* win) {
    if (win) win->hide();
}

void GRoot::hideWindowImmediately(Window* win) {
    // The parent check makes a second hide do nothing, so onHide runs once per removal.
    if (!win || win->parent() != this) return;
    removeChild(win);
    adjustModalLayer();
    win->onHide();
}

void GRoot::bringToFront(Window* win) {
    if (!win || win->parent() != this) return;
    // The last index draws on top under the default ascending order, so the window also rises
    // above open popups. The modal layer must be placed again afterwards because indices have
    // shifted.
    setChildIndex(win, numChildren() - 1);
    adjustModalLayer();
}

Window* GRoot::topWindow() const {
    for (int i = numChildren() - 1; i >= 0; --i)
        if (auto* w = getChildAt(i)->as<Window>()) return w;
    return nullptr;
}

bool GRoot::hasModalWindow() const {
    for (auto& c : children())
        if (auto* w = c->as<Window>(); w && w->modal()) return true;
    return false;
}

// Creates the layer on first use and keeps it for reuse. It is not added to the tree here;
// adjustModalLayer does that.
GGraph* GRoot::modalLayer() {
    if (!m_modalLayer) {
        GGraph* layer = make<GGraph>();
        layer->setName("ModalLayer");
        layer->drawRect(width(), height(), 0, Color{}, UIConfig::modalLayerColor);
        layer->setSize(width(), height());
        m_modalLayer = layer;
    }
    return m_modalLayer.get();
}

void GRoot::adjustModalLayer() {
    // Adding or removing the layer changes the root's children, and handleChildrenChanged calls
    // back into this method; the flag stops that recursion.
    if (m_adjusting) return;
    m_adjusting = true;
    // Only the topmost modal window counts, since the single layer goes just beneath it.
    int top = -1;
    for (int i = numChildren() - 1; i >= 0; --i)
        if (auto* w = getChildAt(i)->as<Window>(); w && w->modal()) {
            top = i;
            break;
        }
    if (top < 0) {
        if (GGraph* layer = m_modalLayer.get(); layer && layer->parent() == this) removeChild(layer);
    } else {
        GGraph* layer = modalLayer();
        // Redrawn on each pass so that the current root size and UIConfig colour apply.
        layer->drawRect(width(), height(), 0, Color{}, UIConfig::modalLayerColor);
        if (layer->parent() == this) {
            const int at = getChildIndex(layer);
            // Taking the layer out from below the window shifts the window down by one, hence top
            // - 1. With [A, layer, B, M], top is 3 and the layer moves to 2, giving [A, B, layer,
            // M]. A layer above the window takes the window's index and pushes it up.
            setChildIndex(layer, at < top ? top - 1 : top);
        } else {
            addChildAt(layer, top);
        }
    }
    m_adjusting = false;
}

void GRoot::showPopup(GObject* popup, GObject* target, PopupDirection dir) {
    if (!popup || popup->isDisposed() || popup == this) return;
    // Closes every open popup first, including this one if it is showing.
    hidePopup();
    Vec2 pos;
    if (target && !target->isDisposed()) {
        const Rect r = target->globalBounds();
        pos = {r.x, r.y + r.height};
        // Auto flips upward only when the popup does not fit below but does fit above. On a root
        // 600 high, a target at y 550 with height 30 and a popup of 100 would end at 680, so the
        // popup goes to y 450. If neither side fits, it stays below.
        const bool roomBelow = pos.y + popup->height() <= height();
        if (dir == PopupDirection::Up || (dir == PopupDirection::Auto && !roomBelow && r.y - popup->height() >= 0))
            pos.y = r.y - popup->height();
    } else if (Stage* stage = Stage::current()) {
        pos = stage->lastTouchPosition();
    }
    // The inner max keeps the upper bound from falling under 0, which std::clamp requires; a popup
    // wider than the root starts at x 0.
    pos.x = std::clamp(pos.x, 0.0f, std::max(0.0f, width() - popup->width()));
    popup->setPosition(pos);
    addChild(popup);
    m_popups.emplace_back(popup);
}

void GRoot::togglePopup(GObject* popup, GObject* target, PopupDirection dir) {
    if (isPopup(popup)) {
        hidePopup(popup);
        return;
    }
    showPopup(popup, target, dir);
}

void GRoot::hidePopup(GObject* popup) {
    std::vector<engine::Ref<GObject>> closing;
    for (auto& r : m_popups)
        if (r && (!popup || r.get() == popup)) closing.push_back(r);
    // Entries leave the list before the objects leave the tree, so isPopup is already false for
    // them while removeChild runs. Entries that have become null are dropped too.
    std::erase_if(m_popups, [&](const engine::Ref<GObject>& r) { return !r || !popup || r.get() == popup; });
    for (auto& r : closing)
        if (GObject* p = r.get(); p && p->parent() == this) removeChild(p);
}

bool GRoot::hasAnyPopup() const {
    return std::any_of(m_popups.begin(), m_popups.end(), [](const auto& r) { return static_cast<bool>(r); });
}

bool GRoot::isPopup(const GObject* obj) const {
    return obj && std::any_of(m_popups.begin(), m_popups.end(), [&](const auto& r) { return r.get() == obj; });
}

void GRoot::closePopupsOutside(GObject* obj) {
    if (!hasAnyPopup()) return;
    // Collected first because hidePopup erases from m_popups, which would break a loop over it. A
    // null obj lies inside no popup, so all of them close.
    std::vector<GObject*> outside;
    for (auto& r : m_popups) {
        GObject* p = r.get();
        if (!p) continue;
        bool inside = false;
        for (GObject* o = obj; o; o = o->parent())
            if (o == p) inside = true;
        if (!inside) outside.push_back(p);
    }
    for (GObject* p : outside) hidePopup(p);
}

void GRoot::addPanelRoot(GComponent* ui, int sortingOrder) {
    if (!ui) return;
    // Drops the panel's earlier entry so that it does not count itself when its new index is
    // worked out.
    std::erase_if(m_panels, [&](const PanelEntry& e) { return e.ui == ui; });
    int index = 0;
    for (auto& e : m_panels)
        if (e.order <= sortingOrder) ++index;
    m_panels.push_back({ui, sortingOrder});
    if (ui->parent() == this) {
        setChildIndex(ui, index);
    } else {
        addChildAt(ui, index);
    }
}

void GRoot::setPanelSortingOrder(GComponent* ui, int sortingOrder) {
    for (auto& e : m_panels)
        if (e.ui == ui) {
            addPanelRoot(ui, sortingOrder);
            // Must leave the loop here: addPanelRoot has changed m_panels and the iterators are no
            // longer valid.
            return;
        }
}

void GRoot::handleSizeChanged() {
    GComponent::handleSizeChanged();
    // A layer that was never needed is not created just to be resized.
    if (GGraph* layer = m_modalLayer.get()) {
        layer->setSize(width(), height());
        layer->drawRect(width(), height(), 0, Color{}, UIConfig::modalLayerColor);
    }
}

void GRoot::handleChildrenChanged() {
    // Panels that left the root are forgotten (only compared by address, never read).
    std::erase_if(m_panels, [&](const PanelEntry& e) { return getChildIndex(e.ui) < 0; });
    // A modal window that went away (disposed, removed) takes its layer with it.
    if (!m_adjusting && m_modalLayer) adjustModalLayer();
}

// ---- Window ----

Window::Window() : GComponent(ObjectType::Window) {}

void Window::setContentPane(GComponent* pane) {
    if (pane == m_contentPane.get()) return;
    if (GComponent* old = m_contentPane.get(); old && old->parent() == this) removeChild(old);
    m_contentPane = pane;
    if (pane) {
        // Index 0 puts the pane beneath the window's other children. The window takes the pane's
        // size only if it has none of its own in either direction.
        addChildAt(pane, 0);
        if (width() == 0 && height() == 0) setSize(pane->width(), pane->height());
    }
}

void Window::init() {
    if (m_inited) return;
    // Set before onInit, so a show() made from inside onInit does not run it again.
    m_inited = true;
    onInit();
}

void Window::show() {
    if (GRoot* root = GRoot::inst()) root->showWindow(this);
}

void Window::hide() {
    if (isShowing()) doHideAnimation();
}

void Window::hideImmediately() {
    if (GRoot* root = GRoot::inst()) root->hideWindowImmediately(this);
}

bool Window::isShowing() const {
    // Only a direct child of the root counts as showing. During an overridden hide animation this
    // stays true until the window is actually removed.
    GRoot* root = GRoot::inst();
    return root && parent() == root;
}

bool Window::isTop() const {
    GRoot* root = GRoot::inst();
    return root && root->topWindow() == this;
}

void Window::setModal(bool modal) {
    m_modal = modal;
    // A hidden window only stores the flag; showWindow places the layer later. isShowing has
    // already proved that the root exists.
    if (isShowing()) GRoot::inst()->adjustModalLayer();
}

void Window::bringToFront() {
    if (GRoot* root = GRoot::inst()) root->bringToFront(this);
}

void Window::centerOn(GRoot* root, bool restraint) {
    if (!root) return;
    // Uses the scaled size: on a root 800 wide, a width of 300 at scale 2 gives x 100. With
    // restraint, a window larger than the root starts at 0 instead of a negative position, keeping
    // its top left corner visible.
    float x = (root->width() - width() * scaleX()) / 2;
    float y = (root->height() - height() * scaleY()) / 2;
    if (restraint) {
        x = std::max(0.0f, x);
        y = std::max(0.0f, y);
    }
    setPosition(x, y);
}

void Window::showModalWait() { m_modalWaiting = true; }
void Window::closeModalWait() { m_modalWaiting = false; }

GObject* Window::hitTest(Vec2 parentPoint) {
    // While waiting, the children are not asked at all; the window answers for its own area, and
    // points outside it still fall through to what lies below.
    if (!m_modalWaiting) return GComponent::hitTest(parentPoint);
    if (!touchable() || !internallyVisible()) return nullptr;
    return GObject::hitTestSelf(parentToLocal(parentPoint)) ? this : nullptr;
}

}  // namespace engine::gui
