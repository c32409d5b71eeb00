// SPDX-License-Identifier: MIT
#include "engine/render/input.h"

#include <algorithm>
#include <cmath>

#include "engine/gui/stage.h"
#include "engine/log.h"
#include "engine/ugui/event_system.h"

namespace engine::render {

namespace {

// Moves of a drag that has no time to spread them over.
constexpr int kInstantDragSteps = 5;
// A drag's last frame comes when its time is over up to this much (frame
// times are float sums).
constexpr double kTimeSlack = 1e-6;

// Both coordinates must pass: a NaN or an infinity in either one would spread through lerp and the
// conversions between the two coordinate systems.
bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }

// Stage::current() may belong to another engine, so the owner is compared too; callers must be
// ready for null.
gui::Stage* stageOf(Engine& engine) {
    gui::Stage* s = gui::Stage::current();
    return s && &s->engine() == &engine ? s : nullptr;
}

// Works as stageOf does, for the component UI: null when there is no current event system or when
// another engine owns it.
ugui::EventSystem* eventSystemOf(Engine& engine) {
    ugui::EventSystem* es = ugui::EventSystem::current();
    return es && &es->engine() == &engine ? es : nullptr;
}

}  // namespace

// The engine is held by reference and called again in the destructor, so it must outlive the
// router.
InputRouter::InputRouter(Engine& engine) : m_engine(engine) { m_engine.addSystem(FrameStage::Input, this); }

InputRouter::~InputRouter() { m_engine.removeSystem(this); }

bool InputRouter::tap(Vec2 point) {
    if (!finite(point)) {
        Log::error("input: a tap at a point that is not finite; ignored");
        return false;
    }
    Gesture g;
    g.from = g.to = g.last = point;
    g.isTap = true;
    m_queue.push_back(g);
    return true;
}

bool InputRouter::drag(Vec2 from, Vec2 to, float seconds) {
    if (!finite(from) || !finite(to)) {
        Log::error("input: a drag between points that are not finite; ignored");
        return false;
    }
    Gesture g;
    g.from = g.last = from;
    g.to = to;
    // NaN and infinity both become 0, so an infinite time gives an instant drag and not one of the
    // longest length; 90 s is cut to 60 and -1 s is raised to 0.
    g.seconds = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, kMaxDragSeconds) : 0.0f;
    m_queue.push_back(g);
    return true;
}

bool InputRouter::stroke(std::vector<Vec2> points) {
    if (points.empty() || points.size() > kMaxStrokePoints) {
        Log::error("input: a stroke needs 1 to " + std::to_string(kMaxStrokePoints) + " points; ignored");
        return false;
    }
    for (Vec2 p : points)
        if (!finite(p)) {
            Log::error("input: a stroke through a point that is not finite; ignored");
            return false;
        }
    Gesture g;
    // The ends are read before the vector is moved into the gesture, since `points` must not be
    // relied on afterwards.
    g.from = g.last = points.front();
    g.to = points.back();
    g.path = std::move(points);
    m_queue.push_back(std::move(g));
    return true;
}

void InputRouter::cancel() {
    // Only a begun gesture has pressed anything, so only that one gets an end; without it the
    // toolkits would keep a touch that is never released.
    if (!m_queue.empty() && m_queue.front().begun) end(m_queue.front().last);
    m_queue.clear();
}

void InputRouter::onFrame(Engine&) {
    if (m_queue.empty()) return;
    // One gesture per frame at most begins; a finished one makes room for the
    // next in the following frame, as a finger needs a moment between touches.
    if (step(m_queue.front())) m_queue.pop_front();
}

bool InputRouter::step(Gesture& g) {
    if (!g.path.empty()) {
        if (!g.begun) {
            g.begun = true;
            begin(g.path.front());
            // Point 0 was used by the begin, so moves start at index 1. Three points take three
            // frames: begin at the first, move to the second, then move to the third and end
            // there. A single point falls through to the end in this same frame.
            g.next = 1;
        } else {
            g.last = g.path[g.next++];
            move(g.last);
        }
        if (g.next < g.path.size()) return false;
        end(g.path.back());
        return true;
    }
    if (!g.begun) {
        g.begun = true;
        g.startTime = m_engine.time().unscaledTime;
        begin(g.from);
        if (g.isTap) {
            end(g.from);
            return true;
        }
        if (g.seconds <= 0) {
            for (int i = 1; i <= kInstantDragSteps; ++i)
                move(lerp(g.from, g.to, static_cast<float>(i) / kInstantDragSteps));
            end(g.to);
            return true;
        }
        return false;
    }
    const double elapsed = m_engine.time().unscaledTime - g.startTime;
    if (elapsed + kTimeSlack >= g.seconds) {
        move(g.to);
        end(g.to);
        return true;
    }
    // Seconds is above 0 here, as other drags ended in their first frame, so the division holds.
    // From x 100 to x 300 in 2 s, an elapsed 0.5 s gives 0.25 and x 150. The point is kept in
    // `last` because cancel() ends the touch there.
    g.last = lerp(g.from, g.to, static_cast<float>(elapsed / g.seconds));
    move(g.last);
    return false;
}

void InputRouter::begin(Vec2 p) {
    const UiScreen screen(m_engine);
    gui::Stage* stage = stageOf(m_engine);
    ugui::EventSystem* events = eventSystemOf(m_engine);
    const Vec2 up = screen.toUgui(p);
    m_route = 0;
    if (events) {
        m_route |= ToUgui;
        // The raycast runs before pointerDown, so the route rests on what lay under the finger
        // before any handler could change it.
        if (ugui::raycastAll(m_engine, up).empty() && stage) m_route |= ToGui;
    } else if (stage) {
        m_route |= ToGui;
    }
    ++m_touches;
    // The component UI first: it lies on top, and when it takes the touch the
    // retained-mode stage never hears of it.
    if (m_route & ToUgui) events->pointerDown(up);
    // The stage is looked up again because pointerDown ran in between, and the pointer found above
    // may no longer be the current stage.
    if ((m_route & ToGui) && (stage = stageOf(m_engine))) stage->touchBegin(p);
}

void InputRouter::move(Vec2 p) {
    ++m_touches;
    if (m_route & ToUgui)
        if (auto* events = eventSystemOf(m_engine)) events->pointerMove(UiScreen(m_engine).toUgui(p));
    if (m_route & ToGui)
        if (auto* stage = stageOf(m_engine)) stage->touchMove(p);
}

void InputRouter::end(Vec2 p) {
    ++m_touches;
    // The route is copied and cleared before the dispatch: both toolkits are still served from the
    // copy, while the field no longer describes a touch that is over.
    const std::uint8_t route = m_route;
    m_route = 0;
    if (route & ToUgui)
        if (auto* events = eventSystemOf(m_engine)) events->pointerUp(UiScreen(m_engine).toUgui(p));
    if (route & ToGui)
        if (auto* stage = stageOf(m_engine)) stage->touchEnd(p);
}

}  // namespace engine::render
