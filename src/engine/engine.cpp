// SPDX-License-Identifier: MIT
#include "engine/engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core_internal.h"

namespace engine {

using detail::Core;
using detail::guarded;

namespace {

// Live engines, most recent last. Engines are made and dropped on the main thread.
std::vector<Engine*>& liveEngines() {
    // The pointers are not owned: an engine adds itself as its constructor's last step and leaves
    // in its destructor. current() returns the newest one, so dropping that makes the one before
    // it current again.
    static std::vector<Engine*> engines;
    return engines;
}

double systemUnixNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

// ---- WallClock ----

double WallClock::now() const {
    if (m_system) return systemUnixNow() + m_shift;
    const double engineSeconds = m_engine ? m_engine->time().unscaledTime : 0;
    return m_start + engineSeconds + m_shift;
}

// Solves now() for the field that makes it equal to unix, so the clock runs on from there. In
// virtual mode that is m_start: set(1000) at 40 s of unscaled time stores 960, and 10 s later
// now() gives 1010. In system mode it is the shift. A non-finite time changes nothing.
void WallClock::set(double unix) {
    if (!std::isfinite(unix)) {
        Log::error("WallClock::set: not a finite time");
        return;
    }
    if (m_system) {
        m_shift = unix - systemUnixNow();
    } else {
        m_start = unix - (m_engine ? m_engine->time().unscaledTime : 0);
        m_shift = 0;
    }
}

// ---- Engine ----

Engine::Engine() : m_impl(std::make_unique<detail::EngineImpl>()) {
    m_wallClock.m_engine = this;
    m_impl->active = std::make_unique<Scene>(*this, "Main");
    m_impl->active->m_loaded = true;
    m_impl->kept = std::make_unique<Scene>(*this, "DontDestroyOnLoad");
    m_impl->kept->m_loaded = true;
    liveEngines().push_back(this);
}

// The order matters to hooks that run during teardown. tearingDown comes first, so a loadScene
// from OnDestroy is dropped; the active scene's objects go before the kept ones; and the engine
// leaves the live list last, so it is still in the list that current() reads while hooks run.
Engine::~Engine() {
    auto& im = *m_impl;
    im.tearingDown = true;
    im.hasPendingLoad = false;
    im.asyncOps.clear();
    // Every object goes through OnDisable and OnDestroy, as at a scene change.
    Core::destroySceneObjects(*im.active);
    Core::destroySceneObjects(*im.kept);
    im.destroyQueue.clear();
    im.active.reset();
    im.kept.reset();
    for (auto& s : im.routines)
        if (s->running) Core::endRoutine(s);
    im.routines.clear();
    im.invokeHeap.clear();
    im.invokeIncoming.clear();
    im.pendingStart.clear();
    {
        std::lock_guard lock(im.postMutex);
        im.posted.clear();
    }
    auto& live = liveEngines();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

Engine* Engine::current() {
    auto& live = liveEngines();
    return live.empty() ? nullptr : live.back();
}

void Engine::tick(float dt) {
    auto& im = *m_impl;
    // Systems, hooks and posted work run inside the frame, and a nested tick would change the
    // clock fields under them.
    if (im.inFrame) {
        Log::error("Engine::tick: called from inside a frame; ignored");
        return;
    }
    if (!std::isfinite(dt) || dt < 0) {
        Log::error("Engine::tick: bad frame time; running a frame of 0 s");
        dt = 0;
    }
    im.inFrame = true;
    Time& t = m_time;
    ++t.frameCount;
    t.unscaledDeltaTime = dt;
    t.deltaTime = dt * t.timeScale;
    t.time += t.deltaTime;
    t.unscaledTime += dt;
    t.realtimeSinceStartup = t.unscaledTime;

    // 1. Input
    Core::runSystems(*this, FrameStage::Input);

    // 2. Fixed steps, from scaled time; the remainder carries to the next frame.
    // A component starts before its first fixed step as well as before its first Update.
    Core::runStarts(*this);
    // A step of 0 or less turns fixed steps off; the loop below would never end with it.
    if (t.fixedDeltaTime > 0) {
        im.fixedAccumulator += t.deltaTime;
        const float frameDelta = t.deltaTime;
        const double step = t.fixedDeltaTime;
        // With a step of 0.02 s, a frame of 0.05 s runs two steps and leaves 0.01 s; a next frame
        // of 0.03 s brings that to 0.04 and runs two more. The epsilon lets a step run when
        // rounding leaves the accumulator a hair short, so it can end just below 0 and is clamped
        // afterwards.
        while (im.fixedAccumulator + detail::kTimeEpsilon >= step) {
            im.fixedAccumulator -= step;
            t.fixedTime += step;
            // FixedUpdate reads the fixed step through deltaTime; the frame's own delta is put
            // back after the loop for Update and the later stages.
            t.deltaTime = t.fixedDeltaTime;
            Core::runHookPass(*this, Hook::FixedUpdate);
        }
        if (im.fixedAccumulator < 0) im.fixedAccumulator = 0;
        t.deltaTime = frameDelta;
    }

    // 3. Start, then Update
    Core::runStarts(*this);
    Core::runHookPass(*this, Hook::Update);

    // 4. Named calls and routines
    Core::runInvokes(*this);
    Core::runRoutines(*this);

    // 5. Tweens and timers
    Core::runSystems(*this, FrameStage::Tweens);

    // 6. LateUpdate
    Core::runHookPass(*this, Hook::LateUpdate);

    // 7. Completions, then work posted from other threads
    Core::runSystems(*this, FrameStage::Completions);
    Core::drainPosted(*this);

    // 8. End of frame
    Core::runEndOfFrameRoutines(*this);
    Core::runSystems(*this, FrameStage::EndOfFrame);
    Core::processDestroyQueue(*this);
    Core::runSceneChanges(*this);
    // dispatchToComponents walks the registry by index, so holes are closed here, after the
    // frame's passes. A table of 100 entries is compacted from 13 holes on (13 * 8 = 104), a very
    // large one from 257.
    if (im.registryHoles * 8 > im.registry.size() || im.registryHoles > 256) Core::compactRegistry(im);
    Core::compactHooks(im);
    im.inFrame = false;
}

// Splits the time into whole frames plus a remainder: at 60 fps, advance(0.04) ticks twice with
// 1/60 s and once with about 0.0067 s. A duration of 0 runs no frame.
void Engine::advance(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) {
        Log::error("Engine::advance: bad duration");
        return;
    }
    const int fps = m_time.targetFrameRate > 0 ? m_time.targetFrameRate : 60;
    const double step = 1.0 / fps;
    double remaining = seconds;
    while (remaining > 0) {
        // The last frame takes the rest, so that advance(1) lands on 1 s and not a hair past it.
        const double d = remaining <= step * 1.0001 ? remaining : step;
        tick(static_cast<float>(d));
        remaining -= d;
    }
}

void Engine::runFrames(int frames) {
    const int fps = m_time.targetFrameRate > 0 ? m_time.targetFrameRate : 60;
    for (int i = 0; i < frames; ++i) tick(1.0f / static_cast<float>(fps));
}

void Engine::setTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0) {
        Log::error("Engine::setTimeScale: the scale must be a finite number >= 0");
        return;
    }
    m_time.timeScale = scale;
}

