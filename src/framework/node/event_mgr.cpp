// SPDX-License-Identifier: MIT
#include "framework/node/event_mgr.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "common/process_state.h"
#include "engine/log.h"
#include "framework/app/player.h"

namespace catmerge {

namespace {

// Delivers events to nodes: each event kind has its own list of entries, and pushEvent walks that
// list and calls the listeners of the nodes that are active. Listeners may register, remove or
// push again while a push runs, so m_depth counts the nested pushes, removals only mark entries,
// and sweep erases them when the outermost push ends. m_serial keeps a listener out of pushes that
// began before it was registered. An optional log records each push with its payload as text and
// the number of listeners called.
std::string demangle(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

void badKind(const char* op, EventType eType) {
    engine::Log::error(std::string("EventMgr::") + op + ": no event kind " +
                       std::to_string(static_cast<std::int32_t>(eType)));
}

}  // namespace

EventMgr::EventMgr() : m_logOn(logByDefault()) {}

bool& EventMgr::logByDefault() {
    static bool on = false;
    return on;
}

void EventMgr::setPushLogByDefault(bool on) { logByDefault() = on; }
bool EventMgr::pushLogByDefault() { return logByDefault(); }

CATMERGE_PROCESS_STATE_PROBED(
    EventMgr, StateLayer::Framework, [] { EventMgr::setPushLogByDefault(false); },
    [] { EventMgr::setPushLogByDefault(true); }, [] { return !EventMgr::pushLogByDefault(); });
EventMgr::~EventMgr() = default;

EventMgr* EventMgr::instance() {
    Player* root = Player::getInstance();
    return root ? root->GetComponent<EventMgr>() : nullptr;
}

EventMgr::Kind* EventMgr::kind(EventType eType) {
    // The range is tested on the signed number, so a value below 0 and one past the end both give
    // null instead of an index outside the list.
    const auto i = static_cast<std::int32_t>(eType);
    return i >= 0 && i < kEventTypeCount ? &_eventList[static_cast<std::size_t>(i)] : nullptr;
}

const EventMgr::Kind* EventMgr::kind(EventType eType) const {
    const auto i = static_cast<std::int32_t>(eType);
    return i >= 0 && i < kEventTypeCount ? &_eventList[static_cast<std::size_t>(i)] : nullptr;
}

void EventMgr::registEvent(EventType eType, GNode* node, Listener callback) {
    Kind* k = kind(eType);
    if (k == nullptr) return badKind("registEvent", eType);
    if (node == nullptr) {
        engine::Log::error("EventMgr::registEvent: no node");
        return;
    }
    // A node has at most one live entry per kind: registering again swaps the listener and keeps
    // the entry's place in the calling order.
    for (Entry& e : k->entries) {
        if (e.removed || e.key != node) continue;
        if (e.node.get() == nullptr) {
            // A destroyed node whose address came back: its entry is stale.
            e.removed = true;
            k->hasRemoved = m_dirty = true;
            continue;
        }
        // The old listener may be the one running now, so it is kept until the outermost push
        // ends.
        if (m_depth > 0) m_graveyard.push_back(std::move(e.listener));
        e.listener = std::move(callback);
        e.serial = m_serial;
        return;
    }
    Entry entry;
    entry.node = engine::Ref<GNode>(node);
    entry.key = node;
    entry.listener = std::move(callback);
    entry.serial = m_serial;
    k->entries.push_back(std::move(entry));
}

void EventMgr::pushEvent(EventType eType, const std::any& param) {
    Kind* k = kind(eType);
    if (k == nullptr) return badKind("pushEvent", eType);
    std::uint64_t logSlot = 0;  // absolute record number + 1; 0 when not logged
    if (m_logOn) {
        if (m_log.size() >= m_logLimit) {
            m_log.pop_front();
            ++m_logDropped;
        }
        m_log.push_back(PushRecord{eType, describePayload(param), 0});
        // With 3 records dropped and 10 held the slot is 13, so the index is 13 - 3 - 1 = 9; after
        // one more drop the same slot gives 8.
        logSlot = m_logDropped + m_log.size();
    }
    if (k->entries.empty()) return;

    // Entries made while push 5 is the newest carry serial 5 and are skipped by it, but push 6
    // calls them, even when it is nested in push 5.
    const std::uint64_t serial = ++m_serial;
    ++m_depth;
    struct DepthGuard {
        EventMgr& bus;
        // As a destructor this also runs when a listener throws, so the depth cannot stay raised
        // and block later sweeps.
        ~DepthGuard() {
            if (--bus.m_depth == 0) bus.sweep();
        }
    } guard{*this};

    int called = 0;
    // The count is fixed and entries are not erased while m_depth is above 0, so the indexes stay
    // right as listeners add or remove.
    const std::size_t n = k->entries.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = k->entries[i];
        if (e.removed || e.serial >= serial) continue;
        GNode* node = e.node.get();
        if (node == nullptr) {
            e.removed = true;
            k->hasRemoved = m_dirty = true;
            continue;
        }
        // An inactive node misses this push but keeps its entry for later ones.
        if (!node->isActiveAndEnabled()) continue;
        ++called;
        if (auto* two = std::get_if<CallBack>(&e.listener)) {
            if (*two) (*two)(nodesOf(*k), param);
        } else if (auto* one = std::get_if<CallBack2>(&e.listener)) {
            if (*one) (*one)(param);
        }
    }
    // Nested pushes may have trimmed the log (or it was taken): record only while the slot is there.
    if (logSlot > m_logDropped && logSlot - m_logDropped <= m_log.size())
        m_log[static_cast<std::size_t>(logSlot - m_logDropped - 1)].listeners = called;
}

void EventMgr::removeEvents(GNode* node) {
    if (node == nullptr) return;
    for (std::size_t i = 0; i < _eventList.size(); ++i) removeEvents(static_cast<EventType>(i), node);
}

void EventMgr::removeEvents(EventType eType, GNode* node) {
    Kind* k = kind(eType);
    if (k == nullptr) return badKind("removeEvents", eType);
    if (node == nullptr) return;
    for (Entry& e : k->entries) {
        if (e.removed || e.key != node) continue;
        e.removed = true;
        k->hasRemoved = m_dirty = true;
    }
    if (m_depth == 0) sweep();
}

void EventMgr::removeAllEvents() {
    for (Kind& k : _eventList) {
        for (Entry& e : k.entries) e.removed = true;
        if (!k.entries.empty()) k.hasRemoved = m_dirty = true;
    }
    if (m_depth == 0) sweep();
}

void EventMgr::sweep() {
    // Replaced listeners do not set m_dirty, so they are released before that test.
    m_graveyard.clear();
    if (!m_dirty) return;
    for (Kind& k : _eventList) {
        if (!k.hasRemoved) continue;
        std::erase_if(k.entries, [](const Entry& e) { return e.removed; });
        k.hasRemoved = false;
    }
    m_dirty = false;
}

std::any EventMgr::nodesOf(const Kind& k) const {
    std::vector<GNode*> nodes;
    nodes.reserve(k.entries.size());
    for (const Entry& e : k.entries)
        if (!e.removed)
            if (GNode* n = e.node.get()) nodes.push_back(n);
    return nodes;
}

std::vector<GNode*> EventMgr::listenersOf(EventType eType) const {
    std::vector<GNode*> out;
    const Kind* k = kind(eType);
    if (k == nullptr) return out;
    for (const Entry& e : k->entries)
        if (!e.removed)
            if (GNode* n = e.node.get()) out.push_back(n);
    return out;
}

bool EventMgr::isRegistered(EventType eType, const GNode* node) const {
    const Kind* k = kind(eType);
    if (k == nullptr || node == nullptr) return false;
    for (const Entry& e : k->entries)
        if (!e.removed && e.key == node && e.node.get() != nullptr) return true;
    return false;
}

void EventMgr::setPushLogEnabled(bool on, std::size_t limit) {
    m_logOn = on;
    // A limit of 0 would make pushEvent pop from an empty log, so the least is 1.
    m_logLimit = limit == 0 ? 1 : limit;
    if (!on) {
        // Cleared records count as dropped, so a push still running finds its slot gone and writes
        // no count into another push's record.
        m_logDropped += m_log.size();
        m_log.clear();
    }
}

std::vector<EventMgr::PushRecord> EventMgr::takePushLog() {
    std::vector<PushRecord> out(m_log.begin(), m_log.end());
    m_logDropped += m_log.size();
    m_log.clear();
    return out;
}

std::string EventMgr::describePayload(const std::any& param) {
    if (!param.has_value()) return "none";
    // any_cast needs the exact type: an unsigned value matches none of these and goes on to the
    // describers, where the first that gives text wins, and last to the type's name; the float 1.5
    // reads "1.500000".
    if (auto* s = std::any_cast<std::string>(&param)) return *s;
    if (auto* c = std::any_cast<const char*>(&param)) return *c ? std::string(*c) : std::string("none");
    if (auto* i = std::any_cast<int>(&param)) return std::to_string(*i);
    if (auto* l = std::any_cast<std::int64_t>(&param)) return std::to_string(*l);
    if (auto* f = std::any_cast<float>(&param)) return std::to_string(*f);
    if (auto* d = std::any_cast<double>(&param)) return std::to_string(*d);
    if (auto* b = std::any_cast<bool>(&param)) return *b ? "true" : "false";
    for (const auto& describer : payloadDescribers())
        if (auto text = describer(param)) return *text;
    return demangle(param.type());
}

std::vector<EventMgr::PayloadDescriber>& EventMgr::payloadDescribers() {
    static std::vector<PayloadDescriber> list;
    return list;
}

void EventMgr::addPayloadDescriber(PayloadDescriber describer) {
    if (describer) payloadDescribers().push_back(std::move(describer));
}

}  // namespace catmerge
