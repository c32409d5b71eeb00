// SPDX-License-Identifier: MIT
// Driving routines. A started routine is a chain: the root coroutine and the
// routines it awaits, each owned by the Routine temporary in its parent's frame,
// so destroying the root destroys the whole chain. The driver resumes the
// innermost one (the leaf); when a child ends, its parent is resumed at once in
// the same frame, and when a routine awaits a child, the child starts at once.
//
// A routine is never destroyed while it runs: stopping it from inside itself (or
// from anything it calls) only marks it, and the driver destroys it as soon as it
// reaches its next wait.
#include <algorithm>

#include "engine/core_internal.h"

namespace engine {

using detail::Core;
using detail::RoutineState;

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (m_handle) m_handle.destroy();
        m_handle = o.m_handle;
        o.m_handle = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle) m_handle.destroy();
}

bool RoutineHandle::running() const { return m_state && m_state->running; }

RoutineHandle Component::StartCoroutine(Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) {
        Log::error("StartCoroutine: empty routine");
        return {};
    }
    if (!m_gameObject || !alive() || !m_gameObject->activeInHierarchy()) {
        Log::error("StartCoroutine: routine not started because the object '" +
                   (m_gameObject ? m_gameObject->name() : std::string("?")) + "' is inactive");
        h.destroy();
        return {};
    }
    auto s = std::make_shared<RoutineState>();
    s->root = s->leaf = h;
    s->owner = this;
    m_routines.push_back(s);
    Engine& e = engine();
    Core::driveRoutine(e, s);
    if (s->running) Core::impl(e).routines.push_back(s);
    return RoutineHandle(s);
}

void Component::StopCoroutine(const RoutineHandle& handle) {
    const auto& s = handle.state();
    if (s && s->owner == this) Core::stopRoutine(s);
}

void Component::StopAllCoroutines() { Core::stopAllRoutines(this); }

namespace detail {

namespace {

std::string describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown exception";
    }
}

std::string ownerName(const RoutineState& s) {
    if (s.owner && Core::ownerOf(*s.owner)) return s.owner->gameObject().name();
    return "?";
}

}  // namespace

void Core::driveRoutine(Engine& e, const std::shared_ptr<RoutineState>& sp) {
    std::shared_ptr<RoutineState> s = sp;  // keep it alive even if every list drops it meanwhile
    const Time& time = e.time();
    bool ended = false;
    s->resuming = true;
    for (;;) {
        Routine::Handle h = s->leaf;
        h.resume();
        if (s->stopRequested) break;
        auto& p = h.promise();
        if (h.done()) {
            if (h == s->root) {
                if (p.error) Log::write(LogKind::Exception, "routine of '" + ownerName(*s) + "': " + describe(p.error));
                ended = true;
                break;
            }
            // The parent picks up the child's error in await_resume.
            s->leaf = Routine::Handle::from_address(p.parent.address());
            continue;
        }
        if (p.wait.kind == WaitSpec::Kind::Nested) {
            s->leaf = Routine::Handle::from_address(p.wait.nested.address());
            p.wait = {};
            continue;
        }
        s->kind = p.wait.kind == WaitSpec::Kind::None ? WaitSpec::Kind::NextFrame : p.wait.kind;
        s->resumeAt = (s->kind == WaitSpec::Kind::SecondsRealtime ? time.unscaledTime : time.time) + p.wait.seconds;
        s->until = std::move(p.wait.until);
        s->waitFrame = time.frameCount;
        s->suspendSeq = ++impl(e).suspendSeq;
        p.wait = {};
        break;
    }
    s->resuming = false;
    if (ended || s->stopRequested) endRoutine(s);
}

void Core::endRoutine(const std::shared_ptr<RoutineState>& sp) {
    std::shared_ptr<RoutineState> s = sp;
    s->running = false;
    if (Component* owner = s->owner) {
        auto& v = owner->m_routines;
        if (auto it = std::find(v.begin(), v.end(), s); it != v.end()) v.erase(it);
        s->owner = nullptr;
    }
    auto root = s->root;
    s->root = s->leaf = {};
    s->until = nullptr;
    // Destroying the frame runs the locals' destructors, which may call back into the engine.
    if (root) root.destroy();
}

void Core::stopRoutine(const std::shared_ptr<RoutineState>& sp) {
    std::shared_ptr<RoutineState> s = sp;
    if (!s->running) return;
    if (s->resuming) {
        s->stopRequested = true;
        if (Component* owner = s->owner) {
            auto& v = owner->m_routines;
            if (auto it = std::find(v.begin(), v.end(), s); it != v.end()) v.erase(it);
            s->owner = nullptr;
        }
        return;
    }
    endRoutine(s);
}

void Core::stopAllRoutines(Component* c) {
    // A routine's locals may start another routine on the same owner while being destroyed.
    for (int pass = 0; pass < 8 && !c->m_routines.empty(); ++pass) {
        auto list = c->m_routines;
        for (auto& s : list) stopRoutine(s);
    }
    c->m_routines.clear();
}

void Core::runRoutines(Engine& e) {
    auto& im = impl(e);
    const Time& time = e.time();
    const std::size_t n = im.routines.size();
    for (std::size_t i = 0; i < n; ++i) {
        std::shared_ptr<RoutineState> s = im.routines[i];
        if (!s->running || s->resuming || time.frameCount <= s->waitFrame) continue;
        bool due = false;
        switch (s->kind) {
        case WaitSpec::Kind::Seconds: due = time.time + kTimeEpsilon >= s->resumeAt; break;
        case WaitSpec::Kind::SecondsRealtime: due = time.unscaledTime + kTimeEpsilon >= s->resumeAt; break;
        case WaitSpec::Kind::Until: try { due = !s->until || s->until();
            } catch (...) {
                Log::write(LogKind::Exception,
                           "routine of '" + ownerName(*s) + "': wait condition: " + describe(std::current_exception()));
                stopRoutine(s);
                continue;
            }
            break;
        case WaitSpec::Kind::EndOfFrame: break;
        default: due = true; break;
        }
        if (due && s->running) driveRoutine(e, s);
    }
    std::erase_if(im.routines, [](auto& s) { return !s->running; });
}

void Core::runEndOfFrameRoutines(Engine& e) {
    auto& im = impl(e);
    const std::uint64_t marker = im.suspendSeq;
    const std::size_t n = im.routines.size();
    for (std::size_t i = 0; i < n; ++i) {
        std::shared_ptr<RoutineState> s = im.routines[i];
        if (s->running && !s->resuming && s->kind == WaitSpec::Kind::EndOfFrame && s->suspendSeq <= marker)
            driveRoutine(e, s);
    }
    std::erase_if(im.routines, [](auto& s) { return !s->running; });
}

}  // namespace detail

}  // namespace engine
