// SPDX-License-Identifier: MIT
#include "app/framework_commands.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "framework/app/player.h"
#include "framework/node/delay_timers.h"
#include "framework/node/event_mgr.h"
#include "framework/ui/ui_layer.h"

namespace app {

namespace {

// Reports the state of the game framework as JSON for three inspection commands covering the event
// bus, the dialog queue and the timers. The command lambdas first ask the session for its app,
// then call a builder that reads the framework through static accessors. A framework part that
// does not exist gives an empty list instead of an error. Class names pass through one helper that
// demangles them and drops the game's namespace, so waiting and open dialogs are named alike.
// Reading the bus has a side effect, as it turns on the push log when that is off.
std::string typeName(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string out = status == 0 && name ? std::string(name.get()) : std::string(mangled);
    if (out.rfind("catmerge::", 0) == 0) out.erase(0, 10);
    return out;
}

std::string_view kindWord(catmerge::DelayTimers::Kind kind) {
    switch (kind) {
    case catmerge::DelayTimers::Kind::Once: return "once";
    case catmerge::DelayTimers::Kind::Repeat: return "repeat";
    case catmerge::DelayTimers::Kind::Counted: return "counted";
    }
    return "?";
}

// `root` separates the two empty cases: false means there is no bus, true with no events means the
// log had nothing to report.
Json busResult() {
    Json out = Json::object();
    catmerge::EventMgr* bus = catmerge::EventMgr::instance();
    out["root"] = bus != nullptr;
    Json events = Json::array();
    if (bus != nullptr) {
        // Logging is switched on by the first `bus` command that finds it off, so a script should
        // run `bus` once before the action it wants to observe.
        if (!bus->pushLogEnabled()) bus->setPushLogEnabled(true);
        for (const auto& record : bus->takePushLog()) {
            Json e = Json::object();
            e["kind"] = catmerge::eventTypeName(record.type);
            // The enum's numeric value is given beside its name, so an event can be matched by
            // either.
            e["number"] = static_cast<std::int32_t>(record.type);
            e["payload"] = record.payload;
            e["listeners"] = record.listeners;
            events.push_back(std::move(e));
        }
    }
    out["events"] = std::move(events);
    return out;
}

Json dialogsResult() {
    Json out = Json::object();
    catmerge::UILayer* layer = catmerge::UILayer::instance();
    out["layer"] = layer != nullptr;
    // The null test must come first, as it keeps isBusy from being called without a layer.
    out["busy"] = layer != nullptr && layer->isBusy();
    // This is a static counter, so it is reported even when no layer exists.
    out["sdkDialogNum"] = catmerge::Player::sdkDialogNum;
    Json queue = Json::array();
    Json open = Json::array();
    if (layer != nullptr) {
        for (const auto& request : layer->m_dialog_list) {
            Json q = Json::object();
            // A waiting request has no dialog object yet, so the class comes from the type name
            // stored in the request.
            q["dialog"] = typeName(request.dialogType.c_str());
            q["delayName"] = request.delayName;
            queue.push_back(std::move(q));
        }
        for (catmerge::GDialog* dialog : layer->openDialogs()) {
            Json d = Json::object();
            // The pointer is dereferenced so that typeid gives the concrete dialog class; typeid
            // of the pointer would name GDialog for all of them.
            d["dialog"] = typeName(typeid(*dialog).name());
            d["name"] = dialog->dialogName;
            open.push_back(std::move(d));
        }
    }
    out["queue"] = std::move(queue);
    out["open"] = std::move(open);
    return out;
}

Json timersResult() {
    Json timers = Json::array();
    // The registry is looked up and may be absent, in which case the list stays empty.
    if (catmerge::DelayTimers* registry = catmerge::DelayTimers::find()) {
        for (const auto& info : registry->list()) {
            Json t = Json::object();
            t["name"] = info.name;
            t["kind"] = kindWord(info.kind);
            t["remaining"] = info.remaining;
            // A remaining count is reported for counted timers alone; the other kinds show null,
            // so it can't be mistaken for zero calls left.
            t["callsLeft"] = info.kind == catmerge::DelayTimers::Kind::Counted ? Json(info.callsLeft) : Json();
            t["paused"] = info.paused;
            timers.push_back(std::move(t));
        }
    }
    Json out = Json::object();
    out["timers"] = std::move(timers);
    return out;
}

}  // namespace

// The builders don't use the app object, so the bare session.app() calls are what makes these
// commands fail after a quit. Keep them in front of the builders.
void addFrameworkCommands(Driver& driver, Session& session) {
    driver.add("bus", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();  // fails once the app has quit
                   return busResult();
               },
               {CommandGroup::Inspect, "the event bus's listeners", "bus"});
    driver.add("dialogs", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   return dialogsResult();
               },
               {CommandGroup::Inspect, "the dialog queue: open and waiting dialogs", "dialogs"});
    driver.add("timers", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   return timersResult();
               },
               {CommandGroup::Inspect, "the timers that are set", "timers"});
}

}  // namespace app
