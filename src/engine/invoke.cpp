// SPDX-License-Identifier: MIT
// Calls by method name. Pending calls sit in one min-heap for the whole engine,
// ordered by (due time, scheduling order), so a frame costs O(due · log n) and
// not a scan of every component. Each component also lists its own entries, for
// CancelInvoke and IsInvoking without touching the heap: a cancelled entry is
// only marked and is dropped when it reaches the top (or when the heap is rebuilt
// because garbage outweighs live entries).
#include <algorithm>
#include <cmath>

#include "engine/core_internal.h"

namespace engine {

using detail::Core;
using detail::InvokeEntry;

namespace {

// A repeating call fires once per elapsed period, also within one long frame;
// past this many in one frame the rest of the backlog is skipped.
constexpr int kMaxCatchUpPerFrame = 1000;

struct DueLater {
    bool operator()(const detail::InvokeItem& a, const detail::InvokeItem& b) const {
        if (a.due != b.due) return a.due > b.due;
        return a.seq > b.seq;
    }
};

void pushHeap(detail::EngineImpl& im, std::shared_ptr<InvokeEntry> e) {
    e->inHeap = true;
    const double due = e->due;
    const std::uint64_t seq = e->seq;
    im.invokeHeap.push_back({due, seq, std::move(e)});
    std::push_heap(im.invokeHeap.begin(), im.invokeHeap.end(), DueLater{});
}

void schedule(Component& c, std::string_view method, double delay, double rate, bool repeating) {
    if (!Core::ownerOf(c)) {
        Log::error("Invoke('" + std::string(method) + "'): the component is not on an object");
        return;
    }
    GameObject& go = c.gameObject();
    if (!c.hasMethod(method)) {
        Log::error("Invoke: '" + go.name() + "' has no method '" + std::string(method) + "'");
        return;
    }
    if (!std::isfinite(delay) || (repeating && (!std::isfinite(rate) || rate <= 0))) {
        Log::error("Invoke('" + std::string(method) + "') on '" + go.name() + "': bad delay or rate");
        return;
    }
    Engine& e = go.engine();
    auto& im = Core::impl(e);
    auto entry = std::make_shared<InvokeEntry>();
    entry->owner = &c;
    entry->method = std::string(method);
    entry->due = Core::time(e).time + std::max(0.0, delay);
    entry->rate = rate;
    entry->repeating = repeating;
    entry->seq = ++im.invokeSeq;
    Core::componentInvokes(c).push_back(entry);
    if (im.inInvokePass)
        im.invokeIncoming.push_back(std::move(entry));
    else
        pushHeap(im, std::move(entry));
}

void forget(Component& c, const InvokeEntry* e) {
    auto& v = Core::componentInvokes(c);
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->get() == e) {
            v.erase(it);
            return;
        }
}

}  // namespace

void Component::Invoke(std::string_view method, float delay) { schedule(*this, method, delay, 0, false); }

void Component::InvokeRepeating(std::string_view method, float delay, float rate) {
    schedule(*this, method, delay, rate, true);
}

void Component::CancelInvoke() { Core::cancelInvokes(this, nullptr); }

void Component::CancelInvoke(std::string_view method) {
    std::string name(method);
    Core::cancelInvokes(this, &name);
}

bool Component::IsInvoking() const { return !m_invokes.empty(); }

bool Component::IsInvoking(std::string_view method) const {
    return std::any_of(m_invokes.begin(), m_invokes.end(), [&](auto& e) { return e->method == method; });
}

namespace detail {

void Core::cancelInvokes(Component* c, const std::string* method) {
    if (c->m_invokes.empty()) return;
    EngineImpl* im = c->m_gameObject ? &impl(c->m_gameObject->engine()) : nullptr;
    auto& v = c->m_invokes;
    auto keep = v.begin();
    for (auto it = v.begin(); it != v.end(); ++it) {
        auto& e = *it;
        if (method && e->method != *method) {
            if (keep != it) *keep = std::move(e);
            ++keep;
            continue;
        }
        e->cancelled = true;
        if (e->inHeap && im) ++im->invokeGarbage;
    }
    v.erase(keep, v.end());
}

void Core::runInvokes(Engine& engine) {
    auto& im = impl(engine);
    const double now = engine.time().time + kTimeEpsilon;
    im.inInvokePass = true;
    std::vector<std::shared_ptr<InvokeEntry>> again;
    while (!im.invokeHeap.empty() && im.invokeHeap.front().due <= now) {
        std::pop_heap(im.invokeHeap.begin(), im.invokeHeap.end(), DueLater{});
        auto e = std::move(im.invokeHeap.back().entry);
        im.invokeHeap.pop_back();
        e->inHeap = false;
        if (e->cancelled) {
            if (im.invokeGarbage) --im.invokeGarbage;
            continue;
        }
        Component* c = e->owner;
        if (!c->m_gameObject->activeInHierarchy()) {
            // Waits while the object is inactive: a single call fires once it is
            // active again, a repeating one skips the periods it missed.
            if (e->repeating) e->due += std::floor((now - e->due) / e->rate + 1) * e->rate;
            again.push_back(std::move(e));
            continue;
        }
        int fired = 0;
        for (;;) {
            if (!e->repeating) {
                e->cancelled = true;  // done: IsInvoking reads false inside the call already
                forget(*c, e.get());
            }
            c->callMethod(e->method);
            if (e->cancelled) break;  // one-shot, cancelled inside the call, or the owner was deleted
            e->due += e->rate;
            if (++fired >= kMaxCatchUpPerFrame) {
                if (e->due <= now) e->due = engine.time().time + e->rate;
                break;
            }
            if (e->due > now || !c->m_gameObject->activeInHierarchy()) break;
        }
        if (!e->cancelled) again.push_back(std::move(e));
    }
    im.inInvokePass = false;
    for (auto& e : again)
        if (!e->cancelled) pushHeap(im, std::move(e));  // a later call may have cancelled it
    for (auto& e : im.invokeIncoming)
        if (!e->cancelled) pushHeap(im, std::move(e));
    im.invokeIncoming.clear();

    if (im.invokeGarbage > 64 && im.invokeGarbage * 2 > im.invokeHeap.size()) {
        std::erase_if(im.invokeHeap, [](auto& item) {
            if (!item.entry->cancelled) return false;
            item.entry->inHeap = false;
            return true;
        });
        std::make_heap(im.invokeHeap.begin(), im.invokeHeap.end(), DueLater{});
        im.invokeGarbage = 0;
    }
}

}  // namespace detail

}  // namespace engine
