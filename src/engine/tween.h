// SPDX-License-Identifier: MIT
// Tweens: values that move from their current state to an end state over time.
//
//   auto t = tween::move(tr, {0, 3, 0}, 0.5f)
//                .setEase(tween::Ease::OutBack)
//                .setDelay(0.2f)
//                .setLoops(3, tween::LoopType::Yoyo)
//                .onComplete([] { ... });
//   tween::Sequence s = tween::sequence();
//   s.append(tween::scale(tr, 1.2f, 0.1f)).append(tween::scale(tr, 1.0f, 0.1f)).appendCallback(done);
//
// Ownership. Each Engine gets one TweenManager, made on first use and owned by a
// hidden root object, "[Tweens]", in the kept scene: it lives and dies with the
// engine (or with that object, should someone destroy it; the tweens then end
// silently). A manager is a FrameSystem of FrameStage::Tweens. A Tween is a handle:
// copying it copies the reference, and a handle outlives its tween harmlessly
// (an ended tween reads as inactive and ignores every call). A default Tween is
// empty, which is also what a factory returns for bad input (with an error logged).
//
// Time. A tween counts the engine's scaled time (it follows the time scale and
// freezes at 0) or, with setTimeMode(TimeMode::Unscaled), unscaled time. It counts
// from the moment it was made: one made between frames runs the whole next frame;
// one made inside a frame (in Update, say) is first updated in that frame's tween
// stage with the time left since then, which is none. A tween made in a callback
// of the tween stage waits for the next frame. It reaches its end in the first
// tween stage at which its time has run out (with 1e-6 s of slack for float sums),
// like named calls and routines do.
//
// A run. The delay passes first (once, not per loop); the start values are read
// from the target when the delay is over, so a tween placed after another in a
// sequence starts where the other ended. A run lasts `duration` seconds; loops
// give the number of runs (Restart jumps back to the start, Yoyo plays every other
// run backwards; -1 or any negative count runs without end; 0 counts as 1).
// Callbacks: onUpdate after each update, onStepComplete at the end of each run (the
// last one included), onComplete at the end of the last run. An exception escaping
// a callback is logged and the tweens go on.
//
// Kill. kill() stops a tween where it is; kill(true) jumps to the end state of its
// last run (the start for an even count of Yoyo runs; an endless tween ends its
// current run) and fires onComplete. Calls made during a pass only mark: nothing is
// removed while the manager walks its list, and no per-frame allocation is made.
// killTweensOf(target) does the same for every tween whose target key matches.
//
// Targets. A tween has a target key (for killTweensOf and isTweening) and may have
// a lifetime: once the engine object (or the shared_ptr) behind it is gone, the
// tween ends silently — no more setter calls, no callbacks — so it never touches
// freed memory. The Transform shortcuts use the Transform as key and its GameObject
// as lifetime. Tweens of getter and setter lambdas have neither unless setTarget
// gives them; their lambdas must then stay valid for as long as the tween runs.
//
// Sequences. A Sequence places tweens on a timeline: append (after everything so
// far), join (with the tween appended or joined last), insert (at a time),
// appendInterval, appendCallback and insertCallback. A tween given to a sequence
// belongs to it: it leaves the manager's list, must not have started, must not be
// endless, and is steered only through the sequence (pause, play and kill on it
// are refused with a warning; set its options before adding it). A sequence takes
// its own delay, loops, ease (Linear unless set), callbacks and target; fill it
// right after making it, since it starts at the next tween stage like any tween.
// Nested tweens fire their own callbacks while their sequence plays forwards, in
// the order of their times even within one long frame; a Yoyo sequence playing
// backwards only sets values. killTweensOf and isTweening see top-level tweens (a
// sequence is reached through its own target).
//
// Rotation. Angles are Euler degrees. RotateMode::Beyond360 interpolates from the
// current angles to the end angles as given, so -1440 means four turns.
// RotateMode::ShortestRoute reads each current angle in [0, 360) and folds the
// change once when it is beyond half a turn: from 350 to 10 the angle goes 350 ->
// 370 through 360 (that is, 0). The end angle is not wrapped back to the given one.
//
// Paths. A path tween moves a position from where it is through the waypoints
// (a first waypoint equal to the current position is dropped), at constant speed
// along the length of the path. PathType::Linear uses straight segments;
// PathType::CatmullRom a smooth curve through the points (end points doubled as
// their own control points), its length measured from `resolution` samples per
// segment.
//
// Defaults: ease OutQuad for tweens, Linear for sequences; one run; scaled time.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/ease.h"
#include "engine/engine.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine::tween {

namespace detail {
struct TweenState;
struct SequenceState;
struct Factory;
}  // namespace detail

enum class LoopType : std::uint8_t { Restart, Yoyo };
enum class TimeMode : std::uint8_t { Scaled, Unscaled };
enum class RotateMode : std::uint8_t { Beyond360, ShortestRoute };
enum class PathType : std::uint8_t { Linear, CatmullRom };

inline constexpr int kEndless = -1;

