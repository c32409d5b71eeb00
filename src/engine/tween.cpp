// SPDX-License-Identifier: MIT
#include "engine/tween.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <type_traits>

#include "engine/log.h"

namespace engine::tween {

namespace detail {

// Same slack as named calls and routines: a 1 s tween ends after 0.99 s + 0.01 s of
// float frame times even when their sum lands a hair short.
constexpr double kSlack = 1e-6;
// Runs one update may finish; beyond that the remaining whole runs are skipped
// (only a run far shorter than a frame gets there).
constexpr int kMaxRunsPerUpdate = 10000;

// Runs a user callback and turns anything it throws into a log entry, so a failing callback does
// not end its tween. Exceptions from getters and setters do not pass through here; they reach
// onFrame or kill, which end the tween.
void call(const std::function<void()>& fn, const char* what) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::write(LogKind::Exception, std::string("tween ") + what + ": " + e.what());
    } catch (...) {
        Log::write(LogKind::Exception, std::string("tween ") + what + ": unknown exception");
    }
}

// Replaces a negative, infinite or NaN value in place with 0 and logs it, so callers can go on
// with `seconds` whatever is returned.
bool validTime(float& seconds, const char* what) {
    if (std::isfinite(seconds) && seconds >= 0) return true;
    Log::error(std::string("tween: ") + what + " must be a finite number >= 0; using 0");
    seconds = 0;
    return false;
}

// Shared, so that a callback may replace itself (or its tween be released) while it runs.
using Callback = std::shared_ptr<const std::function<void()>>;

struct Callbacks {
    Callback onUpdate, onStepComplete, onComplete;
};

// The state shared by Tween handles, the manager's list and a sequence's children. A top-level
// tween is moved on by onFrame through advance; one with a parent gets its time from SequenceState
// through advance or seekDirect. Before the first render, begin reads the start values; render
// then writes the value for a place in the run. An ended top-level tween is marked killed, leaves
// the list in compact and is released there.
struct TweenState {
    virtual ~TweenState() = default;

    // What every update reads comes first.
    TweenState* parent = nullptr;  // the sequence that owns this tween
    double clock = 0;              // reading of its clock at the last pass (top-level only)
    double pos = 0;                // seconds into the current run
    double duration = 0;           // one run (a sequence: its timeline); set with setDuration
    double invDuration = 0;
    double delayLeft = 0;
    int loops = 1;  // -1: endless
    int completedLoops = 0;
    bool playing = true;
    bool started = false;  // start values read
    bool completed = false;
    bool killed = false;
    bool gone = false;  // its target was destroyed
    // Needed because a weak_ptr that was never set also reports itself as expired.
    bool hasLifeline = false;
    TimeMode timeMode = TimeMode::Scaled;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    bool relative = false;
    bool entered = false;                         // reached in the parent's current run
    ::engine::detail::Liveness* alive = nullptr;  // the target's, kept valid by `life`

    TweenManager* manager = nullptr;  // null once the manager is gone
    double delay = 0;
    double seqStart = 0;  // place on the parent's timeline
    double seqLocal = 0;  // time into its slot applied last
    const void* key = nullptr;
    std::shared_ptr<::engine::detail::Liveness> life;
    std::weak_ptr<const void> lifeline;
    std::unique_ptr<Callbacks> callbacks;  // made when the first one is set

    // Reads the start values. False: the tween cannot run.
    virtual bool begin() { return true; }
    // Applies the state at `at` seconds into a run played forwards or backwards;
    // `fire` is false when a sequence only places its children (no callbacks).
    virtual void render(double at, bool forward, bool fire) = 0;
    // A Restart loop begins a new run.
    virtual void rewindRun() {}
    // Drops everything it captured and its manager; called once it has left the manager.
    virtual void release() {
        callbacks.reset();
        manager = nullptr;
    }

    // Callbacks and setters may kill this tween or its sequence, so the playing code asks again
    // after such calls. A killed ancestor stops the tweens below it as well.
    bool stopped() const {
        for (const TweenState* s = this; s; s = s->parent)
            if (s->killed || s->gone) return true;
        return false;
    }
    // Either kind of lifetime can end the tween; one that was never set has no say.
    bool targetGone() const { return (alive && !alive->alive) || (hasLifeline && lifeline.expired()); }
    void setLife(std::shared_ptr<::engine::detail::Liveness> l) {
        life = std::move(l);
        alive = life.get();
    }
    // False only while no time has been spent, neither on the delay nor in a run; setDelay and
    // place accept a tween only in that state.
    bool progressed() const { return pos > 0 || completedLoops > 0 || delayLeft < delay || completed; }
    bool forwardRun(int run) const { return loopType == LoopType::Restart || run % 2 == 0; }
    // The delay counts once, not per loop: a delay of 0.5 s and 3 loops of 1 s take 3.5 s.
    double total() const { return loops < 0 ? std::numeric_limits<double>::infinity() : delay + duration * loops; }
    // A run of no length counts as finished, so such a tween writes its end value at once, or its
    // start value when the run goes backwards. invDuration is 0 then and is not used.
    double progress(double at, bool forward) const {
        const double p = duration > kSlack ? std::clamp(at * invDuration, 0.0, 1.0) : 1.0;
        return forward ? p : 1.0 - p;
    }
    // The time until now does not count.
    void resetClock() {
        if (manager) clock = manager->now(timeMode);
    }
    void setDuration(double d) {
        duration = d;
        invDuration = d > kSlack ? 1.0 / d : 0.0;
    }
    Callbacks& callbacksToSet() {
        if (!callbacks) callbacks = std::make_unique<Callbacks>();
        return *callbacks;
    }
    void fire(Callback Callbacks::*which, const char* what) {
        if (!callbacks) return;
        if (const Callback fn = callbacks.get()->*which) call(*fn, what);
    }
    void setCallback(Callback Callbacks::*which, std::function<void()> fn) {
        callbacksToSet().*which = fn ? std::make_shared<const std::function<void()>>(std::move(fn)) : nullptr;
    }
    void markDirty() {
        if (manager) manager->m_dirty = true;
    }
    void markKilled() {
        killed = true;
        markDirty();
    }
    // Ends the tween without onComplete. A nested one is only marked gone, and its sequence skips
    // it and plays on.
    void vanish() {
        gone = true;
        if (!parent) markKilled();
    }
    // The state is final before onComplete runs, so a kill or isActive call from that callback
    // already finds the tween ended. A nested tween is completed but not killed, because its
    // sequence may rewind and play it again.
    void finish() {
        completed = true;
        if (!parent) markKilled();
        fire(&Callbacks::onComplete, "onComplete");
    }

