// SPDX-License-Identifier: MIT
// Toolkit events: a listener list per object and event kind, and the context a
// handler receives.
//
// Touch and click events bubble: the stage delivers them to the object under
// the finger and then to each of its ancestors, until a handler calls
// stopPropagation(). Other events (changed, focus, scroll, link and item
// clicks) are delivered to their own object only.
//
// A listener list may be changed while it is being called: a handler removed
// during the call is not called afterwards, a handler added during the call is
// first called by the next dispatch. Handlers may dispose of the object that
// fires them; the object's memory lives until the end of the frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/gui/types.h"

namespace engine::gui {

class Controller;

enum class EventType : std::uint8_t {
    Click,
    TouchBegin,
    TouchMove,
    TouchEnd,
    Changed,
    ClickItem,
    ClickLink,
    FocusIn,
    FocusOut,
    Scroll,
    ScrollEnd,
};

class EventContext {
public:
    EventType type = EventType::Click;
    GObject* sender = nullptr;     // the object whose listener runs now
    GObject* initiator = nullptr;  // the object the event started from (the hit object for touches)
    Vec2 position;                 // touch point in root coordinates
    int touchId = 0;
    std::string data;                  // link data of ClickLink; controller name of a controller's Changed
    GObject* item = nullptr;           // the clicked item of ClickItem
    Controller* controller = nullptr;  // the controller of a controller's Changed

    void stopPropagation() { m_stopped = true; }
    bool isPropagationStopped() const { return m_stopped; }
    // Touch moves and the touch end go to the touch-begin target anyway; this
    // records the wish, for handlers that check it.
    void captureTouch() { m_captured = true; }
    bool touchCaptured() const { return m_captured; }

private:
    bool m_stopped = false;
    bool m_captured = false;
};

class EventListener {
public:
    using Callback = std::function<void(EventContext&)>;
    using Id = std::uint64_t;

    Id add(Callback callback);
    Id add(std::function<void()> callback);
    // Replaces every handler with this one.
    Id set(Callback callback);
    Id set(std::function<void()> callback);
    void remove(Id id);
    void clear();
    bool empty() const;

    void call(EventContext& context);

private:
    struct Entry {
        Id id;
        Callback fn;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> m_entries;
    Id m_nextId = 1;
    int m_calling = 0;
    bool m_dirty = false;
};

}  // namespace engine::gui