class Tween {
public:
    Tween() = default;

    // True when the handle refers to a tween (which may have ended since).
    explicit operator bool() const { return m_state != nullptr; }
    bool operator==(const Tween& other) const { return m_state == other.m_state; }

    Tween& setEase(Ease ease);
    // Only before the tween started counting; a negative or non-finite delay is an error (0).
    Tween& setDelay(float seconds);
    Tween& setLoops(int loops, LoopType type = LoopType::Restart);
    Tween& setTimeMode(TimeMode mode);
    // The end value is an offset from the start value.
    Tween& setRelative(bool relative = true);

    Tween& setTarget(const void* key);
    Tween& setTarget(const Object& target);
    Tween& setTarget(const void* key, const Object& lifetime);
    Tween& setTarget(const void* key, std::weak_ptr<const void> lifetime);

    Tween& onUpdate(std::function<void()> fn);
    Tween& onStepComplete(std::function<void()> fn);
    Tween& onComplete(std::function<void()> fn);

    void pause();
    void play();
    void kill(bool complete = false);

    // Neither killed nor complete (a delay still running counts as active).
    bool isActive() const;
    // Active and not paused.
    bool isPlaying() const;
    bool isComplete() const;
    // Seconds into the current run (the delay not counted).
    float elapsed() const;
    int completedLoops() const;
    // Length of one run.
    float duration() const;
    const void* target() const;

protected:
    explicit Tween(std::shared_ptr<detail::TweenState> state) : m_state(std::move(state)) {}
    std::shared_ptr<detail::TweenState> m_state;

private:
    friend class Sequence;
    friend class TweenManager;
    friend struct detail::Factory;
};

// The setters of Tween return Tween&: add the tweens first, then chain options.
class Sequence : public Tween {
public:
    Sequence() = default;

    Sequence& append(const Tween& tween);
    Sequence& join(const Tween& tween);
    Sequence& insert(float at, const Tween& tween);
    Sequence& appendInterval(float seconds);
    Sequence& appendCallback(std::function<void()> fn);
    Sequence& insertCallback(float at, std::function<void()> fn);

private:
    friend struct detail::Factory;
    explicit Sequence(std::shared_ptr<detail::TweenState> state) : Tween(std::move(state)) {}
    detail::SequenceState* sequenceState() const;
    bool place(double at, const std::shared_ptr<detail::TweenState>& child, bool appended);
    void placeCallback(double at, std::function<void()> fn);
};

class TweenManager final : public FrameSystem {
public:
    // The engine's manager, made on first use.
    static TweenManager& of(Engine& engine);
    // The engine's manager if it has one (queries never make one).
    static TweenManager* find(const Engine& engine);

    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    void onFrame(Engine& engine) override;

    Tween to(std::function<float()> get, std::function<void(float)> set, float end, float duration);
    Tween to(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration);
    Tween to(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);
    Tween to(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
    Sequence sequence();

    // Returns how many tweens it ended.
    int killTweensOf(const void* target, bool complete = false);
    bool isTweening(const void* target) const;
    // Top-level tweens that are neither killed nor complete.
    std::size_t activeCount() const;

    Engine& engine() const { return m_engine; }

private:
    friend struct detail::Factory;
    friend struct detail::TweenState;
    explicit TweenManager(Engine& engine);
    double now(TimeMode mode) const;
    Tween adopt(std::shared_ptr<detail::TweenState> state, float duration);
    void compact();

    Engine& m_engine;
    std::vector<std::shared_ptr<detail::TweenState>> m_tweens;
    bool m_inPass = false;
    bool m_dirty = false;
};

// ---- shortcuts ----
// The Transform shortcuts run on the transform's engine; the others on
// Engine::current() (an empty Tween and an error when there is none).

Tween move(Transform& transform, Vec3 to, float duration);       // world position
Tween localMove(Transform& transform, Vec3 to, float duration);  // local position
Tween rotate(Transform& transform, Vec3 eulerTo, float duration, RotateMode mode = RotateMode::Beyond360);
Tween localRotate(Transform& transform, Vec3 eulerTo, float duration, RotateMode mode = RotateMode::Beyond360);
Tween scale(Transform& transform, Vec3 to, float duration);  // local scale
Tween scale(Transform& transform, float to, float duration);
Tween path(Transform& transform, std::vector<Vec3> waypoints, float duration, PathType type = PathType::Linear,
           int resolution = 10);
Tween localPath(Transform& transform, std::vector<Vec3> waypoints, float duration, PathType type = PathType::Linear,
                int resolution = 10);

// A value of any of the four kinds; the Color overload is the colour tween.
Tween to(std::function<float()> get, std::function<void(float)> set, float end, float duration);
Tween to(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration);
Tween to(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);
Tween to(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
// The alpha of a colour property; red, green and blue are read back each update and kept.
Tween fade(std::function<Color()> get, std::function<void(Color)> set, float alpha, float duration);

Sequence sequence();

int killTweensOf(const void* target, bool complete = false);
bool isTweening(const void* target);

}  // namespace engine::tween
