// SPDX-License-Identifier: MIT
#include "engine/gui/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/gui/gobject.h"
#include "engine/gui/stage.h"
#include "engine/log.h"

namespace engine::gui {

namespace {
// Slack for float deltas summed frame by frame: a 2 s tween ends after 120
// frames of 1/60 s even when their float sum lands a hair short.
constexpr double kEpsilon = 1e-5;

// Four arcs of one parabola, each shifted to its own low point and raised so that neighbours meet
// at 1. At t = 2 / 2.75 the second arc gives 0.25 + 0.75 and the third 0.0625 + 0.9375. Changing
// one constant alone makes the curve jump.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
}  // namespace

float evaluateEase(EaseType ease, float t) {
    constexpr float pi = std::numbers::pi_v<float>;
    constexpr float s = 1.70158f;
    // The end points are fixed here because a formula may miss them: ElasticOut at t = 1 would
    // give about 1.0005.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (ease) {
    case EaseType::Linear: return t;
    case EaseType::SineIn: return 1 - std::cos(t * pi / 2);
    case EaseType::SineOut: return std::sin(t * pi / 2);
    case EaseType::SineInOut: return -0.5f * (std::cos(pi * t) - 1);
    case EaseType::QuadIn: return t * t;
    case EaseType::QuadOut: return -t * (t - 2);
    case EaseType::QuadInOut: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case EaseType::CubicIn: return t * t * t;
    case EaseType::CubicOut: {
        const float u = t - 1;
        return u * u * u + 1;
    }
    case EaseType::CubicInOut: {
        if (t < 0.5f) return 4 * t * t * t;
        const float u = 2 * t - 2;
        return 0.5f * u * u * u + 1;
    }
    // The Back eases leave the 0 to 1 range on purpose: BackIn at t = 0.5 is about -0.088. apply()
    // does not clamp, so the value briefly passes its start or end.
    case EaseType::BackIn: return t * t * ((s + 1) * t - s);
    case EaseType::BackOut: {
        const float u = t - 1;
        return u * u * ((s + 1) * u + s) + 1;
    }
    case EaseType::BackInOut: {
        const float s2 = s * 1.525f;
        float u = t * 2;
        if (u < 1) return 0.5f * (u * u * ((s2 + 1) * u - s2));
        u -= 2;
        return 0.5f * (u * u * ((s2 + 1) * u + s2) + 2);
    }
    case EaseType::BounceOut: return bounceOut(t);
    case EaseType::ElasticOut: {
        const float p = 0.3f;
        return std::pow(2.0f, -10 * t) * std::sin((t - p / 4) * (2 * pi) / p) + 1;
    }
    }
    return t;
}

// ---- GTweener ----

GTweener& GTweener::setDelay(float seconds) {
    m_delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0;
    return *this;
}
GTweener& GTweener::setDuration(float seconds) {
    // Negative and non-finite durations become 0, which update() handles as an instant tween
    // before it divides by the duration.
    m_duration = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0;
    return *this;
}
GTweener& GTweener::setEase(EaseType ease) {
    m_ease = ease;
    return *this;
}
GTweener& GTweener::setRepeat(int repeat, bool yoyo) {
    m_repeat = repeat;
    m_yoyo = yoyo;
    return *this;
}
GTweener& GTweener::setTarget(GObject* target, TweenProperty property) {
    m_target = target;
    m_targetKey = target;
    // Remembered apart from the reference, so that update() and kill() can tell a disposed target
    // from a tween that had none.
    m_hasTarget = target != nullptr;
    m_property = target ? property : TweenProperty::None;
    return *this;
}
GTweener& GTweener::setIgnoreEngineTimeScale(bool ignore) {
    m_ignoreTimeScale = ignore;
    return *this;
}
GTweener& GTweener::setPaused(bool paused) {
    m_paused = paused;
    return *this;
}
GTweener& GTweener::onStart(std::function<void(GTweener&)> fn) {
    m_onStart = std::move(fn);
    return *this;
}
GTweener& GTweener::onUpdate(std::function<void(GTweener&)> fn) {
    m_onUpdate = std::move(fn);
    return *this;
}
GTweener& GTweener::onComplete(std::function<void()> fn) {
    m_onComplete = std::move(fn);
    return *this;
}

GObject* GTweener::target() const { return m_target.get(); }

