// SPDX-License-Identifier: MIT
#include "app/foundation_commands.h"

#include <cxxabi.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <typeinfo>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/prefs.h"

namespace app {

namespace {

// Unix times the clock commands accept: 1970 to the end of 9999.
constexpr double kMaxUnixTime = 253402300799.0;

// The demangler allocates its result with malloc, hence free as the deleter. When demangling
// fails, the raw name is returned instead.
std::string typeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// These are the same words that `prefs set` accepts as TYPE, so a reported type can be typed back
// in.
std::string_view prefTypeWord(engine::PrefType type) {
    switch (type) {
    case engine::PrefType::Int: return "int";
    case engine::PrefType::Float: return "float";
    case engine::PrefType::String: return "text";
    }
    return "?";
}

// The two get_if tests leave float as the remaining case; another alternative added to the variant
// would make std::get throw here.
Json prefValueJson(const engine::PrefValue& value) {
    if (auto* i = std::get_if<std::int32_t>(&value.data)) return *i;
    if (auto* s = std::get_if<std::string>(&value.data)) return *s;
    // Through the shortest text that reads back as the same float: 0.1f shows as 0.1.
    float f = std::get<float>(value.data);
    // JSON has no infinity or NaN and the library would write them as null, so they are reported
    // as text.
    if (!std::isfinite(f)) return value.toText();
    // Widening the float directly would show 0.1f as 0.10000000149011612.
    return std::strtod(value.toText().c_str(), nullptr);
}

// A missing key still yields all four fields, with `exists` false and a null type and value, so
// scripts can test the same paths either way.
Json prefEntryJson(std::string_view key, const std::optional<engine::PrefValue>& value) {
    Json out = Json::object();
    out["key"] = key;
    out["exists"] = value.has_value();
    out["type"] = value ? Json(prefTypeWord(value->type())) : Json();
    out["value"] = value ? prefValueJson(*value) : Json();
    return out;
}

// Builds the subtree by recursion. Inactive objects are listed too, and `active` is the object's
// own flag, so it says nothing about its parents.
Json objectJson(const engine::GameObject& go) {
    Json out = Json::object();
    out["name"] = go.name();
    out["id"] = go.instanceId();
    out["active"] = go.activeSelf();
    Json components = Json::array();
    for (auto& c : go.components()) {
        if (c->isDestroying()) continue;
        const engine::Component& component = *c;
        // typeid on a reference to a polymorphic object gives its dynamic class, so the concrete
        // component type is named, not the base.
        components.push_back(typeName(typeid(component)));
    }
    out["components"] = std::move(components);
    Json children = Json::array();
    // Skipping a child that is being destroyed also leaves out everything below it.
    for (auto& child : go.children())
        if (!child->isDestroying()) children.push_back(objectJson(*child));
    out["children"] = std::move(children);
    return out;
}

// Both limits are themselves accepted. The cast to an integer keeps decimals out of the message,
// which std::to_string would add for a double.
void checkUnixTime(const Args& a, double unix) {
    if (unix < 0 || unix > kMaxUnixTime)
        a.fail("UNIX must be between 0 and " + std::to_string(static_cast<std::int64_t>(kMaxUnixTime)));
}

}  // namespace

// This is a snapshot taken at the moment of the call, so commands that change time must call it
// after the change.
Json timeResult(App& app) {
    auto& engine = app.engine();
    Json out = Json::object();
    out["time"] = engine.time().time;
    out["unscaledTime"] = engine.time().unscaledTime;
    out["frame"] = engine.time().frameCount;
    out["now"] = engine.wallClock().now();
    return out;
}

Json objectsResult(App& app) {
    Json scenes = Json::array();
    auto* active = app.engine().activeScene();
    for (auto* scene : app.engine().loadedScenes()) {
        Json s = Json::object();
        s["scene"] = scene->name();
        // The active scene is recognised by its address, so two loaded scenes with the same name
        // are still told apart.
        s["active"] = scene == active;
        Json objects = Json::array();
        for (auto& root : scene->rootObjects())
            if (!root->isDestroying()) objects.push_back(objectJson(*root));
        s["objects"] = std::move(objects);
        scenes.push_back(std::move(s));
    }
    Json out = Json::object();
    out["scenes"] = std::move(scenes);
    return out;
}

// The lambdas hold references to the session and, for `quit`, to the driver, so both must outlive
// the registered commands. They fetch the app anew on each run because a restart may replace it;
// don't capture the app itself.
void addFoundationCommands(Driver& driver, Session& session) {
    driver.add("advance", "SECONDS",
               [&session](const Args& a) {
                   a.expectCount(1);
                   double seconds = a.number(0, "SECONDS");
                   // Both 0 and the maximum are allowed. The limit is checked before the engine
                   // moves, so a refused command leaves time unchanged.
                   if (seconds < 0 || seconds > kMaxAdvanceSeconds)
                       a.fail("SECONDS must be between 0 and " + std::to_string(static_cast<int>(kMaxAdvanceSeconds)) +
                              "; clock shift moves the wall clock further");
                   session.app().engine().advance(seconds);
                   return timeResult(session.app());
               },
               {CommandGroup::Test, "run the game for SECONDS at once", "advance 10"});

    driver.add("frames", "N",
               [&session](const Args& a) {
                   a.expectCount(1);
                   auto n = a.integer(0, "N");
                   // This bound also makes the cast to int below lossless.
                   if (n < 0 || n > kMaxFrames) a.fail("N must be between 0 and " + std::to_string(kMaxFrames));
                   session.app().engine().runFrames(static_cast<int>(n));
                   return timeResult(session.app());
               },
               {CommandGroup::Test, "run N frames", "frames 60"});

    driver.add("prefs get", "KEY",
               [&session](const Args& a) {
                   a.expectCount(1);
                   const auto& key = a.text(0, "KEY");
                   return prefEntryJson(key, session.app().prefs().get(key));
               },
               {CommandGroup::Inspect, "one stored preference", "prefs get guideStep"});

    driver.add("prefs set", "KEY int|float|text VALUE",
               [&session](const Args& a) {
                   // The value has to arrive as one argument, so a text of several words needs
                   // quoting.
                   a.expectCount(3);
                   const auto& key = a.text(0, "KEY");
                   const auto& type = a.text(1, "TYPE");
                   const auto& text = a.text(2, "VALUE");
                   auto& prefs = session.app().prefs();
                   if (type == "int") {
                       auto v = a.integer(2, "VALUE");
                       // The range is tested on the wide integer before narrowing: 2147483647 is
                       // stored, while 2147483648 is refused rather than changed into another
                       // number.
                       if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
                           a.fail("VALUE does not fit a 32-bit int: " + text);
                       prefs.SetInt(key, static_cast<int>(v));
                   } else if (type == "float") {
                       double v = a.number(2, "VALUE");
                       // Converting a double beyond float's range is undefined behaviour, so 1e39
                       // is refused first. Tiny values pass and may round to zero.
                       if (std::fabs(v) > std::numeric_limits<float>::max())
                           a.fail("VALUE does not fit a float: " + text);
                       prefs.SetFloat(key, static_cast<float>(v));
                   } else if (type == "text") {
                       prefs.SetString(key, text);
                   } else {
                       a.fail("TYPE must be int, float or text, got '" + type + "'");
                   }
                   // The entry is read back from the store, so the reply shows what is held, float
                   // rounding included.
                   return prefEntryJson(key, prefs.get(key));
               },
               {CommandGroup::Test, "store a preference as the game would", "prefs set guideStep int 3"});

    driver.add("prefs dump", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   Json entries = Json::object();
                   auto all = session.app().prefs().dump();
                   for (auto& e : all) {
                       Json v = Json::object();
                       v["type"] = prefTypeWord(e.value.type());
                       v["value"] = prefValueJson(e.value);
                       // The ordered JSON object keeps insertion order, so entries appear in the
                       // order the store's dump gives them.
                       entries[e.key] = std::move(v);
                   }
                   Json out = Json::object();
                   out["count"] = all.size();
                   out["entries"] = std::move(entries);
                   return out;
               },
               {CommandGroup::Inspect, "every stored preference", "prefs dump"});

