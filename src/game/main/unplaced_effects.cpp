// SPDX-License-Identifier: MIT
#include "game/main/unplaced_effects.h"

#include "engine/gui/basic.h"
#include "engine/log.h"
#include "framework/ui/ui_pool.h"

namespace catmerge {

bool ParticleWidget::build(const char* templatePath) {
    engine::gui::GComponent* self = getFGUI();
    if (!self) {
        engine::Log::error(std::string("particle widget on '") + gameObject().name() + "': no owning UI component");
        return false;
    }
    mSelf = engine::Ref<engine::gui::GComponent>(self);
    auto* graph = self->getChild("n0") ? self->getChild("n0")->as<engine::gui::GGraph>() : nullptr;
    if (!graph) {
        engine::Log::error(std::string("particle widget on '") + gameObject().name() + "': no graph \"n0\"");
        return false;
    }
    engine::GameObject* eff = generate(templatePath);
    if (!eff) {
        engine::Log::error(std::string("particle widget: no effect template \"") + templatePath + "\"");
        return false;
    }
    eff->transform().setLocalScale(engine::Vec3::one() * 196);
    graph->setNativeObject(eff);
    mEffObj = engine::Ref<engine::GameObject>(eff);
    mParticle =
        engine::Ref<engine::ugui::ParticleSystem>(eff->GetComponentInChildren<engine::ugui::ParticleSystem>(true));
    return true;
}

void ParticleWidget::PlayEff() {
    if (engine::GameObject* eff = mEffObj.get())
        for (auto* ps : eff->GetComponentsInChildren<engine::ugui::ParticleSystem>(true)) ps->Play();
}

void ParticleWidget::DoRecycle() {
    catmerge::UIPool* pool = UIPool();
    if (!pool) {
        engine::Log::error("particle widget: no UI pool to return to");
        return;
    }
    if (engine::gui::GComponent* self = mSelf.get()) pool->push(self);
}

void BombEff::onCreated() { build(kTemplate); }

void EnergyEff::onCreated() {
    if (build(kTemplate)) PlayEff();
}

void EffectLayer::doInit(const std::any& param) {
    GDialog::doInit(param);
    boundUI("Common", "UIBase");
    showBg(false);
}

}  // namespace catmerge