void Engine::setTargetFrameRate(int fps) { m_time.targetFrameRate = fps; }

void Engine::addSystem(FrameStage stage, FrameSystem* system) {
    if (!system) {
        Log::error("Engine::addSystem: null system");
        return;
    }
    auto& v = m_impl->systems;
    // The pair is the key: registering again in the same stage does nothing, while the same system
    // in another stage gets a slot of its own.
    if (std::find(v.begin(), v.end(), std::make_pair(stage, system)) != v.end()) return;
    v.emplace_back(stage, system);
}

// Takes the system out of all its stages. During a pass the slots are only nulled, since erasing
// would shift the ones runSystems has yet to reach by index; runSystems sweeps them out when the
// outermost pass ends.
void Engine::removeSystem(FrameSystem* system) {
    auto& im = *m_impl;
    for (auto& slot : im.systems)
        if (slot.second == system) slot.second = nullptr;
    if (im.systemPassDepth == 0) std::erase_if(im.systems, [](auto& slot) { return !slot.second; });
}

void Engine::post(std::function<void()> work) {
    if (!work) return;
    std::lock_guard lock(m_impl->postMutex);
    m_impl->posted.push_back(std::move(work));
}

namespace {

template <class F>
void dispatchToComponents(detail::EngineImpl& im, const char* what, F&& call) {
    // A positive depth makes loadScene wait, so a callback cannot switch scenes in the middle of
    // this loop.
    ++im.dispatchDepth;
    // Counted once, so components registered by a callback do not get this event. Slots are read
    // afresh by index because the registry may grow meanwhile.
    const std::size_t n = im.registry.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = im.registry[i].component;
        if (!c || !Core::receivesEvents(*c)) continue;
        guarded(what, im.registry[i].object, [&] { call(c); });
    }
    --im.dispatchDepth;
}

}  // namespace

