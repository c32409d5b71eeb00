// SPDX-License-Identifier: MIT
#include "game/main/fly_eff.h"

#include <cmath>
#include <stdexcept>

#include "engine/engine.h"
#include "engine/gui/controller.h"
#include "engine/gui/loader.h"
#include "engine/gui/package.h"
#include "engine/gui/stage.h"
#include "engine/log.h"
#include "engine/template.h"
#include "engine/ugui/template_values.h"
#include "framework/state/data_presenter.h"
#include "framework/ui/ui_layer.h"

namespace catmerge {

namespace gui = engine::gui;
using engine::Vec3;

namespace {

// Flies rewards across the screen and reports when they land, in two independent ways.
// ItemFlyEffLayer::Fly opens a dialog whose doInit builds a particle burst; after a short delay
// ParticleTarget::play starts it, LateUpdate steers the particles to the target, and CloseEffect
// calls back into onFlyEnd, which credits the reward and removes the layer. GainEffModel instead
// tweens separate icons inside its own component and ends once both the icons and its transition
// are done. Delayed callbacks hold Refs and test them, because the objects may be gone by the time
// they run.
float length(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
bool isZero(Vec3 v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// The flight templates name the game's own components; register them with the
// template registry before the first one is made (the resource manager adds
// the engine's and the framework's when it reads a template).
void ensureFlightComponents() {
    engine::ComponentRegistry& r = engine::ComponentRegistry::global();
    // Each name is tested before it is added, so this can run for every flight.
    if (!r.has("ParticleTarget")) {
        using engine::field;
        r.add<ParticleTarget>("ParticleTarget", field("speed", &ParticleTarget::speed),
                              field("delayTime", &ParticleTarget::delayTime),
                              field("stayTime", &ParticleTarget::stayTime));
    }
    if (!r.has("BaseEff")) r.add<BaseEff>("BaseEff");
}

}  // namespace

// ---- ParticleTarget ----

void ParticleTarget::onCreated() {
    // The name must stay equal to the string given to Invoke, which is how the delayed close
    // reaches this method.
    exposeMethod("CloseEffect", [this] { CloseEffect(); });
    if (auto* sys = GetComponent<engine::ugui::ParticleSystem>()) {
        particleSys = engine::Ref<engine::ugui::ParticleSystem>(sys);
        particles.resize(static_cast<std::size_t>(sys->maxParticles()));
    }
}

void ParticleTarget::play(engine::GameObject* targetTran, CallBack2 func, const std::string& music) {
    targetTransform = engine::Ref<engine::GameObject>(targetTran);
    engine::ugui::ParticleSystem* sys = particleSys.get();
    // The target's position is read once, here, so a target that moves later is not followed.
    // Without a target the burst converges on its own system, or on this object when there is no
    // system either.
    targetPosition =
        targetTran ? targetTran->transform().position() : (sys ? sys->transform().position() : transform().position());
    mMusic = music;
    closeBackfunc = std::move(func);
    _counter = 0;
    m_closeScheduled = false;
    m_hadParticles = false;
    if (sys == nullptr) {
        // Nothing to steer: land at once rather than never crediting the reward.
        m_closeScheduled = true;
        Invoke("CloseEffect", kCloseDelay);
        return;
    }
    // The limit may have been raised since onCreated sized the buffer: doInit sets it from the
    // requested number before play runs.
    if (particles.size() < static_cast<std::size_t>(sys->maxParticles()))
        particles.resize(static_cast<std::size_t>(sys->maxParticles()));
    sys->Play();
    m_playing = true;
}

void ParticleTarget::LateUpdate() {
    engine::ugui::ParticleSystem* sys = particleSys.get();
    if (sys == nullptr || !m_playing) return;
    if (!sys->IsAlive()) {
        // The burst is over with particles that never arrived (a frame longer
        // than their lifetime emitted and ended them at once): land anyway.
        scheduleClose();
        return;
    }
    if (sys->isPlaying()) steer(engine().time().deltaTime);
}

void ParticleTarget::scheduleClose() {
    // LateUpdate can come here on many frames, and the flag lets only the first one schedule the
    // close.
    if (m_closeScheduled || !closeBackfunc) return;
    m_closeScheduled = true;
    Invoke("CloseEffect", kCloseDelay);
}

void ParticleTarget::steer(float dt) {
    engine::ugui::ParticleSystem* sys = particleSys.get();
    if (sys == nullptr) return;
    if (particles.size() < static_cast<std::size_t>(sys->maxParticles()))
        particles.resize(static_cast<std::size_t>(sys->maxParticles()));
    // The particles are edited in this buffer, and the changes count only once SetParticles hands
    // them back at the end.
    const int n = sys->GetParticles(particles.data(), static_cast<int>(particles.size()));
    if (n == 0) {
        // Every particle is gone before arriving (a frame longer than their
        // lifetime): the burst is over, so the flight lands.
        if (m_hadParticles) scheduleClose();
        return;
    }
    m_hadParticles = true;
    for (int i = 0; i < n; ++i) {
        engine::ugui::Particle& p = particles[static_cast<std::size_t>(i)];
        const float age = p.age();
        // Two ages shape the path: past stayTime the burst's own motion stops, and up to delayTime
        // the particle is not steered. With stayTime 0.5 and delayTime 0.8 it drifts for 0.5 s,
        // hangs for 0.3 s, then flies.
        if (age > stayTime) p.velocity = {};
        if (age <= delayTime) continue;
        const Vec3 d{targetPosition.x - p.position.x, targetPosition.y - p.position.y, targetPosition.z - p.position.z};
        // The first particle steered sets the distance for all of them, so they share one speed.
        // With speed 2 and a distance of 5 that is 10 units a second, which covers the way in
        // about 1 / speed = 0.5 s however far the target is.
        if (isZero(directio)) {
            directio = d;
            lengthToTarget = length(d);
        }
        const float dist = length(d);
        const float v = speed * lengthToTarget;
        // A particle that moved past the target (its velocity now points away)
        // or that this frame's step would carry past it has arrived.
        const bool passed = !isZero(p.velocity) && dot(p.velocity, d) < 0;
        // At 10 units a second and a frame of 0.1 s the step is 1 unit, so a particle 0.8 away
        // counts as arrived instead of overshooting and turning back.
        const bool reaches = v * dt >= dist;
        if (dist >= kArriveDistance && !passed && !reaches) {
            // Scales the offset to length v: for d = (3, 4, 0), dist 5 and v 10, k is 2 and the
            // velocity (6, 8, 0). With speed and dt not negative, dist is above zero here, since a
            // particle at distance 0 counts as reaching.
            const float k = v / dist;
            p.velocity = {d.x * k, d.y * k, d.z * k};
            continue;
        }
        p.velocity = {};
        p.position = targetPosition;
        ++_counter;
        // A particle resting on the target passes here again on later frames; the map keeps its
        // sound to one per index. The index is noted even when there is no sound to play.
        if (!audioDictionary.contains(i)) {
            if (!mMusic.empty()) AudioPlayEff(mMusic, 1);
            audioDictionary.emplace(i, mMusic);
        }
        if (_counter >= n) scheduleClose();
    }
    sys->SetParticles(particles.data(), n);
}

void ParticleTarget::CloseEffect() {
    // Cleared first, so LateUpdate stops steering a burst that is being shut down.
    m_playing = false;
    if (auto* sys = particleSys.get()) sys->Stop();
    gameObject().SetActive(false);
    // The callback is taken out of the member before it runs, so a second CloseEffect finds
    // nothing to call and the reward is not reported twice. The explicit null is needed because a
    // moved-from function has no guaranteed state.
    CallBack2 fn = std::move(closeBackfunc);
    closeBackfunc = nullptr;
    if (fn) fn(std::any{});
}

// ---- ItemFlyEffLayer ----

void ItemFlyEffLayer::doInit(const std::any& param) {
    GDialog::doInit(param);
    showBg(false);
    const auto* req = std::any_cast<ItemFlyEffLayerParam>(&param);
    // any_cast matches the exact type only, so a pointer to the parameter or a related struct is
    // refused as well.
    if (req == nullptr) throw std::invalid_argument("ItemFlyEffLayer: the parameter is no ItemFlyEffLayerParam");
    m_param = *req;
    loadModule("common/img/Common");
    gui::GComponent* ui = boundUI("Common", "UIBase_2");
    if (ui != nullptr) {
        m_dialogUI = engine::Ref<gui::GComponent>(ui);
        // Touch is turned off here and on the window below, since the flight is only for show and
        // should not take the player's taps.
        ui->setTouchable(false);
    }
    if (UIWindow* win = m_window.get()) win->setTouchable(false);
    flyEndEv = m_param.flyEndEv;

    const bool gold = m_param.type == ItemType::GOLD;
    const std::string music = gold ? "jinbi" : "zuanshi";
    ensureFlightComponents();
    engine::GameObject* fx = generate(gold ? kGoldTemplate : kOtherTemplate);
    ParticleTarget* attractor = nullptr;
    if (fx != nullptr) {
        m_effect = engine::Ref<engine::GameObject>(fx);
        // -1 keeps the template's own particle limit.
        if (m_param.number != -1)
            if (auto* sys = fx->GetComponentInChildren<engine::ugui::ParticleSystem>(true))
                sys->setMaxParticles(m_param.number);
        attractor = fx->GetComponentInChildren<ParticleTarget>(true);
        gui::GComponent* host = ui;
        if (host == nullptr) {
            // Nowhere to show it: no burst, the end step credits at once below.
            engine::Destroy(fx);
            m_effect.reset();
            attractor = nullptr;
        } else {
            auto* graph = gui::make<gui::GGraph>();
            host->addChild(graph);
            const Vec3 s = m_param.startPosition;
            // A zero start means that none was given, and the burst begins in the middle: a host
            // of 750 by 1334 puts it at (375, 667). A real start at the origin cannot be told from
            // this case.
            if (isZero(s))
                graph->setPosition(host->width() / 2, host->height() / 2);
            else
                graph->setPosition(s.x, s.y);
            graph->setNativeObject(fx);
            // Drops the template's own offset, so the graph's position alone decides where the
            // burst starts.
            fx->transform().setLocalPosition({});
            m_holder = engine::Ref<gui::GGraph>(graph);
        }
    } else {
        engine::Log::error(std::string("ItemFlyEffLayer: no flight template ") +
                           (gold ? kGoldTemplate : kOtherTemplate));
    }

    const engine::Ref<ItemFlyEffLayer> self(this);
    // With no attractor this Ref is empty, and the delayed callback below then goes straight to
    // onFlyEnd.
    const engine::Ref<ParticleTarget> target(attractor);
    doDelayCallBack(
        kPlayDelay,
        [self, target, music](const std::any&) {
            ItemFlyEffLayer* layer = self.get();
            if (layer == nullptr) return;
            CallBack2 end = [self](const std::any&) {
                if (ItemFlyEffLayer* l = self.get()) l->onFlyEnd();
            };
            if (ParticleTarget* t = target.get())
                t->play(layer->m_param.tranform.get(), end, music);
            else
                layer->onFlyEnd();  // a template without an attractor still credits the reward
        },
        "default", this);
}

void ItemFlyEffLayer::Fly(const ItemFlyEffLayerParam& param) {
    // The same choice as in onFlyEnd: a flyEndEv takes the place of the store credit, so a caller
    // that passes one must add the amount itself. Capturing param by reference is enough, because
    // the lambda does not outlive this call.
    auto landNow = [&param] {
        if (param.flyEndEv) {
            param.flyEndEv(std::any{});
        } else if (DataPresenter* store = dataPresenter()) {
            store->AddItemDataByType(param.type, param.amount);
        }
    };
    if (UILayer::instance() == nullptr) {
        engine::Log::error("ItemFlyEffLayer: no dialog queue for the flight; the reward is credited at once");
        landNow();
        return;
    }
    try {
        openDialog<ItemFlyEffLayer>(param, false, true, "default");
    } catch (const std::exception& e) {
        engine::Log::error(std::string("ItemFlyEffLayer: the flight did not open (") + e.what() +
                           "); the reward is credited at once");
        landNow();
    }
}

void ItemFlyEffLayer::onFlyEnd() {
    // Guards the credit: a second call would add the amount again.
    if (m_ended) return;
    m_ended = true;
    if (flyEndEv) {
        flyEndEv(std::any{});
    } else if (DataPresenter* store = dataPresenter()) {
        store->AddItemDataByType(m_param.type, m_param.amount);
    }
    // Comes last, as the lines above still read the layer's members.
    DestorySelf();
}

// ---- GainEffModel ----

void GainEffModel::onCreated() {
    gui::GObject* owner = gui::GObject::fromDisplayObject(&gameObject());
    auto* node = owner ? owner->as<gui::GComponent>() : nullptr;
    // Without a component of its own the model keeps an empty m_selfNode, and singFly then does
    // nothing.
    if (node == nullptr) return;
    m_selfNode = engine::Ref<gui::GComponent>(node);
    // Children n0 to n9 that are graphs mark the points where icons spread out. Missing ones are
    // skipped, so the list may hold fewer than ten.
    for (int i = 0; i < 10; ++i)
        if (auto* g = dynamic_cast<gui::GGraph*>(node->getChild("n" + std::to_string(i)))) m_tagList.emplace_back(g);
}

void GainEffModel::starFly(float /*num*/, float /*multiply*/, Vec3 targetPos, const std::string& resName, int times,
                           CallBack2 endCallfunc, gui::GObject* itemObj) {
    m_endCallfunc = std::move(endCallfunc);
    gui::GComponent* node = m_selfNode.get();
    // The icons become children of this component, so the global target has to be in its
    // coordinates.
    const engine::Vec2 local =
        node ? node->globalToLocal({targetPos.x, targetPos.y}) : engine::Vec2{targetPos.x, targetPos.y};
    // The counters and flags are set before the loop, because singFly already raises tag. With no
    // icons to fly, that half counts as finished from the start.
    tag = 0;
    m_times = times;
    m_isFlyItemFinish = times <= 0;
    m_isFlyNumFinish = false;
    for (int i = 0; i < times; ++i) singFly(i, {local.x, local.y, 0}, resName, itemObj);
    const engine::Ref<GainEffModel> self(this);
    // The end needs both halves, and whichever finishes second calls doEnd. A missing t0 counts as
    // finished at once, so it cannot hold back the end.
    auto numDone = [self] {
        GainEffModel* m = self.get();
        if (m == nullptr) return;
        m->m_isFlyNumFinish = true;
        if (m->isAllFinish()) m->doEnd();
    };
    gui::Transition* t0 = node ? node->getTransition("t0") : nullptr;
    if (t0 != nullptr)
        t0->play(numDone);
    else
        numDone();
}

void GainEffModel::singFly(int t, Vec3 targetPos, const std::string& resName, gui::GObject* itemObj) {
    gui::GComponent* node = m_selfNode.get();
    if (node == nullptr) return;
    engine::Vec2 spread{targetPos.x, targetPos.y};
    // Icons share the points in turn: with ten points, icon 12 uses point 2. With no points the
    // spread position stays the target itself.
    if (!m_tagList.empty())
        if (gui::GGraph* g = m_tagList[static_cast<std::size_t>(t) % m_tagList.size()].get()) spread = g->position();
    const engine::Vec2 target{targetPos.x, targetPos.y};
    if (itemObj != nullptr) {
        node->addChild(itemObj);
        itemObj->setPivot(0.5f, 0.5f, true);
        const int number = ++tag;
        flyIcon(itemObj, number, t, spread, target, true);
        return;
    }
    const engine::Ref<GainEffModel> self(this);
    gui::UIPackage::CreateObjectAsync("Common", "iconBase", [self, t, spread, target, resName](gui::GObject* obj) {
        GainEffModel* m = self.get();
        gui::GComponent* host = m ? m->m_selfNode.get() : nullptr;
        if (m == nullptr || host == nullptr) {
            // The model went away while the icon was being created, so nothing else would take
            // ownership of the new object.
            if (obj) obj->dispose();
            return;
        }
        // A missing icon component still counts, so the flight can end.
        const int number = ++m->tag;
        if (obj == nullptr) {
            m->iconLanded(number);
            return;
        }
        if (auto* icon = obj->as<gui::GComponent>())
            if (gui::GObject* loader = icon->getChild("icon")) loader->setIcon(resName);
        host->addChild(obj);
        // Starts invisible and grows to full size in flyIcon.
        obj->setScale(0, 0);
        m->flyIcon(obj, number, t, spread, target, false);
    });
}

void GainEffModel::flyIcon(gui::GObject* icon, int number, int t, engine::Vec2 spread, engine::Vec2 target,
                           bool ownIcon) {
    const engine::Ref<GainEffModel> self(this);
    const engine::Ref<gui::GObject> ref(icon);
    // The icon goes first, because the last landing can end the run and dispose of the whole
    // component. A landing is counted even when the icon is already gone.
    auto land = [self, ref, number] {
        if (gui::GObject* o = ref.get()) o->dispose();
        if (GainEffModel* m = self.get()) m->iconLanded(number);
    };
    // Icons leave 0.1 s apart. Icon 3 waits 0.3 s, spreads for 0.6 s and flies for 1.0 s, landing
    // 1.9 s after its tweens were set up.
    const float wait = static_cast<float>(t) * 0.1f;
    if (ownIcon) {
        // A supplied item skips the spread: it scales to 0.3 where it stands, then flies to the
        // target.
        icon->tweenScale({0.3f, 0.3f}, 0.3f)->setDelay(wait).onComplete([ref, target, land] {
            gui::GObject* o = ref.get();
            if (o == nullptr) return land();
            o->tweenMove(target, 0.3f)->onComplete(land);
        });
        return;
    }
    icon->tweenScale({1, 1}, 0.6f)->setDelay(wait);
    // Growing and spreading share their delay and length, so the flight needs to be chained to
    // only one of them.
    icon->tweenMove(spread, 0.6f)->setDelay(wait).onComplete([ref, target, land] {
        gui::GObject* o = ref.get();
        if (o == nullptr) return land();
        o->tweenMove(target, 1.0f)->onComplete(land);
    });
}

void GainEffModel::iconLanded(int number) {
    // Only the icon with the highest number completes this half: with m_times 5, landings 1 to 4
    // return here.
    if (number < m_times) return;
    m_isFlyItemFinish = true;
    if (isAllFinish()) doEnd();
}

void GainEffModel::doEnd() {
    if (m_ended) return;
    m_ended = true;
    // The flag and the emptied member keep the end callback to a single run, even if it leads back
    // here.
    CallBack2 fn = std::move(m_endCallfunc);
    m_endCallfunc = nullptr;
    if (fn) fn(std::any{});
    // Looked up after the callback, which may itself have removed the component.
    if (gui::GComponent* node = m_selfNode.get()) node->dispose();
}

}  // namespace catmerge