    void advance(double dt);
    void seekDirect(double t);
    void resetToStart();
    void completeNow();
};

void TweenState::advance(double dt) {
    if (targetGone()) {
        vanish();
        return;
    }
    if (delayLeft > 0) {
        delayLeft -= dt;
        if (delayLeft > kSlack) return;
        // Time beyond the delay goes into the first run: 0.01 s left and a 0.03 s frame give dt =
        // 0.02.
        dt = delayLeft < 0 ? -delayLeft : 0;
        delayLeft = 0;
    }
    if (!started) {
        started = true;
        if (!begin()) {
            vanish();
            return;
        }
    }
    pos += dt;
    int runs = 0;
    while (pos + kSlack >= duration) {
        // The end is rendered even when the step jumps past it, so that a run leaves its last
        // value and a sequence plays its remaining children.
        render(duration, forwardRun(completedLoops), true);
        if (stopped()) return;
        ++completedLoops;
        if (loops >= 0 && completedLoops >= loops) {
            pos = duration;
            // On the last run the order is onUpdate, onStepComplete, onComplete. Each of the first
            // two may kill the tween and so keep the next from firing.
            fire(&Callbacks::onUpdate, "onUpdate");
            if (stopped()) return;
            fire(&Callbacks::onStepComplete, "onStepComplete");
            if (stopped()) return;
            finish();
            return;
        }
        // The slack can end a run slightly early, which would leave a negative rest.
        pos = std::max(0.0, pos - duration);
        // Other loop types turn round at the end and need no rewind. The rewind comes before
        // onStepComplete, so that callback already sees a sequence's children at their start.
        if (loopType == LoopType::Restart) rewindRun();
        fire(&Callbacks::onStepComplete, "onStepComplete");
        if (stopped()) return;
        if (duration <= kSlack) break;  // a run of no length ends once per update
        if (++runs >= kMaxRunsPerUpdate) pos = std::fmod(pos, duration);
    }
    render(pos, forwardRun(completedLoops), true);
    if (stopped()) return;
    fire(&Callbacks::onUpdate, "onUpdate");
}

// Puts a nested tween in the state it has `t` seconds into its slot, without callbacks.
void TweenState::seekDirect(double t) {
    if (gone) return;
    if (targetGone()) {
        vanish();
        return;
    }
    entered = true;
    seqLocal = t;
    if (!started) {
        started = true;
        if (!begin()) {
            vanish();
            return;
        }
    }
    if (t < delay) {
        delayLeft = delay - t;
        pos = 0;
        completedLoops = 0;
        completed = false;
        render(0, true, false);
        return;
    }
    delayLeft = 0;
    const double u = t - delay;
    const int runs = loops < 0 ? INT_MAX : loops;
    int done = runs;
    // The minimum is taken in double, so the quotient fits before the cast to int. With duration
    // 1, loops 3 and u = 2.5, done is 2 and pos becomes 0.5.
    if (duration > kSlack) done = static_cast<int>(std::min<double>(runs, std::floor((u + kSlack) / duration)));
    if (done >= runs) {
        completedLoops = runs;
        pos = duration;
        completed = true;
        // The last run decides the direction: with 2 alternating loops, run 1 goes backwards and
        // the target ends at its start value.
        render(duration, forwardRun(runs - 1), false);
    } else {
        completedLoops = done;
        pos = std::max(0.0, u - done * duration);
        completed = false;
        render(pos, forwardRun(done), false);
    }
}

// A nested tween not yet reached in its sequence's run: back to its start state.
void TweenState::resetToStart() {
    if (gone) return;
    if (started) render(0, true, false);
    delayLeft = delay;
    pos = 0;
    completedLoops = 0;
    completed = false;
    seqLocal = 0;
    entered = false;
}

// Jumps to the end state and fires onComplete, but not this tween's own onUpdate and
// onStepComplete. A tween still waiting in its delay reads its start values first.
void TweenState::completeNow() {
    if (stopped() || completed) return;
    if (targetGone()) {
        vanish();
        return;
    }
    delayLeft = 0;
    if (!started) {
        started = true;
        if (!begin()) {
            vanish();
            return;
        }
    }
    const int finalRun = loops < 0 ? completedLoops : loops - 1;
    // The current run is ended first even if the last run goes the other way, so that a sequence
    // still plays the children it has left. With 2 alternating loops and run 0 under way, the
    // second render then leads back to the start.
    render(duration, forwardRun(completedLoops), true);
    if (stopped()) return;
    if (forwardRun(finalRun) != forwardRun(completedLoops)) {
        render(duration, forwardRun(finalRun), true);
        if (stopped()) return;
    }
    completedLoops = loops < 0 ? completedLoops + 1 : loops;
    pos = duration;
    finish();
}

