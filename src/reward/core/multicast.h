// SPDX-License-Identifier: MIT
// A multicast callback: the listeners of a balance or state change.
//
// Listeners are called in the order they were added. The list is copied
// before a call, so a listener may add or remove listeners while it runs (the
// change applies from the next call). An exception escaping a listener is
// logged and the others still run: one broken subscriber must not keep the
// game's money display from following the reward layer.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/log.h"

namespace catmerge {

template <class... Args>
class Multicast {
public:
    using Listener = std::function<void(Args...)>;
    using Id = std::uint64_t;

    // Returns an id for remove(); an empty function is not added (id 0).
    Id add(Listener listener) {
        if (!listener) return 0;
        Id id = ++m_lastId;
        m_listeners.push_back({id, std::move(listener)});
        return id;
    }
    void remove(Id id) {
        std::erase_if(m_listeners, [id](const Entry& e) { return e.id == id; });
    }
    void clear() { m_listeners.clear(); }
    bool empty() const { return m_listeners.empty(); }
    std::size_t size() const { return m_listeners.size(); }

    // Calls every listener; returns false when nobody listens.
    bool operator()(Args... args) const {
        if (m_listeners.empty()) return false;
        auto copy = m_listeners;
        for (const Entry& e : copy) {
            try {
                e.listener(args...);
            } catch (const std::exception& ex) {
                engine::Log::error(std::string("listener failed: ") + ex.what());
            } catch (...) {
                engine::Log::error("listener failed");
            }
        }
        return true;
    }

private:
    struct Entry {
        Id id;
        Listener listener;
    };
    std::vector<Entry> m_listeners;
    Id m_lastId = 0;
};

}  // namespace catmerge
