// SPDX-License-Identifier: MIT
#include "game/dialogs/synthesis_dragon_dialog.h"

#include <stdexcept>

#include "engine/gui/controller.h"
#include "engine/gui/tween.h"
#include "game/dialogs/achievement_dialog.h"

namespace catmerge {

namespace gui = engine::gui;

namespace {

// Shows one dragon picture chosen by the caller's type, holds it, fades the whole dialog out and
// closes itself without any input. doInit places the picture and starts a delayed call; that call
// starts the fade, and the end of the fade closes the dialog. The caller's close callback is kept
// from doInit until DestorySelf, which hands the score back.
constexpr float kIconScale = 2.3f;

struct DragonLook {
    const char* url;
    float scale;
    float dx, dy;
};

// An unlisted type falls through to the blue look, so a picture is chosen for every value. The
// offsets are added to the icon's designed position: with type 1, an icon at (300, 400) moves to
// (260, 550).
DragonLook lookOf(std::int32_t dragonType) {
    switch (dragonType) {
    case 1: return {"ui://Game/reddragon_ske", 1.5f, -40, 150};
    case 2: return {"ui://Game/greendragon_ske", kIconScale, 0, 0};
    case 3: return {"ui://Game/yellowdragon_ske", 2.8f, -10, 250};
    case 4: return {"ui://Game/parydragon_ske", 2.8f, 0, 230};
    default: return {"ui://Game/bluedragon_ske", 2.8f, 40, 0};
    }
}

}  // namespace

void SynthesisDragonDialog::doInit(const std::any& param) {
    GDialog::doInit(param);
    // The pointer form of any_cast gives null on a wrong type instead of throwing, so the
    // exception raised here can name the dialog.
    const auto* p = std::any_cast<AchieveDlgParam>(&param);
    if (p == nullptr) throw std::invalid_argument("synthesis dialog: the parameter is no AchieveDlgParam");
    // Both packages are needed: the component comes from the achievement package, while the dragon
    // URLs point into Game.
    loadModule(kPackagePath);
    loadModule(kGamePackagePath);
    gui::GComponent* ui = boundUI("achievement", "SynthesisDialog");
    if (ui == nullptr) throw std::runtime_error("the synthesis component 'achievement/SynthesisDialog' is missing");
    if (UIWindow* win = m_window.get()) win->setName("SynthesisDialog");

    dragonIcon = engine::Ref<gui::GLoader>(ui->getChildAs<gui::GLoader>("dragonIcon"));
    m_closeCallback = p->closeCallfunc;
    if (gui::GLoader* icon = dragonIcon.get()) {
        const DragonLook look = lookOf(p->dragonType);
        icon->setURL(look.url);
        icon->setScale(look.scale, look.scale);
        icon->setPosition(icon->x() + look.dx, icon->y() + look.dy);
    }

    if (gui::GObject* bg = ui->getChild("dialogBg")) bg->setVisible(false);
    if (auto* title = ui->getChildAs<gui::GComponent>("title")) {
        setLgObj(title->getChildAs<gui::GTextField>("title"), "congratulation");
        if (gui::GObject* sub = title->getChild("subTitle")) sub->setText("[" + getLanguageStr("congratulation") + "]");
        if (gui::Controller* status = title->getController("status")) status->setSelectedPage("unVisiable");
    }

    const engine::Ref<SynthesisDragonDialog> self(this);
    doDelayCallBack(
        kShowSeconds,
        [self](const std::any&) {
            SynthesisDragonDialog* dlg = self.get();
            // With no content left to fade, the dialog closes at once, because the fade's
            // completion would otherwise be the only thing to close it.
            gui::GComponent* content = dlg ? dlg->m_dialogUI.get() : nullptr;
            if (content == nullptr) {
                if (dlg != nullptr) dlg->closeDialog();
                return;
            }
            content->tweenFade(0, kFadeSeconds)->setEase(gui::EaseType::Linear).onComplete([self] {
                if (SynthesisDragonDialog* d = self.get()) d->closeDialog();
            });
        },
        "default", this);
}

void SynthesisDragonDialog::DestorySelf() {
    // The callback goes out before the base class tears the dialog down, while its members are
    // still in place.
    handBackScore(m_closeCallback, m_score, "synthesis dialog");
    GDialog::DestorySelf();
}

}  // namespace catmerge
