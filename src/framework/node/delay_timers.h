// SPDX-License-Identifier: MIT
// DelayTimers: the registry behind GNode's named timers.
//
// A timer is a named entry of the current scene: the registry is a component on
// a hidden object ("__timers", tagged "timeCounter") of the active scene, made
// on first use. When the scene is replaced that object goes with it, and every
// pending timer ends without calling back; the next timer makes a new registry
// in the new scene.
//
// Timing. A timer counts scaled engine time from the moment it is scheduled and
// fires in the tween stage of the first frame in which its time has run out
// (with 1e-6 s of slack for float sums), so a delay of 0 fires in the next tween
// stage. Repeats fire once per period, several times in a long frame. A timer
// scheduled from a timer callback waits for the next frame's pass; removing,
// pausing or resuming during a pass takes effect at once (removal only marks).
//
// Owners. A timer may carry a weak owner (any engine object: a node, a text
// field); it ends silently, without calling back, once the owner is gone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/object.h"
#include "framework/node/gnode.h"

namespace catmerge {

class DelayTimers : public engine::Component, public engine::FrameSystem {
public:
    enum class Kind { Once, Repeat, Counted };

    struct Info {
        std::string name;
        Kind kind = Kind::Once;
        double remaining = 0;  // seconds until the next call
        int callsLeft = 0;     // Counted: calls still to come; -1 otherwise
        bool paused = false;
    };

    DelayTimers();
    ~DelayTimers() override;

    // The registry of the active scene, made on first use; null without an
    // engine or an active scene.
    static DelayTimers* current();
    // The registry of the active scene if one exists (never makes one).
    static DelayTimers* find();

    // `first` seconds to the first call, then `period` between calls;
    // `calls` < 0 repeats without end.
    void schedule(Kind kind, double first, double period, int calls, CallBack2 callback, std::string name,
                  const engine::Object* owner);
    int remove(const std::string& name);
    void pause(const std::string& name);
    void resume(const std::string& name);

    // Live timers in the order they were scheduled.
    std::vector<Info> list() const;
    std::size_t count() const;

    void OnDestroy() override;
    void onFrame(engine::Engine& engine) override;

private:
    struct Timer {
        std::uint64_t id = 0;
        std::string name;
        Kind kind = Kind::Once;
        double due = 0;  // engine time of the next call (while running)
        double period = 0;
        double remaining = 0;  // kept while paused
        int callsLeft = -1;
        bool paused = false;
        bool dead = false;
        bool hasOwner = false;
        std::shared_ptr<engine::detail::Liveness> owner;
        CallBack2 callback;
    };

    double now() const;
    void detach();
    template <class F>
    void forEachLive(F&& f);

    std::vector<Timer> m_timers;
    // Scheduled during a pass; they join m_timers after it.
    std::vector<Timer> m_pending;
    std::uint64_t m_nextId = 1;
    bool m_inPass = false;
    bool m_registered = false;
    engine::Engine* m_engine = nullptr;
};

}  // namespace catmerge