    driver.add("clock get", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   return timeResult(session.app());
               },
               {CommandGroup::Inspect, "engine time, frames and the wall clock", "clock get"});

    driver.add("clock set", "UNIX",
               [&session](const Args& a) {
                   a.expectCount(1);
                   double unix = a.number(0, "UNIX");
                   // The check comes before the set, so a refused time leaves the clock as it was.
                   checkUnixTime(a, unix);
                   session.app().engine().wallClock().set(unix);
                   return timeResult(session.app());
               },
               {CommandGroup::Test, "set the wall clock to a Unix time", "clock set 1767225600"});

    driver.add("clock shift", "SECONDS",
               [&session](const Args& a) {
                   a.expectCount(1);
                   double seconds = a.number(0, "SECONDS");
                   auto& clock = session.app().engine().wallClock();
                   // The resulting time is checked, not the shift, since a negative shift is
                   // legal: with the clock at 100, -50 gives 50 and is accepted, but -200 gives
                   // -100 and is refused.
                   double target = clock.now() + seconds;
                   if (target < 0 || target > kMaxUnixTime) a.fail("the clock would leave the years 1970 to 9999");
                   clock.shift(seconds);
                   return timeResult(session.app());
               },
               {CommandGroup::Test, "move the wall clock by SECONDS", "clock shift 3600"});

    driver.add("log", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   auto taken = session.takeLog();
                   Json lines = Json::array();
                   for (auto& m : taken.lines) {
                       Json line = Json::object();
                       line["kind"] = engine::toString(m.kind);
                       line["message"] = m.message;
                       // The key is left out when there is no trace, so a script can't rely on
                       // this path existing.
                       if (!m.stackTrace.empty()) line["stackTrace"] = m.stackTrace;
                       lines.push_back(std::move(line));
                   }
                   Json out = Json::object();
                   out["lines"] = std::move(lines);
                   // Reported beside the lines so that a reader can tell when the list is
                   // incomplete.
                   out["dropped"] = taken.dropped;
                   return out;
               },
               {CommandGroup::Inspect, "the app's log lines since the last log", "log"});

    driver.add("objects", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   return objectsResult(session.app());
               },
               {CommandGroup::Inspect, "the scene's objects and their components", "objects"});

    driver.add("restart", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.restart();
                   // The app is fetched after the restart, so these times belong to the new run. A
                   // reference taken before it would point at the old app.
                   Json out = timeResult(session.app());
                   out["restarts"] = session.restarts();
                   return out;
               },
               {CommandGroup::Test, "kill the app and start it again on the same data", "restart"});

    driver.add("quit", "",
               [&session, &driver](const Args& a) {
                   a.expectCount(0);
                   // The times must be read before quitting, because the session gives no app
                   // afterwards.
                   Json out = timeResult(session.app());
                   (void)session.quit();  // the host reads quitStatus() when the run ends
                   // Stopping the driver goes with quitting, since the commands here need a
                   // running app.
                   driver.stop();
                   return out;
               },
               {CommandGroup::Play, "quit cleanly (progress saved)", "quit"});
}

}  // namespace app
