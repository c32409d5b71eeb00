// SPDX-License-Identifier: MIT
// GDialog: the base of every game dialog, and UIWindow, the toolkit window that
// hosts one dialog over the game screen.
//
// UIWindow::create<T>(param) builds the window, adds the dialog component T to
// the window's scene object (T's onCreated runs at once), lays the window out in
// the 1080-unit design width with a background graph "bg" that darkens the
// screen to 60 % black in 0.6 s, and runs T's doInit(param) and onShowUpAni().
// The caller shows the window. When doInit or the animation throws, the error
// is logged ("open dialog except: ..."), the half-made dialog destroys itself
// and the error goes on to the caller.
//
// The dialog's lifeBegin and, 0.01 s later, inited follow when the engine
// starts the component, after doInit.
//
// Closing (DestorySelf): the window's close callback runs, any modal wait ends,
// the window is disposed of and forgotten; then, once only, the dialog's scene
// object is destroyed (the node's bus registrations go with it). Closing twice
// destroys once. The dialog and the window hold each other weakly.
#pragma once

#include <any>
#include <exception>
#include <functional>
#include <string>

#include "engine/gui/basic.h"
#include "engine/gui/gcomponent.h"
#include "engine/gui/window.h"
#include "engine/log.h"
#include "framework/node/glayout.h"

namespace catmerge {

class GDialog;

class UIWindow : public engine::gui::Window {
public:
    template <class T>
    static UIWindow* create(const std::any& param);

    // Runs _closeCallBack(none) when one is set.
    void OnClose();

    CallBack2 _closeCallBack;
    // The hosted dialog; null once it is gone.
    engine::Ref<GDialog> dialog;

    // Steps of create() that do not depend on the dialog's class (toolkit internals).
    static UIWindow* makeWindow();
    void layOut();
    // Logs "open dialog except:" and destroys the half-made dialog.
    static void failDialog(GDialog* dialog, const std::exception& error);
};

class GDialog : public GLayout {
public:
    virtual void closeDialog();
    virtual void DestorySelf();
    // GameConst::MAIN_FONT.
    virtual std::string setCurrentPageFont();
    virtual void doInit(const std::any& param) { (void)param; }
    virtual void onShow() {}
    // Pops the dialog component up: scale 0.2 -> its own scale in 0.3 s (quadratic
    // out), alpha 0 -> 1 in 0.5 s (quadratic in), untouchable until the scale
    // tween ends, then onShowUpAniEnd(). Without a dialog component: nothing.
    virtual void onShowUpAni();
    virtual void onShowUpAniEnd() {}
    // Creates component `name` of package `path` in the window's content pane,
    // full width, below the notch when isNeedFixNotch(). Null (logged) when the
    // component is missing or the dialog has no window.
    virtual engine::gui::GComponent* boundUI(const std::string& path, const std::string& name);
    virtual void boundUIAsyn(const std::string& path, const std::string& name,
                             std::function<void(engine::gui::GComponent*)> callback);
    virtual bool isNeedFixNotch() { return true; }
    virtual void setUIObjectHeightToFixNotch(engine::gui::GObject* gobj);

    // The child of m_dialogUI with that name; null on a miss.
    engine::gui::GObject* getChild(const std::string& name) const;
    // The child of m_dialogUI at `path` (a name or a dotted path) as a T; null,
    // with an error in the log naming the dialog, when there is none of that type.
    template <class T>
    T* requireChild(const std::string& path) const;
    void fixNotchByGComponent(engine::gui::GComponent* component);
    void showBg(bool val);
    // Shows the banner object template in the graph at child path `name`.
    void RenderBanner(const std::string& name);

    engine::Ref<engine::gui::GComponent> m_dialogUI;
    std::string dialogName;
    engine::Ref<UIWindow> m_window;
    bool hasDestroy = false;
    engine::Ref<engine::GameObject> bannerBgWrapper;

    static constexpr const char* kBannerTemplate = "effect/banner/Prefabs/TitleTime";
};

template <class T>
T* GDialog::requireChild(const std::string& path) const {
    engine::gui::GComponent* ui = m_dialogUI.get();
    T* child = ui ? ui->getChildAs<T>(path) : nullptr;
    if (child == nullptr)
        engine::Log::error("dialog '" + dialogName + "': no child '" + path + "' of the type the dialog needs");
    return child;
}

template <class T>
UIWindow* UIWindow::create(const std::any& param) {
    static_assert(std::is_base_of_v<GDialog, T>, "a dialog derives from GDialog");
    UIWindow* win = makeWindow();
    engine::GameObject* go = win->displayObject();
    if (go == nullptr) {
        win->dispose();
        throw std::runtime_error("open dialog except: the window has no scene object");
    }
    T* dlg = go->AddComponent<T>();
    dlg->m_window = engine::Ref<UIWindow>(win);
    win->dialog = engine::Ref<GDialog>(dlg);
    win->layOut();
    try {
        dlg->doInit(param);
        dlg->onShowUpAni();
    } catch (const std::exception& e) {
        failDialog(dlg, e);
        throw;
    }
    return win;
}

}  // namespace catmerge
