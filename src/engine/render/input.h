// SPDX-License-Identifier: MIT
// Injected touches, routed across both UI toolkits as a finger's would be.
//
// The router is a frame system of the input stage: gestures asked for between
// frames (a tap, a drag) are applied from the start of the next frame, one
// gesture at a time, in the order asked. A tap is a touch begin and end in one
// frame. A drag begins at its start point, moves along the straight line once
// per frame in proportion to the (unscaled) time gone, and ends at its end
// point when its seconds are over; a drag of 0 s begins, moves in a few steps
// and ends in one frame. A stroke follows a finger's path: it begins at its
// first point, moves to each next point one frame after the other and ends at
// the last (a stroke of one point is a tap).
//
// Routing follows the stacking of UiScreen: a touch begin goes to the component
// UI when its raycast hits something there (the reward views lie on top);
// otherwise to the retained-mode stage, and the component UI's event system
// sees the press too, hitting nothing, as it would see any touch outside its
// canvases. The moves and the end of a touch go where its begin went. Each
// toolkit then does its own dispatch (hit test, bubbling, clicks, drags), so
// visibility, touchability and hit areas count exactly as for a player.
//
// The stage and the event system are looked up at each touch (the current
// ones of this engine), so either may come and go; a touch that finds neither
// reaches nothing, and the gesture still takes its frames.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/engine.h"
#include "engine/math.h"
#include "engine/render/screen.h"

namespace engine::render {

class InputRouter : public FrameSystem {
public:
    // Registers on the engine's input stage; unregisters when destroyed.
    explicit InputRouter(Engine& engine);
    ~InputRouter() override;
    InputRouter(const InputRouter&) = delete;
    InputRouter& operator=(const InputRouter&) = delete;

    Engine& engine() const { return m_engine; }
    // The screen as the router sees it now (current stage of this engine).
    UiScreen screen() const { return UiScreen(m_engine); }

    // Points are screen pixels, y down (see screen.h). A point that is not
    // finite is refused (false, logged) and nothing is queued.
    bool tap(Vec2 point);
    // `seconds` below 0 counts as 0; more than kMaxDragSeconds is cut to it.
    bool drag(Vec2 from, Vec2 to, float seconds);
    static constexpr float kMaxDragSeconds = 60;
    // Refused (false, logged) when empty, longer than kMaxStrokePoints or not finite.
    bool stroke(std::vector<Vec2> points);
    static constexpr std::size_t kMaxStrokePoints = 3600;

    // No gesture waits or runs.
    bool idle() const { return m_queue.empty(); }
    std::size_t pending() const { return m_queue.size(); }
    // Drops the waiting gestures; a running one ends where its finger is.
    void cancel();

    // Touches delivered so far (begin, move and end each count one), for tests
    // and tools that want to see that input happened.
    std::uint64_t touchCount() const { return m_touches; }

    void onFrame(Engine& engine) override;

private:
    struct Gesture {
        Vec2 from, to;
        float seconds = 0;
        bool isTap = false;
        bool begun = false;
        // A stroke's points and the next one to move to.
        std::vector<Vec2> path;
        std::size_t next = 0;
        double startTime = 0;
        Vec2 last;
    };
    enum Route : std::uint8_t { ToGui = 1, ToUgui = 2 };

    // Applies the front gesture's step for this frame; true when it is over.
    bool step(Gesture& g);
    void begin(Vec2 p);
    void move(Vec2 p);
    void end(Vec2 p);

    Engine& m_engine;
    std::deque<Gesture> m_queue;
    std::uint8_t m_route = 0;  // where the current touch went at its begin
    std::uint64_t m_touches = 0;
};

}  // namespace engine::render