void Engine::sendFocus(bool focus) {
    dispatchToComponents(*m_impl, "OnApplicationFocus", [&](Component* c) { c->OnApplicationFocus(focus); });
}

void Engine::sendPause(bool paused) {
    dispatchToComponents(*m_impl, "OnApplicationPause", [&](Component* c) { c->OnApplicationPause(paused); });
}

void Engine::sendQuit() {
    dispatchToComponents(*m_impl, "OnApplicationQuit", [](Component* c) { c->OnApplicationQuit(); });
}

// The parent or the scene owns the object; the caller gets a plain pointer. A child takes its
// parent's scene, so one made under a kept object lands in the kept scene.
GameObject* Engine::createObject(std::string name, GameObject* parent) {
    auto& im = *m_impl;
    if (parent && (&parent->engine() != this || !parent->alive())) {
        Log::error("createObject('" + name + "'): the parent belongs to another engine or is gone");
        return nullptr;
    }
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* go = owned.get();
    if (parent) {
        go->m_parent = parent;
        go->m_scene = parent->m_scene;
        parent->m_children.push_back(std::move(owned));
        Core::childrenChanged(parent);
    } else {
        Scene* scene = im.building ? im.building : im.active.get();
        go->m_scene = scene;
        scene->m_roots.push_back(std::move(owned));
    }
    return go;
}

void Engine::registerScene(std::string name, SceneBuilder builder) {
    if (name.empty() || !builder) {
        Log::error("registerScene: a scene needs a name and a builder");
        return;
    }
    m_impl->builders[std::move(name)] = std::move(builder);
}

bool Engine::hasScene(std::string_view name) const { return m_impl->builders.find(name) != m_impl->builders.end(); }

void Engine::loadScene(std::string_view name) {
    auto& im = *m_impl;
    if (!hasScene(name)) {
        Log::error("loadScene: no scene named '" + std::string(name) + "'");
        return;
    }
    if (im.tearingDown) return;
    // Switching now would destroy objects whose hooks may still be on the stack. The request waits
    // for runSceneChanges, and a later one overwrites it, so only the last name asked for is
    // loaded.
    if (im.inFrame || im.dispatchDepth > 0 || im.building) {
        im.hasPendingLoad = true;
        im.pendingLoad = std::string(name);
        return;
    }
    Core::switchScene(*this, std::string(name));
}

