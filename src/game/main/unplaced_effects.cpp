// SPDX-License-Identifier: MIT
#include "game/main/unplaced_effects.h"

#include <algorithm>
#include <utility>

#include "engine/gui/basic.h"
#include "engine/gui/package.h"
#include "engine/log.h"
#include "framework/node/utils.h"
#include "framework/ui/ui_pool.h"

namespace catmerge {

// Runs a scattering icon flight and hosts particle effects inside UI components. starFly prepares
// the landing list and starts one tween chain per copy through singFly; a chain that lands, or
// finds its icon gone, reports its number to landed, which ends the flight once no entry is false.
// The particle widgets share build, which stores the objects that PlayEff and DoRecycle later work
// on.
void GainEff2Model::starFly(float /*num*/, float /*multiply*/, engine::Vec3 targetPos, const std::string& resName,
                            int times, CallBack2 endCallfunc, engine::gui::GObject* /*itemObj*/) {
    // Sized in full before the first copy starts, because a copy without an icon lands inside the
    // loop below. With two such copies the list goes from true, false to true, true, and only the
    // second ends the flight. A negative count is clamped, as it would otherwise convert to a huge
    // size.
    allFinished.assign(static_cast<std::size_t>(std::max(times, 0)), false);
    m_endCallfunc = std::move(endCallfunc);
    engine::gui::GComponent* node = m_selfNode.get();
    // The icons become children of the effect node, so the target must be in that node's
    // coordinates.
    const engine::Vec2 local =
        node ? node->globalToLocal({targetPos.x, targetPos.y}) : engine::Vec2{targetPos.x, targetPos.y};
    tag = 0;
    m_times = times;
    m_isFlyItemFinish = false;
    m_isFlyNumFinish = true;
    for (int i = 0; i < times; ++i) singFly(i, {local.x, local.y, 0}, resName, nullptr);
}

void GainEff2Model::singFly(int /*t*/, engine::Vec3 targetPos, const std::string& resName,
                            engine::gui::GObject* /*itemObj*/) {
    engine::gui::GComponent* node = m_selfNode.get();
    if (node == nullptr) return;
    engine::gui::GObject* obj = engine::gui::UIPackage::CreateObject("Common", "iconBase");
    // Numbers run from 1 since starFly resets the tag; copy 1 owns entry 0 of the list.
    const int number = ++tag;
    // A missing icon component still counts as landed, so the flight can end.
    if (obj == nullptr) return landed(number);
    if (auto* icon = obj->as<engine::gui::GComponent>())
        if (engine::gui::GObject* loader = icon->getChild("icon")) loader->setIcon(resName);
    node->addChild(obj);
    obj->setScale(0, 0);

    const engine::Ref<GainEff2Model> self(this);
    const engine::Ref<engine::gui::GObject> ref(obj);
    const engine::Vec2 target{targetPos.x, targetPos.y};
    // Captures the number by value, since the tag has moved on to later copies by the time this
    // one lands.
    auto land = [self, ref, number] {
        if (engine::gui::GObject* o = ref.get()) o->dispose();
        if (GainEff2Model* m = self.get()) m->landed(number);
    };
    // The icon already has this scale, so the zero-length tween changes nothing and only leads
    // into the callback that starts the motion.
    obj->tweenScale(obj->scale(), 0)->onComplete([ref, target, land] {
        engine::gui::GObject* o = ref.get();
        if (o == nullptr) return land();
        o->tweenScale({1, 1}, 0.5f);
        const auto scatterX =
            static_cast<float>(Utils::RandomRange(-static_cast<int>(kScatter), static_cast<int>(kScatter)));
        // The sideways move takes 0.8 s and the leap below 0.4 + 0.35 = 0.75 s, so the vertical
        // tweens are over before the flight to the target takes control of y.
        o->tweenMoveX(scatterX, 0.8f)->onComplete([ref, target, land] {
            engine::gui::GObject* icon = ref.get();
            if (icon == nullptr) return land();
            icon->tweenFade(1, 0)->onComplete([ref, target, land] {
                engine::gui::GObject* flying = ref.get();
                if (flying == nullptr) return land();
                flying->tweenMove(target, 0.5f)->onComplete(land);
            });
        });
        // Reports no landing when the icon is gone; the sideways chain alone does that.
        o->tweenMoveY(kLeapY, 0.4f)->onComplete([ref] {
            if (engine::gui::GObject* icon = ref.get())
                icon->tweenMoveY(
                    static_cast<float>(Utils::RandomRange(-static_cast<int>(kScatter), static_cast<int>(kScatter))),
                    0.35f);
        });
    });
}

bool GainEff2Model::isAllFinish() const {
    return std::find(allFinished.begin(), allFinished.end(), false) == allFinished.end();
}

// Drops numbers outside the list and repeated reports, so a copy that has already landed cannot
// trigger doEnd again.
void GainEff2Model::landed(int number) {
    const auto index = static_cast<std::size_t>(number - 1);
    if (number < 1 || index >= allFinished.size() || allFinished[index]) return;
    allFinished[index] = true;
    if (isAllFinish()) doEnd();
}

bool ParticleWidget::build(const char* templatePath) {
    engine::gui::GComponent* self = getFGUI();
    if (!self) {
        engine::Log::error(std::string("particle widget on '") + gameObject().name() + "': no owning UI component");
        return false;
    }
    // Stored before the graph is looked up, so DoRecycle can still return the component when the
    // rest of the build fails.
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
    // Empty after a failed build, in which case nothing plays.
    if (engine::GameObject* eff = mEffObj.get())
        for (auto* ps : eff->GetComponentsInChildren<engine::ugui::ParticleSystem>(true)) ps->Play();
}

void ParticleWidget::DoRecycle() {
    // The type is qualified because the plain name means the member function called here.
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
