// SPDX-License-Identifier: MIT
#include "framework/node/delay_timers.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "common/process_state.h"
#include "engine/log.h"

namespace catmerge {

namespace {

// Runs named timers out of two lists. schedule adds an entry, onFrame fires those that are due,
// and remove, pause and resume change entries by name. Callbacks may call back into the registry,
// so while m_inPass is set m_timers neither grows nor shrinks: new timers wait in m_pending, and
// ended ones are only marked dead until the pass is over. current and find hand out the registry
// through one weak handle, checked against the active scene each time.
constexpr double kSlack = 1e-6;
constexpr const char* kObjectName = "__timers";
constexpr const char* kTag = "timeCounter";

engine::Ref<DelayTimers>& currentRef() {
    static engine::Ref<DelayTimers> ref;
    return ref;
}

// A weak handle to the registry object of the active scene; made again on demand.
CATMERGE_PROCESS_STATE_PROBED(
    DelayTimers, StateLayer::Framework, [] { currentRef().reset(); }, [] { DelayTimers::current(); },
    [] { return currentRef().get() == nullptr; });

// A usable registry: alive, not being destroyed, in the active scene of its engine.
bool usable(DelayTimers* t, engine::Engine& e) {
    // The handle can still point at a registry that is being destroyed or belongs to another
    // scene; refusing it makes current() build a new one.
    return t != nullptr && !t->isDestroying() && !t->gameObject().isDestroying() &&
           t->gameObject().scene() == e.activeScene();
}

double sanitize(double seconds, const char* what) {
    // A NaN due time would fail the comparison in onFrame and the timer would never fire, so it
    // becomes 0; a negative time becomes 0 without a log.
    if (std::isnan(seconds)) {
        engine::Log::error(std::string("named timer: ") + what + " is not a number; 0 is used");
        return 0;
    }
    return seconds < 0 ? 0 : seconds;
}

}  // namespace

DelayTimers::DelayTimers() = default;

DelayTimers::~DelayTimers() { detach(); }

DelayTimers* DelayTimers::find() {
    engine::Engine* e = engine::Engine::current();
    if (e == nullptr) return nullptr;
    DelayTimers* t = currentRef().get();
    return usable(t, *e) ? t : nullptr;
}

DelayTimers* DelayTimers::current() {
    engine::Engine* e = engine::Engine::current();
    if (e == nullptr || e->activeScene() == nullptr) return nullptr;
    if (DelayTimers* t = find()) return t;
    engine::GameObject* go = e->createObject(kObjectName);
    if (go == nullptr) return nullptr;
    go->setTag(kTag);
    auto* t = go->AddComponent<DelayTimers>();
    t->m_engine = e;
    e->addSystem(engine::FrameStage::Tweens, t);
    t->m_registered = true;
    currentRef() = engine::Ref<DelayTimers>(t);
    return t;
}

void DelayTimers::OnDestroy() {
    // The scene is going: every pending timer ends without calling back.
    for (Timer& t : m_timers) t.dead = true;
    m_pending.clear();
    detach();
}

void DelayTimers::detach() {
    // Runs from OnDestroy and again from the destructor; the flag makes the second call do
    // nothing.
    if (m_registered && m_engine != nullptr) m_engine->removeSystem(this);
    m_registered = false;
}

double DelayTimers::now() const { return m_engine ? m_engine->time().time : 0.0; }

void DelayTimers::schedule(Kind kind, double first, double period, int calls, CallBack2 callback, std::string name,
                           const engine::Object* owner) {
    Timer t;
    t.id = m_nextId++;
    t.name = std::move(name);
    t.kind = kind;
    t.due = now() + sanitize(first, "the delay");
    t.period = sanitize(period, "the period");
    // A Counted timer with 3 calls counts 3, 2, 1, 0 and ends at 0; a negative count is never
    // lowered and so never ends.
    t.callsLeft = kind == Kind::Once ? 1 : calls;
    t.callback = std::move(callback);
    if (owner != nullptr) {
        t.hasOwner = true;
        // The liveness record is shared, so it can still be read after the owner itself is gone.
        t.owner = owner->liveness();
    }
    (m_inPass ? m_pending : m_timers).push_back(std::move(t));
}

template <class F>
void DelayTimers::forEachLive(F&& f) {
    for (Timer& t : m_timers)
        if (!t.dead) f(t);
    for (Timer& t : m_pending)
        if (!t.dead) f(t);
}

int DelayTimers::remove(const std::string& name) {
    int removed = 0;
    forEachLive([&](Timer& t) {
        if (t.name != name) return;
        t.dead = true;
        ++removed;
    });
    // During a pass onFrame holds a reference into m_timers, so erasing is left to its end;
    // m_pending is not being walked and can shrink at once.
    if (!m_inPass) std::erase_if(m_timers, [](const Timer& t) { return t.dead; });
    std::erase_if(m_pending, [](const Timer& t) { return t.dead; });
    return removed;
}

void DelayTimers::pause(const std::string& name) {
    const double at = now();
    forEachLive([&](Timer& t) {
        if (t.name != name || t.paused) return;
        // Due at 10 and paused at 7 keeps 3 s; resumed at 20 the timer is due at 23.
        t.remaining = std::max(0.0, t.due - at);
        t.paused = true;
    });
}

void DelayTimers::resume(const std::string& name) {
    const double at = now();
    forEachLive([&](Timer& t) {
        if (t.name != name || !t.paused) return;
        t.due = at + t.remaining;
        t.paused = false;
    });
}

std::vector<DelayTimers::Info> DelayTimers::list() const {
    std::vector<Info> out;
    const double at = now();
    auto add = [&](const Timer& t) {
        if (t.dead || (t.hasOwner && !t.owner->alive)) return;
        Info info;
        info.name = t.name;
        info.kind = t.kind;
        info.remaining = t.paused ? t.remaining : std::max(0.0, t.due - at);
        info.callsLeft = t.kind == Kind::Counted ? t.callsLeft : -1;
        info.paused = t.paused;
        out.push_back(std::move(info));
    };
    for (const Timer& t : m_timers) add(t);
    for (const Timer& t : m_pending) add(t);
    return out;
}

std::size_t DelayTimers::count() const { return list().size(); }

void DelayTimers::onFrame(engine::Engine& /*engine*/) {
    if (isDestroying()) return;
    m_inPass = true;
    const double at = now();
    const std::size_t n = m_timers.size();
    for (std::size_t i = 0; i < n; ++i) {
        // m_timers does not grow during the pass, so the reference stays valid.
        Timer& t = m_timers[i];
        // Catches up after a long frame: due at 1.0 with a period of 0.1 and the time at 1.25, it
        // fires for 1.0, 1.1 and 1.2 and is next due at 1.3.
        while (!t.dead && !t.paused && at + kSlack >= t.due) {
            if (t.hasOwner && !t.owner->alive) {
                t.dead = true;
                break;
            }
            // The timer's state is settled before the callback runs: a remove by name inside it no
            // longer counts a finished timer, and a pause there measures to the next call.
            if (t.callsLeft > 0) --t.callsLeft;
            const bool last = t.kind == Kind::Once || t.callsLeft == 0;
            if (last) {
                t.dead = true;
            } else if (t.period > 0) {
                t.due += t.period;
            } else {
                t.due = at + kSlack * 2;  // a zero period fires once per frame
            }
            if (t.callback) {
                try {
                    t.callback(std::any{});
                } catch (const std::exception& e) {
                    engine::Log::write(engine::LogKind::Exception, "named timer '" + t.name + "': " + e.what());
                } catch (...) {
                    engine::Log::write(engine::LogKind::Exception, "named timer '" + t.name + "': unknown exception");
                }
            }
            if (!last && t.period <= 0) break;
        }
        // Also drops timers that are not due or are paused, and those whose own callback destroyed
        // the owner.
        if (!t.dead && t.hasOwner && !t.owner->alive) t.dead = true;
    }
    m_inPass = false;
    std::erase_if(m_timers, [](const Timer& t) { return t.dead; });
    for (Timer& t : m_pending) m_timers.push_back(std::move(t));
    m_pending.clear();
}

}  // namespace catmerge
