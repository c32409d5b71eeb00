// SPDX-License-Identifier: MIT
// Windows and the root.
//
// The root (GRoot) is the top of the toolkit tree; its coordinates are the
// global ones. Its children from the bottom up: the roots of UI panels (by
// sorting order), then whatever is added (windows, popups). A modal window
// gets the modal layer (a full-screen graph) just below it, which takes every
// tap that would reach what lies under the window.
//
// A popup shows on top and closes when a touch begins outside it.
#pragma once

#include <string>
#include <vector>

#include "engine/gui/gcomponent.h"

namespace engine::gui {

class GGraph;
class Window;

class GRoot : public GComponent {
public:
    GRoot();
    ~GRoot() override;

    // The root of the current stage; null when no stage exists.
    static GRoot* inst();

    void showWindow(Window* win);
    void hideWindow(Window* win);
    void hideWindowImmediately(Window* win);
    void bringToFront(Window* win);
    Window* topWindow() const;
    bool hasModalWindow() const;
    GGraph* modalLayer();

    // Shows `popup` on top, below `target` (above it when there is no room
    // below, or when asked), or at the last touch point without a target.
    void showPopup(GObject* popup, GObject* target = nullptr, PopupDirection dir = PopupDirection::Auto);
    void togglePopup(GObject* popup, GObject* target = nullptr, PopupDirection dir = PopupDirection::Auto);
    // Null hides every popup.
    void hidePopup(GObject* popup = nullptr);
    bool hasAnyPopup() const;
    bool isPopup(const GObject* obj) const;
    // Closes the popups that do not contain `obj` (called when a touch begins on it).
    void closePopupsOutside(GObject* obj);

    // A UI panel's root: placed among the panels by sorting order.
    void addPanelRoot(GComponent* ui, int sortingOrder);
    void setPanelSortingOrder(GComponent* ui, int sortingOrder);

    void adjustModalLayer();

protected:
    void handleSizeChanged() override;
    void handleChildrenChanged() override;

private:
    struct PanelEntry {
        GComponent* ui;
        int order;
    };
    std::vector<PanelEntry> m_panels;
    std::vector<engine::Ref<GObject>> m_popups;
    engine::Ref<GGraph> m_modalLayer;
    bool m_adjusting = false;
};

class Window : public GComponent {
public:
    Window();

    GComponent* contentPane() const { return m_contentPane.get(); }
    // The earlier pane leaves the window and stays alive, outside any tree.
    void setContentPane(GComponent* pane);

    void show();
    void hide();
    void hideImmediately();
    bool isShowing() const;
    bool isTop() const;
    bool modal() const { return m_modal; }
    void setModal(bool modal);
    void bringToFront();
    void centerOn(GRoot* root, bool restraint = false);

    // While waiting, the window takes every tap on it and passes none to its content.
    void showModalWait();
    void closeModalWait();
    bool modalWaiting() const { return m_modalWaiting; }

    // Runs onInit once; show() calls it.
    void init();
    bool inited() const { return m_inited; }

    GObject* hitTest(Vec2 parentPoint) override;

protected:
    virtual void onInit() {}
    virtual void onShown() {}
    virtual void onHide() {}
    // Override to animate; the base shows at once (onShown) and hides at once.
    virtual void doShowAnimation() { onShown(); }
    virtual void doHideAnimation() { hideImmediately(); }

private:
    friend class GRoot;
    engine::Ref<GComponent> m_contentPane;
    bool m_modal = false;
    bool m_modalWaiting = false;
    bool m_inited = false;
};

}  // namespace engine::gui