// ---- values ----

// Exact at the end, so that a finished tween leaves exactly its end value.
inline float lerp(float a, float b, float t) { return t == 1.0f ? b : a + (b - a) * t; }
inline Vec2 lerp(Vec2 a, Vec2 b, float t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t)}; }
inline Color lerp(Color a, Color b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}
inline float add(float a, float b) { return a + b; }
inline Vec2 add(Vec2 a, Vec2 b) { return a + b; }
inline Vec3 add(Vec3 a, Vec3 b) { return a + b; }
inline Color add(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }

// Reads and writes through user functions. clear drops the closures, and what they captured with
// them, while a Tween handle may still hold the state.
template <class T>
struct FunctionAccess {
    std::function<T()> get;
    std::function<void(T)> set;
    T read() const { return get(); }
    void write(T v) const { set(v); }
    void clear() {
        get = nullptr;
        set = nullptr;
    }
};

enum class TransformProperty : std::uint8_t { Position, LocalPosition, Euler, LocalEuler, LocalScale };

// Direct calls for the Transform shortcuts: no closure to chase on every update.
struct TransformAccess {
    Transform* transform = nullptr;
    TransformProperty property = TransformProperty::LocalPosition;
    Vec3 read() const {
        switch (property) {
        case TransformProperty::Position: return transform->position();
        case TransformProperty::LocalPosition: return transform->localPosition();
        case TransformProperty::Euler: return transform->eulerAngles();
        case TransformProperty::LocalEuler: return transform->localEulerAngles();
        case TransformProperty::LocalScale: return transform->localScale();
        }
        return {};
    }
    void write(Vec3 v) const {
        switch (property) {
        case TransformProperty::Position: transform->setPosition(v); return;
        case TransformProperty::LocalPosition: transform->setLocalPosition(v); return;
        case TransformProperty::Euler: transform->setEulerAngles(v); return;
        case TransformProperty::LocalEuler: transform->setLocalEulerAngles(v); return;
        case TransformProperty::LocalScale: transform->setLocalScale(v); return;
        }
    }
    void clear() {}
};

