// SPDX-License-Identifier: MIT
#include "engine/gui/events.h"

#include <algorithm>

namespace engine::gui {

// Keeps handlers in call order and lets them change the list while it runs. During a call, remove
// and clear just mark entries; the vector is compacted when m_calling is back at zero, so the
// indexes of running calls stay valid. Ids start at 1, and 0 means an empty callback was refused.
EventListener::Id EventListener::add(Callback callback) {
    if (!callback) return 0;
    const Id id = m_nextId++;
    m_entries.push_back(std::make_shared<Entry>(Entry{id, std::move(callback)}));
    return id;
}

EventListener::Id EventListener::add(std::function<void()> callback) {
    if (!callback) return 0;
    return add(Callback([fn = std::move(callback)](EventContext&) { fn(); }));
}

// An empty callback still clears the list, and the result is then 0.
EventListener::Id EventListener::set(Callback callback) {
    clear();
    return add(std::move(callback));
}

EventListener::Id EventListener::set(std::function<void()> callback) {
    clear();
    return add(std::move(callback));
}

void EventListener::remove(Id id) {
    for (auto& e : m_entries)
        if (e->id == id && !e->removed) {
            e->removed = true;
            m_dirty = true;
        }
    if (m_calling == 0 && m_dirty) {
        std::erase_if(m_entries, [](const auto& e) { return e->removed; });
        m_dirty = false;
    }
}

void EventListener::clear() {
    for (auto& e : m_entries) e->removed = true;
    if (m_calling == 0) {
        m_entries.clear();
        m_dirty = false;
    } else {
        m_dirty = true;
    }
}

bool EventListener::empty() const {
    return std::none_of(m_entries.begin(), m_entries.end(), [](const auto& e) { return !e->removed; });
}

void EventListener::call(EventContext& context) {
    if (m_entries.empty()) return;
    ++m_calling;
    const std::size_t count = m_entries.size();
    for (std::size_t i = 0; i < count && i < m_entries.size(); ++i) {
        std::shared_ptr<Entry> e = m_entries[i];  // keeps the handler alive while it runs
        if (!e->removed) e->fn(context);
    }
    --m_calling;
    // Only the outermost call compacts: when a handler fires this listener again, m_calling goes
    // to 2, and the inner call's return to 1 leaves the marked entries in place.
    if (m_calling == 0 && m_dirty) {
        std::erase_if(m_entries, [](const auto& e) { return e->removed; });
        m_dirty = false;
    }
}

}  // namespace engine::gui
