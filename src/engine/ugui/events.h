// SPDX-License-Identifier: MIT
// UI events: listener lists, pointer event data, handler interfaces and their dispatch.
//
// UIEvent<Args...> is the listener list of a button, toggle, input field ...
// A pass (Invoke) calls the listeners that were registered when it began and
// are still registered when their turn comes: a listener added during a pass
// waits for the next one, one removed during a pass is skipped, and replacing
// the whole event (assigning a new one) drops the old listeners at once. A pass
// keeps what it calls alive, so a listener may remove itself or destroy the
// event's owner.
//
// Handlers are interfaces a component implements (IPointerClickHandler ...).
// ExecuteEvents finds, from the object hit, the first object up the hierarchy
// with an active and enabled handler of the wanted kind and calls every such
// handler on that object. An exception from a handler is logged, not propagated.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine::ugui {

class Graphic;
class Canvas;

using ListenerId = std::uint64_t;

namespace detail {
inline ListenerId nextListenerId() {
    static std::atomic<ListenerId> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    UIEvent() = default;
    // A copy has its own registrations of the same callables.
    UIEvent(const UIEvent& other) { copyFrom(other); }
    UIEvent(UIEvent&& other) noexcept : m_entries(std::move(other.m_entries)) { other.m_entries.clear(); }
    UIEvent& operator=(const UIEvent& other) {
        if (this != &other) {
            auto keep = other.m_entries;  // `other` may be reached through one of ours
            RemoveAllListeners();
            for (auto& e : keep)
                if (e->live) m_entries.push_back(std::make_shared<Entry>(Entry{detail::nextListenerId(), e->fn, true}));
        }
        return *this;
    }
    UIEvent& operator=(UIEvent&& other) noexcept {
        if (this != &other) {
            RemoveAllListeners();
            m_entries = std::move(other.m_entries);
            other.m_entries.clear();
        }
        return *this;
    }
    ~UIEvent() { RemoveAllListeners(); }

    ListenerId AddListener(Listener fn) {
        if (!fn) return 0;
        auto id = detail::nextListenerId();
        m_entries.push_back(std::make_shared<Entry>(Entry{id, std::move(fn), true}));
        return id;
    }
    bool RemoveListener(ListenerId id) {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if ((*it)->id == id) {
                (*it)->live = false;
                m_entries.erase(it);
                return true;
            }
        return false;
    }
    void RemoveAllListeners() {
        for (auto& e : m_entries) e->live = false;
        m_entries.clear();
    }
    int GetListenerCount() const { return static_cast<int>(m_entries.size()); }

    void Invoke(Args... args) {
        auto pass = m_entries;
        for (auto& e : pass) {
            if (!e->live) continue;
            try {
                e->fn(args...);
            } catch (const std::exception& ex) {
                Log::error(std::string("UI event listener failed: ") + ex.what());
            } catch (...) {
                Log::error("UI event listener failed");
            }
        }
    }

private:
    struct Entry {
        ListenerId id;
        Listener fn;
        bool live;
    };
    void copyFrom(const UIEvent& other) {
        for (auto& e : other.m_entries)
            if (e->live) m_entries.push_back(std::make_shared<Entry>(Entry{detail::nextListenerId(), e->fn, true}));
    }
    std::vector<std::shared_ptr<Entry>> m_entries;
};

struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    Ref<Canvas> canvas;  // the canvas whose sort key placed it
    int sortingLayer = 0;
    int sortingOrder = 0;
    int depth = 0;  // draw order within its sorting canvas
    int index = 0;  // position in the raycast, 0 topmost
    Vec2 screenPosition;
    Vec3 worldPosition;
    bool isValid() const { return static_cast<bool>(gameObject); }
};

enum class PointerButton { Left, Right, Middle };

class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    bool used() const { return m_used; }
    void Use() { m_used = true; }
    void Reset() { m_used = false; }

private:
    bool m_used = false;
};

class PointerEventData : public BaseEventData {
public:
    int pointerId = 0;
    PointerButton button = PointerButton::Left;
    Vec2 position;
    Vec2 delta;
    Vec2 pressPosition;
    double clickTime = 0;
    int clickCount = 0;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    Ref<GameObject> pointerEnter;
    Ref<GameObject> pointerPress;
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> lastPress;
    Ref<GameObject> pointerDrag;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;

    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
class IDropHandler {
public:
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& data) = 0;
};
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect(BaseEventData& data) = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect(BaseEventData& data) = 0;
};

struct ExecuteEvents {
    // Active and enabled components of `target` that implement H.
    template <class H>
    static std::vector<Ref<Component>> handlersOn(const GameObject& target) {
        std::vector<Ref<Component>> out;
        for (auto& c : target.components())
            if (!c->isDestroying() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) out.emplace_back(c.get());
        return out;
    }
    template <class H>
    static bool CanHandle(const GameObject* target) {
        return target && !handlersOn<H>(*target).empty();
    }
    // The first object from `root` upwards with a handler of kind H.
    template <class H>
    static GameObject* GetEventHandler(GameObject* root) {
        for (GameObject* g = root; g; g = g->parent())
            if (CanHandle<H>(g)) return g;
        return nullptr;
    }
    // Calls `fn` on every handler of kind H on `target`; true when there was one.
    template <class H, class Data, class D2>
    static bool Execute(GameObject* target, Data& data, void (H::*fn)(D2&)) {
        if (!target) return false;
        auto handlers = handlersOn<H>(*target);
        for (auto& r : handlers) {
            Component* c = r.get();
            if (!c || !c->isActiveAndEnabled()) continue;
            try {
                (dynamic_cast<H*>(c)->*fn)(data);
            } catch (const std::exception& ex) {
                Log::error("UI event handler on '" + target->name() + "' failed: " + ex.what());
            } catch (...) {
                Log::error("UI event handler on '" + target->name() + "' failed");
            }
        }
        return !handlers.empty();
    }
    // Execute on the first object up from `root` that handles H; returns it (or null).
    template <class H, class Data, class D2>
    static GameObject* ExecuteHierarchy(GameObject* root, Data& data, void (H::*fn)(D2&)) {
        GameObject* target = GetEventHandler<H>(root);
        if (!target) return nullptr;
        Ref<GameObject> keep(target);
        Execute<H>(target, data, fn);
        return keep.get();
    }
};

}  // namespace engine::ugui