// Moves the value to the given share of the way, so 10 to 20 at 0.25 gives 12.5. The delta is
// taken against the previous value, and the target is written before onUpdate runs, so the
// callback sees the object already changed.
void GTweener::apply(float normalized) {
    m_normalized = normalized;
    const TweenValue before = m_value;
    m_value.x = m_start.x + (m_end.x - m_start.x) * normalized;
    m_value.y = m_start.y + (m_end.y - m_start.y) * normalized;
    m_value.z = m_start.z + (m_end.z - m_start.z) * normalized;
    m_value.w = m_start.w + (m_end.w - m_start.w) * normalized;
    m_delta = {m_value.x - before.x, m_value.y - before.y, m_value.z - before.z, m_value.w - before.w};
    if (m_property != TweenProperty::None)
        if (GObject* t = m_target.get()) t->applyTweenValue(m_property, m_value);
    if (m_onUpdate) m_onUpdate(*this);
}

void GTweener::finish() {
    // Set before the callback runs, so running() is already false inside it and a kill() from
    // there returns at once.
    m_completed = true;
    // Moved out first: the completion may start a new tween that reuses this handle's owner.
    auto fn = std::move(m_onComplete);
    m_onComplete = nullptr;
    if (fn) fn();
}

void GTweener::kill(bool complete) {
    if (!running()) return;
    if (complete) {
        // With the target disposed, even a completing kill skips the last value and the
        // completion.
        if (!m_hasTarget || m_target) {
            // With yoyo, an odd repeat count makes the last round a backward one: repeat 1 plays
            // forth and back and so ends on the start value. An endless tween jumps to its end
            // value.
            bool reversed = m_yoyo && m_repeat > 0 && (m_repeat % 2) == 1;
            apply(reversed ? 0.0f : 1.0f);
            finish();
        }
    }
    m_killed = true;
}

void GTweener::update(double dt) {
    if (!running() || m_paused) return;
    if (m_hasTarget && !m_target) {  // the target was disposed: end quietly
        m_killed = true;
        return;
    }
    m_elapsed += dt;
    // The slack lets a delay end on the expected frame although the summed deltas fall a hair
    // short.
    if (m_elapsed + kEpsilon < m_delay) return;
    if (!m_started) {
        m_started = true;
        if (m_onStart) m_onStart(*this);
        // onStart may have killed the tween; then no value is applied.
        if (!running()) return;
    }
    // The slack above can let a tween through slightly early, which would make this time negative.
    const double t = std::max(0.0, m_elapsed - m_delay);
    // Rounds are not counted without a duration: one step to the end value, then completion. An
    // endless one stays running until it is killed.
    if (m_duration <= 0) {
        if (m_repeat < 0) return;  // endless and instant: nothing ever changes
        apply(1);
        finish();
        return;
    }
    const double rounds = (t + kEpsilon) / m_duration;
    // Converted before adding, so the largest int repeat does not overflow. -1 marks an endless
    // tween, which skips the finish test.
    const double total = m_repeat < 0 ? -1.0 : static_cast<double>(m_repeat) + 1.0;
    if (total > 0 && rounds >= total) {
        const bool reversedLast = m_yoyo && (static_cast<long long>(total) % 2) == 0;
        apply(reversedLast ? 0.0f : 1.0f);
        finish();
        return;
    }
    // With duration 2 and yoyo, t = 2.5 is round 1 at 0.25, turned into 0.75. Turning comes before
    // easing, so the way back retraces the same curve.
    const long long round = static_cast<long long>(std::floor(t / m_duration));
    double inRound = (t - static_cast<double>(round) * m_duration) / m_duration;
    if (m_yoyo && (round % 2) == 1) inRound = 1 - inRound;
    apply(evaluateEase(m_ease, static_cast<float>(std::clamp(inRound, 0.0, 1.0))));
}

// ---- TweenManager ----

std::shared_ptr<GTweener> TweenManager::create() {
    auto t = std::make_shared<GTweener>();
    // Queued rather than made active, since update() may be walking m_active and a push could
    // reallocate it. The list shares ownership, so a caller may drop the returned pointer.
    m_pending.push_back(t);
    return t;
}

void TweenManager::update(float scaledDelta, float unscaledDelta) {
    for (auto& t : m_pending) m_active.push_back(std::move(t));
    m_pending.clear();
    const std::size_t count = m_active.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A copy: a completion may start tweens (pending) or kill this one.
        std::shared_ptr<GTweener> t = m_active[i];
        t->update(t->m_ignoreTimeScale ? unscaledDelta : scaledDelta);
    }
    // Ended tweens are removed after the walk, which keeps its indices valid. A handle held
    // elsewhere stays usable.
    std::erase_if(m_active, [](const auto& t) { return !t->running(); });
}

