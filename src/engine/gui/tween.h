// SPDX-License-Identifier: MIT
// The toolkit's own tweens: a value (one to four floats) moves from a start to
// an end over a duration with an ease, on the engine clock, optionally driving a
// property of a toolkit object.
//
//   obj->tweenFade(1, 0.5f)->setEase(EaseType::QuadIn).onComplete([] { ... });
//   GTween::to(0, 100, 2)->onUpdate([](GTweener& t) { use(t.value().x); });
//
// Tweens advance in the engine's tween stage (see engine.h) by the frame's
// scaled delta (or the unscaled one when asked). A tween made during that
// stage starts counting in the next frame. A tween whose target object is
// disposed ends silently: no further update, no completion.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/gui/types.h"
#include "engine/object.h"

namespace engine::gui {

enum class EaseType : std::uint8_t {
    Linear,
    SineIn,
    SineOut,
    SineInOut,
    QuadIn,
    QuadOut,
    QuadInOut,
    CubicIn,
    CubicOut,
    CubicInOut,
    BackIn,
    BackOut,
    BackInOut,
    BounceOut,
    ElasticOut,
};

// Eased progress for t in [0, 1]; 0 maps to 0 and 1 to 1 for every ease.
float evaluateEase(EaseType ease, float t);

// The object property a tween drives (None: the tween only computes values).
enum class TweenProperty : std::uint8_t {
    None,
    X,
    Y,
    XY,
    Width,
    Height,
    Size,
    ScaleX,
    ScaleY,
    Scale,
    Rotation,
    Alpha,
    Progress,  // a progress bar's value
};

struct TweenValue {
    float x = 0, y = 0, z = 0, w = 0;
    Vec2 vec2() const { return {x, y}; }
    Color color() const { return {x, y, z, w}; }
};

class GTweener {
public:
    GTweener& setDelay(float seconds);
    GTweener& setDuration(float seconds);
    GTweener& setEase(EaseType ease);
    // Plays 1 + repeat times; a negative repeat plays forever. Yoyo runs every
    // other round backwards.
    GTweener& setRepeat(int repeat, bool yoyo = false);
    GTweener& setTarget(GObject* target, TweenProperty property = TweenProperty::None);
    GTweener& setIgnoreEngineTimeScale(bool ignore);
    GTweener& setPaused(bool paused);
    GTweener& onStart(std::function<void(GTweener&)> fn);
    GTweener& onUpdate(std::function<void(GTweener&)> fn);
    GTweener& onComplete(std::function<void()> fn);

    // Ends the tween. With complete = true it jumps to its end value and runs
    // its completion first (the end value of its last round).
    void kill(bool complete = false);

    float delay() const { return m_delay; }
    float duration() const { return m_duration; }
    int repeat() const { return m_repeat; }
    EaseType ease() const { return m_ease; }
    bool completed() const { return m_completed; }
    bool killed() const { return m_killed; }
    bool running() const { return !m_completed && !m_killed; }
    bool paused() const { return m_paused; }
    // Seconds counted since the tween began (delay included).
    double elapsed() const { return m_elapsed; }
    // Eased progress of the current round, 0 to 1.
    float normalizedTime() const { return m_normalized; }
    const TweenValue& startValue() const { return m_start; }
    const TweenValue& endValue() const { return m_end; }
    const TweenValue& value() const { return m_value; }
    // Change of value() in the last update.
    const TweenValue& deltaValue() const { return m_delta; }
    GObject* target() const;
    TweenProperty property() const { return m_property; }

private:
    friend class TweenManager;
    friend class GTween;
    void update(double dt);
    void apply(float normalized);
    void finish();

    TweenValue m_start, m_end, m_value, m_delta;
    int m_dims = 1;
    float m_delay = 0;
    float m_duration = 0;
    int m_repeat = 0;
    bool m_yoyo = false;
    EaseType m_ease = EaseType::QuadOut;
    bool m_ignoreTimeScale = false;
    bool m_paused = false;
    bool m_started = false;
    bool m_completed = false;
    bool m_killed = false;
    bool m_hasTarget = false;
    float m_normalized = 0;
    double m_elapsed = 0;
    engine::Ref<GObject> m_target;
    const GObject* m_targetKey = nullptr;  // identity, for kill() by target after it is gone
    TweenProperty m_property = TweenProperty::None;
    std::function<void(GTweener&)> m_onStart, m_onUpdate;
    std::function<void()> m_onComplete;
};

// The tweens of one stage. The stage advances it once per frame.
class TweenManager {
public:
    std::shared_ptr<GTweener> create();
    void update(float scaledDelta, float unscaledDelta);
    void kill(const GObject* target, TweenProperty property, bool complete);
    GTweener* find(const GObject* target, TweenProperty property) const;
    // Ends every tween without completions.
    void clear();
    std::size_t runningCount() const;

private:
    std::vector<std::shared_ptr<GTweener>> m_active;
    std::vector<std::shared_ptr<GTweener>> m_pending;  // made since the last update began
};

class GTween {
public:
    static std::shared_ptr<GTweener> to(float start, float end, float duration);
    static std::shared_ptr<GTweener> to(Vec2 start, Vec2 end, float duration);
    static std::shared_ptr<GTweener> to(const Color& start, const Color& end, float duration);
    // A tween without value: its completion runs after `delay` seconds.
    static std::shared_ptr<GTweener> delayedCall(float delay);
    // TweenProperty::None matches every tween of the target.
    static bool isTweening(const GObject* target, TweenProperty property = TweenProperty::None);
    static GTweener* getTween(const GObject* target, TweenProperty property = TweenProperty::None);
    static void kill(const GObject* target, bool complete = false);
    static void kill(const GObject* target, TweenProperty property, bool complete = false);
};

}  // namespace engine::gui