std::shared_ptr<AsyncOperation> Engine::loadSceneAsync(std::string_view name) {
    if (!hasScene(name)) {
        Log::error("loadSceneAsync: no scene named '" + std::string(name) + "'");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    op->m_scene = std::string(name);
    if (!m_impl->tearingDown) m_impl->asyncOps.push_back(op);
    return op;
}

Scene* Engine::activeScene() const { return m_impl->active.get(); }

Scene& Engine::keptScene() { return *m_impl->kept; }

std::vector<Scene*> Engine::loadedScenes() const {
    std::vector<Scene*> out;
    if (m_impl->active) out.push_back(m_impl->active.get());
    if (m_impl->kept) out.push_back(m_impl->kept.get());
    return out;
}

// ---- Core: frame parts ----

namespace detail {

void Core::runSystems(Engine& e, FrameStage stage) {
    auto& im = impl(e);
    ++im.systemPassDepth;
    // Systems added by onFrame land behind n and wait for the next pass of their stage. The slot
    // is copied below, as such an addition can reallocate the vector.
    const std::size_t n = im.systems.size();
    for (std::size_t i = 0; i < n; ++i) {
        auto [s, sys] = im.systems[i];
        if (s != stage || !sys) continue;
        try {
            sys->onFrame(e);
        } catch (const std::exception& ex) {
            Log::write(LogKind::Exception, std::string("frame system: ") + ex.what());
        } catch (...) {
            Log::write(LogKind::Exception, "frame system: unknown exception");
        }
    }
    if (--im.systemPassDepth == 0) std::erase_if(im.systems, [](auto& slot) { return !slot.second; });
}

void Core::runStarts(Engine& e) {
    auto& im = impl(e);
    // Taking the whole list first keeps it stable during the loop. Anything queued while these
    // Starts run waits in pendingStart for the next call.
    auto list = std::move(im.pendingStart);
    im.pendingStart.clear();
    for (auto& r : list) {
        Component* c = r.get();
        if (!c) continue;
        c->m_startQueued = false;
        if (c->m_started || !c->m_enabledCalled || c->m_dying) continue;
        // Marked before the call, so a Start that fails is not run a second time.
        c->m_started = true;
        Core::refreshSlot(*c);
        guarded("Start", &c->gameObject(), [&] { c->Start(); });
    }
}

void Core::drainPosted(Engine& e) {
    auto& im = impl(e);
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(im.postMutex);
        // The swap keeps the lock short and lets work call post() without blocking on a mutex its
        // own thread holds. Work posted meanwhile runs in the next frame.
        work.swap(im.posted);
    }
    for (auto& w : work) {
        try {
            w();
        } catch (const std::exception& ex) {
            Log::write(LogKind::Exception, std::string("posted work: ") + ex.what());
        } catch (...) {
            Log::write(LogKind::Exception, "posted work: unknown exception");
        }
    }
}

void Core::runSceneChanges(Engine& e) {
    auto& im = impl(e);
    if (im.hasPendingLoad) {
        // Cleared before the switch, so a loadScene made by the builder stays pending for the next
        // frame instead of being wiped.
        im.hasPendingLoad = false;
        switchScene(e, im.pendingLoad);
    }
    // One activation per frame, in the order the loads were asked for; a held
    // load keeps the ones behind it waiting.
    if (!im.asyncOps.empty()) {
        auto op = im.asyncOps.front();
        if (!op->m_allow) {
            op->m_progress = 0.9f;
        } else {
            // Off the queue before the switch; the local pointer keeps the handle alive. Done is
            // set after the builder has run, so the completion finds the new scene in place. It is
            // set even when the builder threw, because switchScene logs that and returns normally.
            im.asyncOps.erase(im.asyncOps.begin());
            switchScene(e, op->m_scene);
            op->m_progress = 1;
            op->m_done = true;
            if (op->completed) {
                auto done = op->completed;
                try {
                    done();
                } catch (const std::exception& ex) {
                    Log::write(LogKind::Exception, std::string("scene load completion: ") + ex.what());
                } catch (...) {
                    Log::write(LogKind::Exception, "scene load completion: unknown exception");
                }
            }
        }
    }
}

void Core::switchScene(Engine& e, const std::string& name) {
    auto& im = impl(e);
    auto it = im.builders.find(name);
    if (it == im.builders.end()) {
        Log::error("loadScene: no scene named '" + name + "'");
        return;
    }
    auto builder = it->second;  // a builder may register scenes while it runs
    std::unique_ptr<Scene> old = std::move(im.active);
    // The new scene becomes active before the old objects are destroyed, so their hooks get this
    // still empty scene from activeScene() rather than null, and a root object they create lands
    // in it.
    im.active = std::make_unique<Scene>(e, name);
    im.active->m_loaded = true;
    if (old) {
        old->m_loaded = false;
        destroySceneObjects(*old);
        old.reset();
    }
    // While this is set, a loadScene from the builder is held back, even outside a frame. A
    // builder that throws leaves the scene active with whatever it had built so far.
    im.building = im.active.get();
    try {
        builder(e, *im.active);
    } catch (const std::exception& ex) {
        Log::write(LogKind::Exception, "scene '" + name + "' builder: " + ex.what());
    } catch (...) {
        Log::write(LogKind::Exception, "scene '" + name + "' builder: unknown exception");
    }
    im.building = nullptr;
}

void Core::destroySceneObjects(Scene& scene) {
    // Hooks may park new roots here; give up on hooks after a generous number of rounds.
    for (int guard = 0; guard < 100000 && !scene.m_roots.empty(); ++guard) destroyNow(scene.m_roots.front().get());
    scene.m_roots.clear();
}

}  // namespace detail

}  // namespace engine