// Compares the stored address, not the live reference, so tweens of a disposed target still match.
// They stay listed until the next update() removes them.
void TweenManager::kill(const GObject* target, TweenProperty property, bool complete) {
    if (!target) return;
    auto matches = [&](const std::shared_ptr<GTweener>& t) {
        return t->running() && t->m_targetKey == target &&
               (property == TweenProperty::None || t->m_property == property);
    };
    // Copies: a completion may start new tweens while we walk.
    std::vector<std::shared_ptr<GTweener>> hit;
    for (auto& t : m_active)
        if (matches(t)) hit.push_back(t);
    for (auto& t : m_pending)
        if (matches(t)) hit.push_back(t);
    // GTweener::kill() checks running() again, so a tween already ended by an earlier completion
    // in this loop is skipped.
    for (auto& t : hit) t->kill(complete);
}

// Unlike kill(), needs a live target. The plain pointer is good while the manager or another
// holder keeps the tween.
GTweener* TweenManager::find(const GObject* target, TweenProperty property) const {
    if (!target) return nullptr;
    for (const auto* list : {&m_active, &m_pending})
        for (auto& t : *list)
            if (t->running() && t->m_targetKey == target && t->m_target &&
                (property == TweenProperty::None || t->m_property == property))
                return t.get();
    return nullptr;
}

void TweenManager::clear() {
    // Flagged as well as dropped, so that handles still held by callers report running() as false.
    for (auto& t : m_active) t->m_killed = true;
    for (auto& t : m_pending) t->m_killed = true;
    m_active.clear();
    m_pending.clear();
}

std::size_t TweenManager::runningCount() const {
    std::size_t n = 0;
    // Counts flags instead of list sizes, because ended tweens linger until the next update().
    for (auto& t : m_active) n += t->running();
    for (auto& t : m_pending) n += t->running();
    return n;
}

// ---- GTween ----

namespace {
std::shared_ptr<GTweener> newTweener(float duration) {
    Stage* stage = Stage::current();
    std::shared_ptr<GTweener> t;
    if (stage) {
        t = stage->tweens().create();
    } else {
        engine::Log::error("gui: a tween needs a stage; this one never runs");
        t = std::make_shared<GTweener>();
        // Killed at once, so callers get a non-null tween they can still chain setters on, while
        // its callbacks stay silent.
        t->kill();
    }
    t->setDuration(duration);
    return t;
}
}  // namespace

std::shared_ptr<GTweener> GTween::to(float start, float end, float duration) {
    auto t = newTweener(duration);
    // The current value begins at the start, so value() is right before the first update and the
    // first delta is measured from there.
    t->m_start = t->m_value = {start};
    t->m_end = {end};
    t->m_dims = 1;
    return t;
}

std::shared_ptr<GTweener> GTween::to(Vec2 start, Vec2 end, float duration) {
    auto t = newTweener(duration);
    t->m_start = t->m_value = {start.x, start.y};
    t->m_end = {end.x, end.y};
    t->m_dims = 2;
    return t;
}

std::shared_ptr<GTweener> GTween::to(const Color& start, const Color& end, float duration) {
    auto t = newTweener(duration);
    t->m_start = t->m_value = {start.r, start.g, start.b, start.a};
    t->m_end = {end.r, end.g, end.b, end.a};
    t->m_dims = 4;
    return t;
}

std::shared_ptr<GTweener> GTween::delayedCall(float delay) {
    // Zero duration takes the instant path in update(): once the delay is over, onStart, onUpdate
    // and the completion run in the same update.
    auto t = newTweener(0);
    t->setDelay(delay);
    t->m_dims = 0;
    return t;
}

bool GTween::isTweening(const GObject* target, TweenProperty property) { return getTween(target, property) != nullptr; }

GTweener* GTween::getTween(const GObject* target, TweenProperty property) {
    Stage* stage = Stage::current();
    return stage ? stage->tweens().find(target, property) : nullptr;
}

void GTween::kill(const GObject* target, bool complete) { kill(target, TweenProperty::None, complete); }

void GTween::kill(const GObject* target, TweenProperty property, bool complete) {
    if (Stage* stage = Stage::current()) stage->tweens().kill(target, property, complete);
}

}  // namespace engine::gui