// A tiny negative angle plus 360 rounds to 360 in float, which the last step takes back to 0.
float wrap360(float a) {
    float r = std::fmod(a, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

// Each start angle read in [0, 360), each change folded once when beyond half a turn.
void foldShortest(float& start, float& end) {
    start = wrap360(start);
    // From 350 to 10 the change is -340, which folds to 20, so the end becomes 370 and the tween
    // crosses 0 instead of going back. From 0 to 720 one fold leaves 360: a full turn remains.
    float change = end - start;
    if (change > 180.0f)
        change -= 360.0f;
    else if (change < -180.0f)
        change += 360.0f;
    end = start + change;
}

// Blends from the value read in begin to the end value. An ease that overshoots carries the value
// beyond the end, since lerp does not clamp.
template <class T, class Access = FunctionAccess<T>>
struct ValueTween final : TweenState {
    Access access;
    // `end` keeps the request as given and `to` is worked out from it, so begin can run again from
    // a new start value.
    T from{}, to{}, end{};
    bool shortestRoute = false;  // Euler angles only

    bool begin() override {
        from = access.read();
        to = relative ? add(from, end) : end;
        if constexpr (std::is_same_v<T, Vec3>) {
            if (shortestRoute) {
                foldShortest(from.x, to.x);
                foldShortest(from.y, to.y);
                foldShortest(from.z, to.z);
            }
        }
        return true;
    }
    void render(double at, bool forward, bool) override {
        // A callback or another tween in the same update may have destroyed the target since
        // advance looked.
        if (targetGone()) {
            vanish();
            return;
        }
        access.write(lerp(from, to, evaluate(ease, static_cast<float>(progress(at, forward)))));
    }
    void release() override {
        TweenState::release();
        access.clear();
    }
};

// Moves a Transform along a path by distance, so that without easing the speed is even. begin
// builds the points and a table of lengths; render turns the progress into an eased fraction, and
// pointAt turns that into a curve parameter, since equal parameter steps are not equal distances.
struct PathTween final : TweenState {
    TransformAccess access;
    std::vector<Vec3> waypoints;
    PathType type = PathType::Linear;
    int resolution = 10;
    // The path from the start position, and samples along it: curve parameter and length so far.
    std::vector<Vec3> points;
    std::vector<double> params, lengths;

    bool begin() override {
        const Vec3 start = access.read();
        points.clear();
        points.push_back(start);
        for (std::size_t i = 0; i < waypoints.size(); ++i) {
            // Relative waypoints all count from the start position, not from the one before.
            const Vec3 p = relative ? start + waypoints[i] : waypoints[i];
            // A first waypoint at the start position would only add a segment of almost no length.
            if (i == 0 && (p - start).length() < 1e-4f) continue;
            points.push_back(p);
        }
        params.assign(1, 0.0);
        lengths.assign(1, 0.0);
        const int segments = static_cast<int>(points.size()) - 1;
        const int per = type == PathType::CatmullRom ? std::max(1, resolution) : 1;
        Vec3 previous = start;
        for (int s = 0; s < segments; ++s)
            for (int k = 1; k <= per; ++k) {
                // The whole part names the segment: with 10 samples, the fifth one in segment 1
                // has u = 1.5.
                const double u = s + static_cast<double>(k) / per;
                const Vec3 p = at(u);
                lengths.push_back(lengths.back() + (p - previous).length());
                params.push_back(u);
                previous = p;
            }
        return true;
    }

    // Needs at least two points; begin and pointAt both make sure of that. A `u` at the very end
    // falls into the last segment with t = 1.
    Vec3 at(double u) const {
        const int n = static_cast<int>(points.size());
        const int i = std::clamp(static_cast<int>(std::floor(u)), 0, n - 2);
        const float t = static_cast<float>(u - i);
        const Vec3 p1 = points[i], p2 = points[i + 1];
        if (type == PathType::Linear) return p1 + (p2 - p1) * t;
        // At both ends of the path the missing neighbour is replaced by the end point itself.
        const Vec3 p0 = points[std::max(i - 1, 0)];
        const Vec3 p3 = points[std::min(i + 2, n - 1)];
        const float t2 = t * t, t3 = t2 * t;
        // Gives p1 at t = 0 and p2 at t = 1, so the curve passes through the waypoints.
        return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
                (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
               0.5f;
    }

    // Finds the point at a share of the total length. For a straight path through x = 0, 3 and 5
    // the lengths are 0, 3 and 5; a fraction of 0.8 is distance 4, halfway between 3 and 5, so u =
    // 1.5 and x = 4. Fractions from an overshooting ease are cut to the path's ends.
    Vec3 pointAt(double fraction) const {
        const double totalLength = lengths.back();
        if (points.size() < 2 || totalLength <= 1e-9) return points.back();
        const double d = std::clamp(fraction, 0.0, 1.0) * totalLength;
        const auto it = std::upper_bound(lengths.begin(), lengths.end(), d);
        // At the full length upper_bound returns the end, so the index is held at the last span.
        const std::size_t i =
            std::min<std::size_t>(std::max<std::ptrdiff_t>(it - lengths.begin() - 1, 0), lengths.size() - 2);
        const double span = lengths[i + 1] - lengths[i];
        const double f = span > 0 ? (d - lengths[i]) / span : 1.0;
        return at(params[i] + f * (params[i + 1] - params[i]));
    }

    void render(double at, bool forward, bool) override {
        if (targetGone()) {
            vanish();
            return;
        }
        access.write(pointAt(evaluate(ease, static_cast<float>(progress(at, forward)))));
    }
};

// A point on a sequence's timeline: it does nothing but complete.
struct CallbackState final : TweenState {
    // Its run has no length, so its first advance ends it and fires onComplete.
    void render(double, bool, bool) override {}
};

// A tween whose run is a timeline of children. Clock, loops and ease come from TweenState; render
// turns them into a timeline position and either plays the children up to it with callbacks or
// places them there without. Going forwards plays, while going back and rewinding place. Children
// are held in order of start time, which playStep relies on to stop early.
struct SequenceState final : TweenState {
    std::vector<std::shared_ptr<TweenState>> children;  // by start time, ties in order of placement
    double lastPlaced = 0;                              // start of the tween appended or joined last
    double lastTime = 0;                                // timeline position applied last

    // The default OutQuad would bend the timeline and with it the pace of the children.
    SequenceState() { ease = Ease::Linear; }

    void render(double at, bool forward, bool fire) override {
        double time = 0;
        if (duration > kSlack) {
            const double p = progress(at, forward);
            const double eased = ease == Ease::Linear ? p : evaluate(ease, static_cast<float>(p));
            time = std::clamp(eased * duration, 0.0, duration);
        } else {
            time = duration;
        }
        // A backwards run or an ease that swings back lets time decrease; the children are then
        // placed, as advance only moves them forwards.
        if (fire && time >= lastTime)
            playTo(lastTime, time);
        else
            placeAt(time);
        lastTime = time;
    }

    // Puts finished children back to their start too, so that they and their callbacks play again
    // in the next run.
    void rewindRun() override {
        placeAt(0);
        lastTime = 0;
    }

    // Plays the children forwards from `from` to `to`, with their callbacks. It stops
    // at every start and end of a child on the way, so that in one long step the
    // callbacks still fire in the order of their times and a tween reads its start
    // values after the tweens that ended before it.
    void playTo(double from, double to) {
        double at = from;
        // Example: with children at 0 to 1 and 1 to 2, a step from 0.5 to 1.8 is cut at 1. The
        // first child ends there and the second reads its start values, then gets 0.8 s in the
        // next round.
        while (true) {
            double next = to;
            for (auto& c : children) {
                if (c->gone) continue;
                const double start = c->seqStart, end = c->seqStart + c->total();
                if (start > at && start < next) next = start;
                if (end > at && end < next) next = end;
            }
            playStep(next);
            if (next >= to || stopped()) return;
            at = next;
        }
    }

    void playStep(double time) {
        for (std::size_t i = 0; i < children.size(); ++i) {
            TweenState* c = children[i].get();
            if (time + kSlack < c->seqStart) break;  // the same slack as the end of a run
            if (c->gone || c->completed) continue;
            const double local = std::clamp(time - c->seqStart, 0.0, c->total());
            const double delta = std::max(0.0, local - c->seqLocal);
            // The first visit goes through even with no time to add, so that callbacks and tweens
            // of no length still complete.
            if (c->entered && delta <= 0) continue;
            c->entered = true;
            c->seqLocal = local;
            c->advance(delta);
            if (stopped()) return;
        }
    }

    // Places the children at `time`: those not reached go back to their start (the
    // later ones first), then the reached ones take their state in order.
    void placeAt(double time) {
        // The backward order matters when two tweens write the same property: with x going from 0
        // to 5 and then from 5 to 9, x returns to 0 only if the first tween writes last.
        for (std::size_t i = children.size(); i-- > 0;)
            if (time <= children[i]->seqStart) children[i]->resetToStart();
        // Start order matters here because a child that has not begun reads its start values now,
        // after the earlier ones are applied.
        for (auto& c : children)
            if (time > c->seqStart) c->seekDirect(std::min(time - c->seqStart, c->total()));
    }

    // The children are cut loose as ended tweens, so that no handle of one is left
    // pointing at this sequence.
    void release() override {
        TweenState::release();
        auto owned = std::move(children);
        children.clear();
        for (auto& c : owned) {
            c->parent = nullptr;
            c->killed = true;
            c->release();
        }
    }

    // Checks the sequence and the child, then puts the child on the timeline at `at` seconds. On
    // failure it logs the reason and changes nothing. The null test has to come before those that
    // read the child.
    bool place(double at, const std::shared_ptr<TweenState>& child, bool appended) {
        auto fail = [](const char* why) {
            Log::error(std::string("tween sequence: ") + why);
            return false;
        };
        if (!child) return fail("an empty tween cannot be placed");
        if (stopped() || completed) return fail("the sequence has ended");
        if (parent) return fail("a sequence inside another one takes no more tweens");
        if (started || progressed()) return fail("the sequence already runs");
        if (child.get() == this) return fail("a sequence cannot contain itself");
        if (child->parent) return fail("the tween already belongs to a sequence");
        if (child->killed || child->completed || child->gone) return fail("the tween has ended");
        if (child->manager != manager) return fail("the tween belongs to another engine");
        if (child->progressed()) return fail("the tween has already started");
        // An endless child has infinite length and would leave the sequence without an end.
        if (child->loops < 0) return fail("an endless tween cannot be placed in a sequence");
        child->started = false;  // start values are read when the sequence reaches it
        child->parent = this;
        child->seqStart = at;
        child->seqLocal = 0;
        child->entered = false;
        const auto where =
            std::upper_bound(children.begin(), children.end(), at,
                             [](double t, const std::shared_ptr<TweenState>& c) { return t < c->seqStart; });
        children.insert(where, child);
        setDuration(std::max(duration, at + child->total()));
        // insert and callbacks leave this alone, so join still refers to the last appended or
        // joined tween.
        if (appended) lastPlaced = at;
        markDirty();  // the manager drops it from its list
        return true;
    }
};

struct Factory {
    static std::unique_ptr<TweenManager> makeManager(Engine& engine) {
        return std::unique_ptr<TweenManager>(new TweenManager(engine));
    }
    static Tween adopt(TweenManager& manager, std::shared_ptr<TweenState> state, float duration) {
        return manager.adopt(std::move(state), duration);
    }
    static Sequence sequence(TweenManager& manager) {
        auto state = std::make_shared<SequenceState>();
        manager.adopt(state, 0);
        return Sequence(state);
    }
    static Tween wrap(std::shared_ptr<TweenState> s) { return Tween(std::move(s)); }
    static const std::shared_ptr<TweenState>& shared(const Tween& t) { return t.m_state; }

    template <class T>
    static Tween value(TweenManager& manager, std::function<T()> get, std::function<void(T)> set, T end,
                       float duration) {
        // Checked here, because an empty std::function would throw only later, when the tween
        // begins or writes.
        if (!get || !set) {
            Log::error("tween: a value tween needs a getter and a setter");
            return {};
        }
        auto state = std::make_shared<ValueTween<T>>();
        state->access.get = std::move(get);
        state->access.set = std::move(set);
        state->end = end;
        return manager.adopt(std::move(state), duration);
    }
};

}  // namespace detail

using detail::Factory;
using detail::TweenState;

// ---- Tween ----

Tween& Tween::setEase(Ease ease) {
    // An empty handle does nothing here and in the setters below, so a call chain on a failed
    // creation still runs.
    if (m_state) m_state->ease = ease;
    return *this;
}

Tween& Tween::setDelay(float seconds) {
    if (!m_state) return *this;
    detail::validTime(seconds, "the delay");
    if (m_state->parent) {
        Log::warning("tween: set the delay before placing the tween in a sequence; ignored");
        return *this;
    }
    if (m_state->progressed()) {
        Log::warning("tween: the delay of a running tween cannot change; ignored");
        return *this;
    }
    m_state->delay = seconds;
    m_state->delayLeft = seconds;
    if (seconds > 0) m_state->started = false;  // start values are read when the delay is over
    return *this;
}

Tween& Tween::setLoops(int loops, LoopType type) {
    if (!m_state) return *this;
    if (m_state->parent) {
        Log::warning("tween: set the loops before placing the tween in a sequence; ignored");
        return *this;
    }
    // Negative counts become endless, and 0 is raised to 1.
    m_state->loops = loops < 0 ? kEndless : std::max(1, loops);
    m_state->loopType = type;
    return *this;
}

Tween& Tween::setTimeMode(TimeMode mode) {
    if (!m_state) return *this;
    m_state->timeMode = mode;
    // The two clocks can have different readings; without this the next frame would take their
    // difference as elapsed time.
    m_state->resetClock();
    return *this;
}

Tween& Tween::setRelative(bool relative) {
    if (m_state) m_state->relative = relative;
    return *this;
}

// Only a key for killTweensOf and isTweening: it is compared, not followed, and does not tie the
// tween to a lifetime.
Tween& Tween::setTarget(const void* key) {
    if (m_state) m_state->key = key;
    return *this;
}

Tween& Tween::setTarget(const Object& target) { return setTarget(&target, target); }

// Also ends the tween when `lifetime` dies, which need not be the object behind the key.
Tween& Tween::setTarget(const void* key, const Object& lifetime) {
    if (!m_state) return *this;
    m_state->key = key;
    m_state->setLife(lifetime.liveness());
    return *this;
}

// For targets held by a shared_ptr: the tween ends once the last owner is gone. A pointer that is
// already empty ends it at its next step.
Tween& Tween::setTarget(const void* key, std::weak_ptr<const void> lifetime) {
    if (!m_state) return *this;
    m_state->key = key;
    m_state->lifeline = std::move(lifetime);
    m_state->hasLifeline = true;
    return *this;
}

Tween& Tween::onUpdate(std::function<void()> fn) {
    if (m_state) m_state->setCallback(&detail::Callbacks::onUpdate, std::move(fn));
    return *this;
}

Tween& Tween::onStepComplete(std::function<void()> fn) {
    if (m_state) m_state->setCallback(&detail::Callbacks::onStepComplete, std::move(fn));
    return *this;
}

Tween& Tween::onComplete(std::function<void()> fn) {
    if (m_state) m_state->setCallback(&detail::Callbacks::onComplete, std::move(fn));
    return *this;
}

namespace {

// A nested tween gets its time from its sequence, so steering it alone would take it out of step.
bool nestedRefused(const TweenState* s, const char* what) {
    if (!s->parent) return false;
    Log::warning(std::string("tween: ") + what + " on a tween inside a sequence; steer the sequence instead");
    return true;
}

}  // namespace

void Tween::pause() {
    if (!m_state || nestedRefused(m_state.get(), "pause")) return;
    m_state->playing = false;
}

void Tween::play() {
    if (!m_state || nestedRefused(m_state.get(), "play")) return;
    if (m_state->playing) return;
    m_state->playing = true;
    m_state->resetClock();  // the time while it was paused does not count
}

void Tween::kill(bool complete) {
    if (!m_state || nestedRefused(m_state.get(), "kill")) return;
    if (!isActive()) return;
    if (!complete) {
        m_state->markKilled();
        return;
    }
    try {
        // This may run outside onFrame, where nothing else here would catch what a getter or
        // setter throws.
        m_state->completeNow();
    } catch (const std::exception& e) {
        Log::write(LogKind::Exception, std::string("tween: ") + e.what());
        m_state->markKilled();
    } catch (...) {
        Log::write(LogKind::Exception, "tween: unknown exception");
        m_state->markKilled();
    }
}

// A paused or still delayed tween counts as active. A nested one is inactive once any sequence
// above it has ended.
bool Tween::isActive() const {
    if (!m_state || m_state->completed || m_state->stopped()) return false;
    for (const TweenState* s = m_state->parent; s; s = s->parent)
        if (s->completed) return false;
    return true;
}

bool Tween::isPlaying() const {
    if (!isActive()) return false;
    // Only the outermost tween runs on a clock, so its flag decides.
    const TweenState* root = m_state.get();
    while (root->parent) root = root->parent;
    return root->playing;
}

bool Tween::isComplete() const { return m_state && m_state->completed; }
float Tween::elapsed() const { return m_state ? static_cast<float>(m_state->pos) : 0.0f; }
int Tween::completedLoops() const { return m_state ? m_state->completedLoops : 0; }
float Tween::duration() const { return m_state ? static_cast<float>(m_state->duration) : 0.0f; }
const void* Tween::target() const { return m_state ? m_state->key : nullptr; }

// ---- Sequence ----

detail::SequenceState* Sequence::sequenceState() const {
    // Checked: a Sequence assigned through a Tween& may hold any tween.
    return dynamic_cast<detail::SequenceState*>(m_state.get());
}

bool Sequence::place(double at, const std::shared_ptr<TweenState>& child, bool appended) {
    auto* s = sequenceState();
    if (!s) {
        Log::error("tween sequence: an empty Sequence handle takes no tweens");
        return false;
    }
    return s->place(at, child, appended);
}

Sequence& Sequence::append(const Tween& tween) {
    if (auto* s = sequenceState()) place(s->duration, Factory::shared(tween), true);
    return *this;
}

// Starts together with the tween appended or joined last: A of 2 s, then B of 1 s, then a joined C
// of 3 s put B and C at 2 and make the sequence 5 s long.
Sequence& Sequence::join(const Tween& tween) {
    if (auto* s = sequenceState()) place(s->lastPlaced, Factory::shared(tween), true);
    return *this;
}

Sequence& Sequence::insert(float at, const Tween& tween) {
    detail::validTime(at, "a sequence position");
    place(at, Factory::shared(tween), false);
    return *this;
}

Sequence& Sequence::appendInterval(float seconds) {
    auto* s = sequenceState();
    if (!s) return *this;
    detail::validTime(seconds, "an interval");
    if (s->started || s->progressed() || s->stopped()) {
        Log::error("tween sequence: the sequence already runs");
        return *this;
    }
    s->setDuration(s->duration + seconds);
    return *this;
}

Sequence& Sequence::appendCallback(std::function<void()> fn) {
    if (auto* s = sequenceState()) placeCallback(s->duration, std::move(fn));
    return *this;
}

Sequence& Sequence::insertCallback(float at, std::function<void()> fn) {
    detail::validTime(at, "a sequence position");
    placeCallback(at, std::move(fn));
    return *this;
}

// Places a tween of no length whose onComplete is the function. It is not adopted, so it does not
// enter the manager's list and needs its manager set by hand to pass the check in place.
void Sequence::placeCallback(double at, std::function<void()> fn) {
    auto cb = std::make_shared<detail::CallbackState>();
    if (auto* s = sequenceState()) cb->manager = s->manager;
    cb->setCallback(&detail::Callbacks::onComplete, std::move(fn));
    place(at, cb, false);
}

// ---- TweenManager ----

namespace {

struct Registration {
    const Engine* engine;
    TweenManager* manager;
};

std::vector<Registration>& registrations() {
    static std::vector<Registration> list;
    return list;
}

// Owns the engine's manager from a root object of the kept scene, so that the
// manager goes when the engine does.
class TweenHost final : public Component {
public:
    std::unique_ptr<TweenManager> manager;
};

}  // namespace

// Makes the manager on first use. Its constructor puts it into the registry, so the next call
// finds it there.
TweenManager& TweenManager::of(Engine& engine) {
    if (TweenManager* m = find(engine)) return *m;
    GameObject* go = engine.createObject("[Tweens]");
    DontDestroyOnLoad(go);
    auto* host = go->AddComponent<TweenHost>();
    host->manager = Factory::makeManager(engine);
    return *host->manager;
}

TweenManager* TweenManager::find(const Engine& engine) {
    for (auto& r : registrations())
        if (r.engine == &engine) return r.manager;
    return nullptr;
}

TweenManager::TweenManager(Engine& engine) : m_engine(engine) {
    registrations().push_back({&engine, this});
    m_engine.addSystem(FrameStage::Tweens, this);
}

// Leaves the registry first, so that code run by the releases below cannot find a manager that is
// going away; the list is emptied for the same reason. The tweens are marked killed because
// handles may outlive the manager.
TweenManager::~TweenManager() {
    auto& list = registrations();
    std::erase_if(list, [this](const Registration& r) { return r.manager == this; });
    m_engine.removeSystem(this);
    auto tweens = std::move(m_tweens);
    m_tweens.clear();
    for (auto& t : tweens) {
        t->killed = true;
        t->release();
    }
}

double TweenManager::now(TimeMode mode) const {
    const Time& t = m_engine.time();
    return mode == TimeMode::Unscaled ? t.unscaledTime : t.time;
}

Tween TweenManager::adopt(std::shared_ptr<detail::TweenState> state, float duration) {
    detail::validTime(duration, "the duration");
    state->manager = this;
    state->setDuration(duration);
    // Time before the creation does not count towards the first step.
    state->clock = now(state->timeMode);
    m_tweens.push_back(state);
    return Tween(std::move(state));
}

// One pass: clean the list, move on the top-level tweens that are not paused, clean again.
// m_inPass holds off compact, so indexes and raw pointers stay good while callbacks add, kill or
// nest tweens.
void TweenManager::onFrame(Engine& engine) {
    if (&engine != &m_engine) return;
    compact();
    m_inPass = true;
    const double scaled = now(TimeMode::Scaled);
    const double unscaled = now(TimeMode::Unscaled);
    // Tweens made during the pass are appended behind `count` and wait for the next one.
    const std::size_t count = m_tweens.size();
    for (std::size_t i = 0; i < count; ++i) {
        TweenState* t = m_tweens[i].get();
        if (t->killed || t->parent) continue;
        const double clock = t->timeMode == TimeMode::Unscaled ? unscaled : scaled;
        double dt = clock - t->clock;
        // Updated for paused tweens too, so that a pause does not build up time.
        t->clock = clock;
        if (!t->playing) continue;
        // Written this way round so that NaN becomes 0 as well.
        if (!(dt > 0)) dt = 0;
        // A failing getter or setter ends its own tween, and the others still get their frame.
        try {
            t->advance(dt);
        } catch (const std::exception& e) {
            Log::write(LogKind::Exception, std::string("tween: ") + e.what() + "; the tween ends");
            t->markKilled();
        } catch (...) {
            Log::write(LogKind::Exception, "tween: unknown exception; the tween ends");
            t->markKilled();
        }
    }
    m_inPass = false;
    compact();
}

// Closes the gaps in one sweep with a read index r and a write index w, keeping the order of the
// tweens that stay.
void TweenManager::compact() {
    if (!m_dirty || m_inPass) return;
    m_dirty = false;
    // Released after the list is whole again: what their closures held may call back in here.
    std::vector<std::shared_ptr<TweenState>> ended;
    std::size_t w = 0;
    for (std::size_t r = 0; r < m_tweens.size(); ++r) {
        auto& t = m_tweens[r];
        // Tested before `killed`: a nested tween is released by its sequence, not here.
        if (t->parent) continue;  // its sequence holds it
        if (t->killed) {
            ended.push_back(std::move(t));
            continue;
        }
        if (w != r) m_tweens[w] = std::move(t);
        ++w;
    }
    m_tweens.resize(w);
    for (auto& t : ended) t->release();
}

Tween TweenManager::to(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
    return Factory::value<float>(*this, std::move(get), std::move(set), end, duration);
}
Tween TweenManager::to(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration) {
    return Factory::value<Vec2>(*this, std::move(get), std::move(set), end, duration);
}
Tween TweenManager::to(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration) {
    return Factory::value<Vec3>(*this, std::move(get), std::move(set), end, duration);
}
Tween TweenManager::to(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration) {
    return Factory::value<Color>(*this, std::move(get), std::move(set), end, duration);
}

Sequence TweenManager::sequence() { return Factory::sequence(*this); }

// Ends the top-level tweens with this key and returns their number; those in a sequence go only
// with the sequence. With `complete`, callbacks may add tweens, which lie behind `count` and are
// left running.
int TweenManager::killTweensOf(const void* target, bool complete) {
    if (!target) return 0;
    int ended = 0;
    const std::size_t count = m_tweens.size();
    for (std::size_t i = 0; i < count; ++i) {
        TweenState* t = m_tweens[i].get();
        if (t->killed || t->parent || t->key != target) continue;
        ++ended;
        Factory::wrap(m_tweens[i]).kill(complete);
    }
    return ended;
}

bool TweenManager::isTweening(const void* target) const {
    if (!target) return false;
    for (auto& t : m_tweens)
        if (!t->killed && !t->parent && t->key == target) return true;
    return false;
}

std::size_t TweenManager::activeCount() const {
    std::size_t n = 0;
    for (auto& t : m_tweens) n += !t->killed && !t->parent;
    return n;
}

// ---- shortcuts ----

namespace {

TweenManager* currentManager(const char* what) {
    Engine* engine = Engine::current();
    if (!engine) {
        Log::error(std::string("tween::") + what + ": no engine");
        return nullptr;
    }
    return &TweenManager::of(*engine);
}

// Common last step of the Transform shortcuts. The Transform is the key for killTweensOf, its
// GameObject's liveness ends the tween, and the manager is that of the object's own engine, not of
// the current one.
template <class S>
Tween adoptOn(Transform& transform, std::shared_ptr<S> state, float duration) {
    state->key = &transform;
    state->setLife(transform.gameObject().liveness());
    return Factory::adopt(TweenManager::of(transform.gameObject().engine()), std::move(state), duration);
}

Tween transformTween(Transform& transform, detail::TransformProperty property, Vec3 to, float duration,
                     bool shortestRoute = false) {
    auto state = std::make_shared<detail::ValueTween<Vec3, detail::TransformAccess>>();
    state->access = {&transform, property};
    state->end = to;
    state->shortestRoute = shortestRoute;
    return adoptOn(transform, std::move(state), duration);
}

Tween pathTween(Transform& transform, bool local, std::vector<Vec3> waypoints, float duration, PathType type,
                int resolution) {
    if (waypoints.empty()) {
        Log::error("tween::path: a path needs at least one waypoint");
        return {};
    }
    if (resolution < 1) {
        Log::error("tween::path: the resolution must be at least 1; using 1");
        resolution = 1;
    }
    auto state = std::make_shared<detail::PathTween>();
    using detail::TransformProperty;
    state->access = {&transform, local ? TransformProperty::LocalPosition : TransformProperty::Position};
    state->waypoints = std::move(waypoints);
    state->type = type;
    state->resolution = resolution;
    return adoptOn(transform, std::move(state), duration);
}

}  // namespace

Tween move(Transform& transform, Vec3 to, float duration) {
    return transformTween(transform, detail::TransformProperty::Position, to, duration);
}

Tween localMove(Transform& transform, Vec3 to, float duration) {
    return transformTween(transform, detail::TransformProperty::LocalPosition, to, duration);
}

// Unless the mode is ShortestRoute the angles blend as plain numbers, so going from 0 to 720 makes
// two full turns.
Tween rotate(Transform& transform, Vec3 eulerTo, float duration, RotateMode mode) {
    return transformTween(transform, detail::TransformProperty::Euler, eulerTo, duration,
                          mode == RotateMode::ShortestRoute);
}

Tween localRotate(Transform& transform, Vec3 eulerTo, float duration, RotateMode mode) {
    return transformTween(transform, detail::TransformProperty::LocalEuler, eulerTo, duration,
                          mode == RotateMode::ShortestRoute);
}

Tween scale(Transform& transform, Vec3 to, float duration) {
    return transformTween(transform, detail::TransformProperty::LocalScale, to, duration);
}

Tween scale(Transform& transform, float to, float duration) { return scale(transform, Vec3{to, to, to}, duration); }

Tween path(Transform& transform, std::vector<Vec3> waypoints, float duration, PathType type, int resolution) {
    return pathTween(transform, false, std::move(waypoints), duration, type, resolution);
}

Tween localPath(Transform& transform, std::vector<Vec3> waypoints, float duration, PathType type, int resolution) {
    return pathTween(transform, true, std::move(waypoints), duration, type, resolution);
}

// Without a current engine the result is an empty handle, whose setters do nothing.
Tween to(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
    auto* m = currentManager("to");
    return m ? m->to(std::move(get), std::move(set), end, duration) : Tween{};
}
Tween to(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration) {
    auto* m = currentManager("to");
    return m ? m->to(std::move(get), std::move(set), end, duration) : Tween{};
}
Tween to(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration) {
    auto* m = currentManager("to");
    return m ? m->to(std::move(get), std::move(set), end, duration) : Tween{};
}
Tween to(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration) {
    auto* m = currentManager("to");
    return m ? m->to(std::move(get), std::move(set), end, duration) : Tween{};
}

// Blends only the alpha. Both functions are tested here because the lambdas below are never empty
// and would pass the test in Factory::value.
Tween fade(std::function<Color()> get, std::function<void(Color)> set, float alpha, float duration) {
    if (!get || !set) {
        Log::error("tween::fade: needs a getter and a setter");
        return {};
    }
    auto* m = currentManager("fade");
    if (!m) return {};
    auto getAlpha = [get] { return get().a; };
    auto setAlpha = [get, set](float a) {
        // Read again at each update, so that changes made to r, g and b meanwhile survive.
        Color c = get();
        c.a = a;
        set(c);
    };
    return m->to(std::function<float()>(std::move(getAlpha)), std::function<void(float)>(std::move(setAlpha)), alpha,
                 duration);
}

Sequence sequence() {
    auto* m = currentManager("sequence");
    return m ? m->sequence() : Sequence{};
}

// Uses find rather than currentManager, so asking does not create a manager; without one nothing
// can match and the result is 0.
int killTweensOf(const void* target, bool complete) {
    Engine* engine = Engine::current();
    TweenManager* m = engine ? TweenManager::find(*engine) : nullptr;
    return m ? m->killTweensOf(target, complete) : 0;
}

bool isTweening(const void* target) {
    Engine* engine = Engine::current();
    TweenManager* m = engine ? TweenManager::find(*engine) : nullptr;
    return m && m->isTweening(target);
}

}  // namespace engine::tween
