// SPDX-License-Identifier: MIT
#include "framework/ui/gdialog.h"

#include "engine/engine.h"
#include "engine/gui/basic.h"
#include "engine/gui/package.h"
#include "engine/gui/stage.h"
#include "engine/gui/tween.h"
#include "framework/app/player.h"
#include "framework/app/res_mgr.h"
#include "framework/node/game_const.h"

namespace catmerge {

namespace {

// Builds the window around a dialog, fills it, animates it and takes it down. The order matters:
// makeWindow sets the scale, layOut creates the content pane, and only then can boundUI place a
// component in that pane. Both binding methods store the component in m_dialogUI, on which the
// pop-up animation, the notch corrections and the child lookups depend; until it is set they do
// nothing or report a miss.
constexpr float kDesignWidth = static_cast<float>(GameConst::DesignWidth);
constexpr float kBgFadeSeconds = 0.6f;
constexpr engine::gui::Color kBgColor{0, 0, 0, 0.6f};

// Zero when there is no player node, so the layout then has no notch offset.
float notchHeight() {
    Player* root = GNode::player();
    return root ? static_cast<float>(root->NotchHeight) : 0.0f;
}

// Screen size in pixels; the design size when no engine runs.
std::pair<float, float> screenSize() {
    engine::Engine* e = engine::Engine::current();
    if (e == nullptr) return {kDesignWidth, static_cast<float>(GameConst::DesignHeight)};
    const auto& s = e->screen();
    return {static_cast<float>(s.width), static_cast<float>(s.height)};
}

}  // namespace

// ---- UIWindow ----

UIWindow* UIWindow::makeWindow() {
    auto* win = engine::gui::make<UIWindow>();
    const auto [w, h] = screenSize();
    // A screen 540 pixels wide gives 540 / 1080 = 0.5, so content of design width just fills it. A
    // width of zero falls back to 1.
    const float scale = w > 0 ? w / kDesignWidth : 1.0f;
    win->setScale(scale, scale);
    (void)h;
    return win;
}

void UIWindow::layOut() {
    const auto [w, h] = screenSize();
    // The height is in design units, so that the window's scale brings it back to the screen's:
    // 540 x 1200 pixels give 1080 * 1200 / 540 = 2400 units, and 2400 * 0.5 = 1200 pixels.
    setSize(kDesignWidth, w > 0 ? kDesignWidth * h / w : static_cast<float>(GameConst::DesignHeight));

    auto* pane = engine::gui::make<engine::gui::GComponent>();
    pane->setSize(width(), height());
    setContentPane(pane);

    auto* bg = engine::gui::make<engine::gui::GGraph>();
    // showBg finds the graph by this name.
    bg->setName("bg");
    bg->drawRect(width(), height(), 0, engine::gui::Color{0, 0, 0, 0}, kBgColor);
    // Fades the graph's own alpha from 0 to 1; the 0.6 in kBgColor still applies, so the end state
    // is 60 % black.
    bg->setAlpha(0);
    pane->addChild(bg);
    bg->tweenFade(1, kBgFadeSeconds)->setEase(engine::gui::EaseType::Linear);
}

void UIWindow::OnClose() {
    if (_closeCallBack) _closeCallBack({});
}

void UIWindow::failDialog(GDialog* dialog, const std::exception& error) {
    engine::Log::error(std::string("open dialog except:") + error.what());
    // Goes through DestorySelf and not a bare Destroy, so that the window is disposed of too.
    if (dialog != nullptr) dialog->DestorySelf();
}

// ---- GDialog ----

void GDialog::closeDialog() { DestorySelf(); }

void GDialog::DestorySelf() {
    if (UIWindow* win = m_window.get()) {
        // Forget the window first: a close callback that closes again finds none.
        m_window.reset();
        win->OnClose();
        win->closeModalWait();
        win->dispose();
    }
    // The window part is guarded by m_window, this part by hasDestroy. If the close callback
    // closes the dialog again, the nested call skips the window, sets the flag and requests the
    // destruction; the outer call then returns here.
    if (hasDestroy) return;
    hasDestroy = true;
    engine::Destroy(&gameObject());
}

std::string GDialog::setCurrentPageFont() { return GameConst::MAIN_FONT; }

void GDialog::onShowUpAni() {
    engine::gui::GComponent* comp = m_dialogUI.get();
    if (comp == nullptr) return;
    // Read before the scale is overwritten, since it is the tween's target.
    const engine::gui::Vec2 endScale = comp->scale();
    comp->setScale(0.2f, 0.2f);
    comp->setTouchable(false);
    // The centre pivot makes the component grow from its middle.
    comp->setPivot(0.5f, 0.5f);
    comp->setAlpha(0);
    comp->tweenFade(1, 0.5f)->setEase(engine::gui::EaseType::QuadIn);
    // The dialog may be closed while the tween runs, so the callback holds weak references and
    // checks both. It fires after 0.3 s, when the fade still has 0.2 s to go.
    const engine::Ref<engine::gui::GComponent> target(comp);
    const engine::Ref<GDialog> self(this);
    comp->tweenScale(endScale, 0.3f)->setEase(engine::gui::EaseType::QuadOut).onComplete([target, self] {
        if (engine::gui::GComponent* c = target.get()) c->setTouchable(true);
        if (GDialog* d = self.get()) d->onShowUpAniEnd();
    });
}

engine::gui::GComponent* GDialog::boundUI(const std::string& path, const std::string& name) {
    // Set before the checks, so later log messages can name the dialog even if binding fails.
    dialogName = name;
    UIWindow* win = m_window.get();
    engine::gui::GComponent* pane = win ? win->contentPane() : nullptr;
    if (pane == nullptr) {
        engine::Log::error("boundUI: the dialog '" + name + "' has no window");
        return nullptr;
    }
    engine::gui::GComponent* comp = generateGUI(path, name);
    if (comp == nullptr) return nullptr;
    pane->addChild(comp);
    comp->setWidth(pane->width());
    const float notch = notchHeight();
    if (isNeedFixNotch()) {
        // With a pane of 2400 units and a notch of 90, the component is 2310 high at y = 90, and
        // its lower edge stays at 2400.
        comp->setHeight(pane->height() - notch);
        comp->setY(notch);
    } else {
        comp->setHeight(pane->height());
        comp->setY(0);
    }
    m_dialogUI = engine::Ref<engine::gui::GComponent>(comp);
    return comp;
}

void GDialog::boundUIAsyn(const std::string& path, const std::string& name,
                          std::function<void(engine::gui::GComponent*)> callback) {
    const engine::Ref<GDialog> self(this);
    // By the time the component arrives the dialog or its window may be gone. The object then has
    // no owner and is disposed of here.
    generateGUIAsync(path, name, [self, path, name, callback](engine::gui::GObject* obj) {
        GDialog* dlg = self.get();
        UIWindow* win = dlg ? dlg->m_window.get() : nullptr;
        auto* comp = obj ? obj->as<engine::gui::GComponent>() : nullptr;
        if (dlg == nullptr || win == nullptr || comp == nullptr) {
            if (obj != nullptr) obj->dispose();
            if (dlg != nullptr)
                engine::Log::error("boundUIAsyn: no component '" + name + "' in package '" + path + "' or no window");
            return;
        }
        dlg->dialogName = name;
        engine::gui::GComponent* old = win->contentPane();
        // Unlike boundUI, this replaces the whole pane, including the "bg" graph made by layOut.
        // The component keeps its own width.
        win->setContentPane(comp);
        if (old != nullptr && old != comp) old->dispose();
        win->show();
        const float notch = notchHeight();
        if (dlg->isNeedFixNotch()) {
            comp->setHeight(comp->height() - notch);
            comp->setY(notch);
        } else {
            comp->setY(0);
        }
        // Stored before the callback runs, so the callback can already use getChild.
        dlg->m_dialogUI = engine::Ref<engine::gui::GComponent>(comp);
        if (callback) callback(comp);
    });
}

void GDialog::setUIObjectHeightToFixNotch(engine::gui::GObject* gobj) {
    engine::gui::GComponent* ui = m_dialogUI.get();
    if (gobj == nullptr || ui == nullptr) return;
    const float notch = notchHeight();
    // Stretches a child back over the notch: in a dialog component 2310 high at y = 90, the child
    // becomes 2400 high at y = -90 and so starts at the pane's top.
    gobj->setHeight(ui->height() + notch);
    gobj->setY(-notch);
}

engine::gui::GObject* GDialog::getChild(const std::string& name) const {
    engine::gui::GComponent* ui = m_dialogUI.get();
    return ui ? ui->getChild(name) : nullptr;
}

void GDialog::fixNotchByGComponent(engine::gui::GComponent* component) {
    // When isNeedFixNotch() is true the dialog component already sits below the notch, and a
    // second offset would move the content twice.
    if (component == nullptr || isNeedFixNotch()) return;
    const float notch = notchHeight();
    if (notch != 0) component->setY(notch);
}

void GDialog::showBg(bool val) {
    UIWindow* win = m_window.get();
    engine::gui::GComponent* pane = win ? win->contentPane() : nullptr;
    if (engine::gui::GObject* bg = pane ? pane->getChild("bg") : nullptr) bg->setVisible(val);
}

void GDialog::RenderBanner(const std::string& name) {
    engine::gui::GComponent* ui = m_dialogUI.get();
    auto* holder = ui ? ui->getChildAs<engine::gui::GGraph>(name) : nullptr;
    // The holder is checked before the banner is generated, so a wrong name leaves no stray object
    // behind.
    if (holder == nullptr) {
        engine::Log::error("RenderBanner: no graph '" + name + "' in the dialog '" + dialogName + "'");
        return;
    }
    engine::GameObject* banner = ResMgr::generate(kBannerTemplate);
    if (banner == nullptr) {
        engine::Log::error(std::string("RenderBanner: no object template at ") + kBannerTemplate);
        return;
    }
    holder->setNativeObject(banner);
    bannerBgWrapper = engine::Ref<engine::GameObject>(banner);
}

}  // namespace catmerge
