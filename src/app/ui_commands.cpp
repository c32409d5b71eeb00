// SPDX-License-Identifier: MIT
#include "app/ui_commands.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "engine/engine.h"
#include "engine/gui/gobject.h"
#include "engine/render/input.h"
#include "engine/render/picture.h"
#include "engine/render/screen.h"

namespace app {

namespace {

using engine::Vec2;
using engine::render::UiNode;
using engine::render::UiScreen;

// Frames a gesture may take beyond its own length before the command gives up
// waiting (a frame that runs no input, a stage that went away).
constexpr int kSpareFrames = 5;

// The stage in use is the current one of this engine (the App makes one).
UiScreen screenOf(App& app) { return UiScreen(app.engine()); }

Json point(Vec2 p) {
    auto r = [](float v) { return std::round(static_cast<double>(v) * 100) / 100; };
    return Json::array({r(p.x), r(p.y)});
}

// Whole numbers are enough for error texts: (719.6, 1280.2) reads "(720, 1280)".
std::string describe(Vec2 p) {
    auto i = [](float v) { return std::to_string(static_cast<long long>(std::lround(v))); };
    return "(" + i(p.x) + ", " + i(p.y) + ")";
}

// "X,Y": two finite numbers and one comma.
std::optional<Vec2> parsePoint(std::string_view text) {
    auto comma = text.find(',');
    if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos) return std::nullopt;
    auto read = [](std::string_view s) -> std::optional<float> {
        double v = 0;
        auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // The whole text must be consumed, so "12px" fails. from_chars skips no blanks and takes
        // no plus sign, so "300, 600" fails too, and "inf" parses but is refused as not finite.
        if (s.empty() || ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
        return static_cast<float>(v);
    };
    auto x = read(text.substr(0, comma)), y = read(text.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return Vec2{*x, *y};
}

void checkOnScreen(const Args& a, const UiScreen& screen, Vec2 p) {
    if (!screen.onScreen(p))
        a.fail("the point " + describe(p) + " is outside the screen " + std::to_string(screen.width()) + "x" +
               std::to_string(screen.height()));
}

// Turns a failed lookup into a command error with the lookup's own text, so callers can use the
// node without checking it.
UiNode findNode(const UiScreen& screen, std::string_view path) {
    auto found = screen.find(path);
    if (!found) throw CommandError(found.error());
    return found.value();
}

// The node stays empty when the argument was a bare point; `tap` then leaves "path" out of its
// reply.
struct Place {
    Vec2 point;
    std::optional<UiNode> node;
};

// Where a PATH or "X,Y" is on the screen. With `mustReach`, the object must be
// the one (or hold the one) a finger at its centre would touch.
Place place(const Args& a, const UiScreen& screen, std::string_view arg, bool mustReach) {
    // Tried before the lookup, so two numbers with one comma are read as a point even if an object
    // has such a name. Anything else, such as "1,2,3", is looked up as a path.
    if (auto p = parsePoint(arg)) {
        checkOnScreen(a, screen, *p);
        return {*p, std::nullopt};
    }
    UiNode node = findNode(screen, arg);
    if (mustReach) return {reachPoint(screen, node, "'" + std::string(arg) + "'"), node};
    // The looser check, used for the end of a drag: the object must be shown with its centre on
    // the screen, but another object may cover it.
    if (!screen.shown(node))
        throw CommandError("'" + std::string(arg) + "' is not shown (hidden, inactive or off the stage)");
    const Vec2 c = screen.centre(node);
    if (!screen.onScreen(c))
        throw CommandError("'" + std::string(arg) + "' is off the screen (its centre is at " + describe(c) + ")");
    return {c, node};
}

Json targetJson(const UiScreen& screen, const UiNode& hit) {
    // A null target means that the finger hits nothing. A hit without a path still gives a string,
    // the GUI object's name or an empty one.
    if (!hit) return Json();
    const std::string path = screen.pathOf(hit);
    return path.empty() ? Json(hit.guiObject() ? hit.guiObject()->name() : std::string()) : Json(path);
}

}  // namespace

// Returns the object's centre, or throws with the reason why a finger there would not reach it.
// The checks run from general to specific: the object exists, is shown, has its centre on the
// screen, and receives the touch.
Vec2 reachPoint(const UiScreen& screen, const UiNode& node, const std::string& what) {
    if (!node) throw CommandError(what + " is gone");
    if (!screen.shown(node)) throw CommandError(what + " is not shown (hidden, inactive or off the stage)");
    const Vec2 c = screen.centre(node);
    if (!screen.onScreen(c)) throw CommandError(what + " is off the screen (its centre is at " + describe(c) + ")");
    UiNode hit = screen.hitTest(c);
    // The topmost hit may be a part of the object: a button whose label lies at its centre still
    // counts as reached.
    if (node.contains(hit)) return c;
    // The reverse case: the touch lands on a holder of the object, so the object lets touches
    // through. It is told apart from the next case, where an unrelated object covers it, because
    // the two need different script changes.
    if (hit && hit.contains(node))
        throw CommandError(what + " takes no touches itself: a finger at its centre " + describe(c) + " touches " +
                           screen.pathOf(hit) + ", which holds it");
    if (hit)
        throw CommandError(what + " cannot be touched at its centre " + describe(c) + ": " + screen.pathOf(hit) +
                           " is on top of it");
    throw CommandError(what + " takes no touches at its centre " + describe(c) +
                       " (untouchable, or only its empty area is there)");
}

// Runs frames until the input is idle and returns how many it took. The limit is the gesture's
// length in frames plus the spare ones: 0.5 s at 60 frames a second allows 30 + 5 = 35, and a tap
// with 0 s allows 5. A target rate of 0 or less counts as 60.
int settle(App& app, double seconds) {
    auto& engine = app.engine();
    const int fps = engine.time().targetFrameRate > 0 ? engine.time().targetFrameRate : 60;
    const int limit = static_cast<int>(std::ceil(seconds * fps)) + kSpareFrames;
    int frames = 0;
    // Idle is tested before each frame, so a gesture that is already over costs none and the count
    // holds no extra frame.
    while (!app.input().idle() && frames < limit) {
        engine.runFrames(1);
        ++frames;
    }
    if (!app.input().idle()) {
        // Drops the unfinished gesture before throwing, so that it does not run on into the next
        // command.
        app.input().cancel();
        throw CommandError("the gesture did not finish within " + std::to_string(limit) + " frames; dropped");
    }
    return frames;
}

// Taps the object's centre and reports what the finger met. The reply's path, target and layer are
// filled in before settle runs any frames, because the tap may close or change the very objects
// they describe. Keep settle last.
Json tapNode(App& app, const UiNode& node, const std::string& what) {
    const UiScreen screen = screenOf(app);
    const Vec2 at = reachPoint(screen, node, what);
    // reachPoint returns only the point, so the hit is looked up again; it may be a child of the
    // node, which is why "path" and "target" can differ.
    const UiNode hit = screen.hitTest(at);
    app.input().tap(at);
    Json out = Json::object();
    out["path"] = screen.pathOf(node);
    out["point"] = point(at);
    out["target"] = targetJson(screen, hit);
    out["layer"] = hit ? Json(engine::render::toString(hit.layer())) : Json();
    out["frames"] = settle(app, 0);
    return out;
}

// Only the start is tested for reach. The end and the duration are used as given, so the caller
// settles their range, as the `drag` command does for its own arguments. The hit describes the
// start of the drag, taken before the finger moves anything.
Json dragNode(App& app, const UiNode& from, Vec2 to, double seconds, const std::string& what) {
    const UiScreen screen = screenOf(app);
    const Vec2 at = reachPoint(screen, from, what);
    const UiNode hit = screen.hitTest(at);
    app.input().drag(at, to, static_cast<float>(seconds));
    Json out = Json::object();
    out["from"] = point(at);
    out["to"] = point(to);
    out["seconds"] = seconds;
    out["target"] = targetJson(screen, hit);
    out["layer"] = hit ? Json(engine::render::toString(hit.layer())) : Json();
    out["frames"] = settle(app, seconds);
    return out;
}

std::string screenText(App& app) { return screenOf(app).describe(); }

namespace {

// `what` and the object's path name it in errors, as `tap PATH` names its argument.
Json tapNamed(App& app, const UiNode& node, std::string_view what) {
    return tapNode(app, node, std::string(what) + " " + screenOf(app).pathOf(node));
}

}  // namespace

Json tapGuiObject(App& app, engine::gui::GObject* obj, std::string_view what) {
    // The null test must come first, as the later tests read the object.
    if (obj == nullptr || obj->isDisposed()) throw CommandError(std::string(what) + " is not there");
    // Tested here because reachPoint does not look at the grayed state and would give no such
    // reason.
    if (obj->grayed()) throw CommandError(std::string(what) + " is disabled and takes no touches");
    return tapNamed(app, UiNode::gui(obj), what);
}

void addUiCommands(Driver& driver, Session& session) {
    driver.add("tap", "PATH | X Y",
               [&session](const Args& a) {
                   a.expectCount(1, 2);
                   App& app = session.app();
                   const UiScreen screen = screenOf(app);
                   Place at;
                   // Two arguments are always X and Y as numbers. A single one goes through place,
                   // which takes a path and also the "X,Y" form.
                   if (a.size() == 2) {
                       at.point = {static_cast<float>(a.number(0, "X")), static_cast<float>(a.number(1, "Y"))};
                       checkOnScreen(a, screen, at.point);
                   } else {
                       at = place(a, screen, a.text(0, "PATH"), true);
                   }
                   // Taken before the tap, so it names what lay under the finger at that moment
                   // and not what the tap brought up.
                   const UiNode hit = screen.hitTest(at.point);
                   app.input().tap(at.point);
                   Json out = Json::object();
                   if (at.node) out["path"] = screen.pathOf(*at.node);
                   out["point"] = point(at.point);
                   out["target"] = targetJson(screen, hit);
                   out["layer"] = hit ? Json(engine::render::toString(hit.layer())) : Json();
                   out["frames"] = settle(app, 0);
                   return out;
               },
               {CommandGroup::Play, "tap an object by its path, or a point, as a finger would", "tap gui:Main/btnSet"});

    driver.add("drag", "FROM TO [SECONDS] (FROM, TO: PATH or X,Y)",
               [&session](const Args& a) {
                   a.expectCount(2, 3);
                   App& app = session.app();
                   const UiScreen screen = screenOf(app);
                   // Both ends are resolved before any input is sent, so a wrong TO or SECONDS
                   // fails without a finger going down. FROM must be reachable by touch, while TO
                   // only has to be on the screen.
                   const Place from = place(a, screen, a.text(0, "FROM"), true);
                   const Place to = place(a, screen, a.text(1, "TO"), false);
                   double seconds = kDefaultDragSeconds;
                   if (a.size() == 3) {
                       seconds = a.number(2, "SECONDS");
                       if (seconds < 0 || seconds > engine::render::InputRouter::kMaxDragSeconds)
                           a.fail("SECONDS must be between 0 and " +
                                  std::to_string(static_cast<int>(engine::render::InputRouter::kMaxDragSeconds)));
                   }
                   const UiNode hit = screen.hitTest(from.point);
                   app.input().drag(from.point, to.point, static_cast<float>(seconds));
                   Json out = Json::object();
                   out["from"] = point(from.point);
                   out["to"] = point(to.point);
                   out["seconds"] = seconds;
                   out["target"] = targetJson(screen, hit);
                   out["layer"] = hit ? Json(engine::render::toString(hit.layer())) : Json();
                   out["frames"] = settle(app, seconds);
                   return out;
               },
               {CommandGroup::Play, "drag a finger from one object or point to another", "drag 300,600 700,600"});

    driver.add("ui", "[PATH]",
               [&session](const Args& a) {
                   a.expectCount(0, 1);
                   const UiScreen screen = screenOf(session.app());
                   // Without a PATH the reply is the screen's layers; with one it is the tree
                   // below that object.
                   if (a.empty()) return screen.layers();
                   return screen.tree(findNode(screen, a.text(0, "PATH")));
               },
               {CommandGroup::Inspect, "the UI tree of both toolkits as JSON, or of one object", "ui gui:Main"});

    driver.add("text", "PATH",
               [&session](const Args& a) {
                   a.expectCount(1);
                   const UiScreen screen = screenOf(session.app());
                   // The object need not be visible: its text is returned even when hidden, and
                   // "shown" tells the two cases apart.
                   const UiNode node = findNode(screen, a.text(0, "PATH"));
                   Json out = Json::object();
                   out["path"] = screen.pathOf(node);
                   out["text"] = screen.text(node);
                   out["shown"] = screen.shown(node);
                   return out;
               },
               {CommandGroup::Inspect, "the text an object shows", "text gui:Main/btnMoney"});

    driver.add(
        "screenshot", "FILE [PATH]",
        [&session](const Args& a) {
            a.expectCount(1, 2);
            const UiScreen screen = screenOf(session.app());
            const std::string& file = a.text(0, "FILE");
            if (file.empty()) a.fail("FILE must not be empty");
            std::optional<UiNode> only;
            // Looked up before anything is drawn, so a wrong PATH fails without a file being
            // written.
            if (a.size() == 2) only = findNode(screen, a.text(1, "PATH"));
            // A null pointer asks for the whole screen. The status tests false on failure, and its
            // text becomes the command's error.
            if (auto st = engine::render::saveScreenshot(screen, file, only ? &*only : nullptr); !st)
                throw CommandError(st.error());
            Json out = Json::object();
            out["file"] = file;
            out["width"] = screen.width();
            out["height"] = screen.height();
            if (only) out["path"] = screen.pathOf(*only);
            return out;
        },
        {CommandGroup::Inspect, "draw the screen (or one object) into a PNG file", "screenshot /tmp/screen.png"});
}

// The counterpart of tapGuiObject for the other toolkit. An object already being destroyed is
// treated as absent, and there is no disabled test here; the remaining checks come from reachPoint
// by way of tapNamed.
Json tapUguiObject(App& app, engine::GameObject* object, std::string_view what) {
    if (object == nullptr || object->isDestroying()) throw CommandError(std::string(what) + " is not there");
    return tapNamed(app, UiNode::ugui(object), what);
}

}  // namespace app
