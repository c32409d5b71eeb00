// SPDX-License-Identifier: MIT
// EventMgr: the game's synchronous event bus, a component on the app root's
// object. Nodes reach it through GNode::pushEv and GNode::onEv.
//
// Per kind, listeners are kept in the order their nodes first registered; a
// node has at most one listener per kind, and a new registration replaces the
// listener in place. A push calls, in that order, every listener whose node is
// alive and active (component enabled, object active in the hierarchy).
//
// Changes during a push. A push works on the registrations as they stood when
// it began: a listener registered (or replaced) meanwhile first hears the next
// push of its kind, and one removed or deactivated meanwhile is not called
// afterwards in it. Pushes nest: a listener may push, and the nested push sees
// the registrations of its own moment. To stay cheap, a push copies nothing:
// each registration carries the serial of the last push begun when it was made
// (a push calls only older ones), removals only mark, and the marked entries
// are swept once no push runs.
//
// Nodes are held weakly: a node destroyed without unregistering is skipped.
// An exception from a listener ends that push and propagates to the pusher.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/object.h"
#include "framework/node/event_type.h"
#include "framework/node/gnode.h"

namespace catmerge {

class EventMgr : public engine::Component {
public:
    using Listener = std::variant<CallBack, CallBack2>;

    // One push as the script driver's `bus` command reports it.
    struct PushRecord {
        EventType type;
        std::string payload;  // a short description of the payload ("none", a text, a type name)
        int listeners = 0;    // listeners called
    };

    EventMgr();
    ~EventMgr() override;

    void registEvent(EventType eType, GNode* node, Listener callback);
    void pushEvent(EventType eType, const std::any& param = {});
    void removeEvents(GNode* node);
    void removeEvents(EventType eType, GNode* node);
    void removeAllEvents();

    // Live registrations of a kind (alive nodes, removed ones excluded), in order.
    std::vector<GNode*> listenersOf(EventType eType) const;
    bool isRegistered(EventType eType, const GNode* node) const;

    // A log of pushes for the host: off by default; when on, every push is
    // appended until takePushLog() hands the records over. Capped at `limit`
    // records (the oldest are dropped).
    void setPushLogEnabled(bool on, std::size_t limit = 1000);
    bool pushLogEnabled() const { return m_logOn; }
    // Whether buses made from now on start with the log on (the host turns it
    // on so that the first `bus` command sees the pushes of start-up).
    static void setPushLogByDefault(bool on);
    static bool pushLogByDefault();
    std::vector<PushRecord> takePushLog();
    // Describes a payload for the log: none, text, numbers, what a registered
    // describer says, or else its type name.
    static std::string describePayload(const std::any& param);
    // Payload types of other parts (ValueChange, SeatData) can describe
    // themselves; a describer answers nullopt for a payload it does not know.
    // Added once, during static initialisation, by the file that defines the type.
    using PayloadDescriber = std::function<std::optional<std::string>(const std::any&)>;
    static void addPayloadDescriber(PayloadDescriber describer);

    // The bus of the live app root, or null.
    static EventMgr* instance();

private:
    struct Entry {
        engine::Ref<GNode> node;
        const GNode* key = nullptr;  // identity, also after the node is gone
        Listener listener;
        std::uint64_t serial = 0;  // the push serial current when the listener was set
        bool removed = false;
    };
    struct Kind {
        // A deque: appending during a push never moves the listener being called.
        std::deque<Entry> entries;
        bool hasRemoved = false;
    };

    static std::vector<PayloadDescriber>& payloadDescribers();
    static bool& logByDefault();
    Kind* kind(EventType eType);
    const Kind* kind(EventType eType) const;
    void sweep();
    std::any nodesOf(const Kind& k) const;

    std::array<Kind, kEventTypeCount> _eventList;
    // Listeners replaced during a push, kept until no push runs (one of them may
    // be running).
    std::vector<Listener> m_graveyard;
    std::uint64_t m_serial = 0;
    int m_depth = 0;
    bool m_dirty = false;
    bool m_logOn = false;
    std::size_t m_logLimit = 1000;
    std::deque<PushRecord> m_log;
    std::uint64_t m_logDropped = 0;  // records trimmed from the front so far
};

}  // namespace catmerge
