// SPDX-License-Identifier: MIT
#include "engine/ugui/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace engine::ugui {

// ---- curves ----

namespace {

// Evaluates keyed curves and moves named clips through time. The curve code relies on `m_keys`
// holding finite keys in time order: the constructor and `setKeys` establish that through
// `sortKeys`, and `AddKey` preserves it. In the animation part `m_clips` and `m_states` are
// parallel, index i describing the same clip in both, so they must grow and clear together. `Play`
// marks one state as playing and rewinds the others; `Update` then advances it and ends, wraps or
// clamps it by its wrap mode.
bool finiteKey(const Keyframe& k) {
    return std::isfinite(k.time) && std::isfinite(k.value) && std::isfinite(k.inTangent) && std::isfinite(k.outTangent);
}

// Non-finite keys go first because a NaN time would break the ordering the sort requires. The
// stable sort keeps keys of equal time in the order given, which makes a step: with values 5 then
// 9 at time 1, `Evaluate` approaches 5 from below and returns 9 at 1 if later keys follow.
void sortKeys(std::vector<Keyframe>& keys) {
    keys.erase(std::remove_if(keys.begin(), keys.end(), [](const Keyframe& k) { return !finiteKey(k); }), keys.end());
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : m_keys(std::move(keys)) { sortKeys(m_keys); }

void AnimationCurve::setKeys(std::vector<Keyframe> keys) {
    m_keys = std::move(keys);
    sortKeys(m_keys);
}

// Both inner tangents equal the slope, which reduces the Hermite segment to a straight line: (0,
// 10) to (2, 20) has slope 5 and gives 15 at time 1. Equal times would divide by zero, so they
// yield a single key.
AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0, 0}});
    float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve({Keyframe{t0, v0, 0, slope}, Keyframe{t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0, 0}});
    return AnimationCurve({Keyframe{t0, v0, 0, 0}, Keyframe{t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({Keyframe{t0, value, 0, 0}, Keyframe{t1, value, 0, 0}});
}

// Returns the index of the new key, or -1 when it is not finite or its time is already taken.
int AnimationCurve::AddKey(Keyframe key) {
    if (!finiteKey(key)) return -1;
    for (auto& k : m_keys)
        if (k.time == key.time) return -1;  // one key per time
    // Inserting before the first later key keeps the order without a new sort: time 2 added to 0,
    // 1, 3 gets index 2.
    auto it =
        std::upper_bound(m_keys.begin(), m_keys.end(), key.time, [](float t, const Keyframe& k) { return t < k.time; });
    it = m_keys.insert(it, key);
    return static_cast<int>(it - m_keys.begin());
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= static_cast<int>(m_keys.size())) return;
    m_keys.erase(m_keys.begin() + index);
}

float AnimationCurve::Evaluate(float time) const {
    if (m_keys.empty()) return 0;
    // NaN must be caught here: it fails both range checks below, and the search would then return
    // `end()`, which is dereferenced.
    if (!std::isfinite(time))
        return std::isnan(time) ? m_keys.front().value : (time < 0 ? m_keys.front().value : m_keys.back().value);
    // These two returns leave a time strictly between the first and last key, so the search finds
    // a key that has a predecessor.
    if (time <= m_keys.front().time) return m_keys.front().value;
    if (time >= m_keys.back().time) return m_keys.back().value;
    auto hi =
        std::upper_bound(m_keys.begin(), m_keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *hi;
    const Keyframe& a = *(hi - 1);
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    float t = (time - a.time) / dt;
    float t2 = t * t, t3 = t2 * t;
    // Cubic Hermite: tangents are slopes (value per time), scaled to the segment.
    float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

// ---- animation ----

void Animation::setClips(std::vector<AnimationClip> clips) {
    // Progress and speed of the old states are lost, but `m_default` keeps its name.
    m_clips.clear();
    m_states.clear();
    for (auto& c : clips) AddClip(std::move(c));
}

void Animation::AddClip(AnimationClip clip) {
    if (!std::isfinite(clip.length) || clip.length < 0) clip.length = 0;
    // A clip of a known name is replaced in place. Its state keeps time, speed and playing flag,
    // so playback carries on under the new length and wrap mode.
    for (std::size_t i = 0; i < m_clips.size(); ++i)
        if (m_clips[i].name == clip.name) {
            m_clips[i] = clip;
            m_states[i].length = clip.length;
            m_states[i].wrapMode = clip.wrapMode;
            return;
        }
    // The state copies the name before the clip is moved from. Growing `m_states` can invalidate
    // pointers handed out by `state()`.
    m_states.push_back(AnimationState{clip.name, clip.length, clip.wrapMode, 0, 1, false});
    m_clips.push_back(std::move(clip));
    if (m_default.empty()) m_default = m_clips.back().name;
}

AnimationState* Animation::state(std::string_view name) {
    for (auto& s : m_states)
        if (s.name == name) return &s;
    return nullptr;
}

const AnimationState* Animation::state(std::string_view name) const {
    for (auto& s : m_states)
        if (s.name == name) return &s;
    return nullptr;
}

bool Animation::Play() { return Play(m_default); }

bool Animation::Play(std::string_view name) {
    AnimationState* target = state(name);
    if (!target) return false;
    for (auto& s : m_states) {
        if (&s == target) continue;
        s.playing = false;
        s.time = 0;
    }
    target->time = 0;
    target->playing = true;
    return true;
}

void Animation::Stop() {
    for (auto& s : m_states) {
        s.playing = false;
        s.time = 0;
    }
}

void Animation::Stop(std::string_view name) {
    if (AnimationState* s = state(name)) {
        s->playing = false;
        s->time = 0;
    }
}

void Animation::Rewind(std::string_view name) {
    if (AnimationState* s = state(name)) s->time = 0;
}

bool Animation::isPlaying() const {
    return std::any_of(m_states.begin(), m_states.end(), [](const AnimationState& s) { return s.playing; });
}

bool Animation::IsPlaying(std::string_view name) const {
    const AnimationState* s = state(name);
    return s && s->playing;
}

void Animation::OnEnable() {
    if (playAutomatically && !m_default.empty()) Play(m_default);
}

// Stopping also rewinds, so nothing resumes midway after a re-enable.
void Animation::OnDisable() { Stop(); }

void Animation::Update() {
    float dt = engine().time().deltaTime;
    for (auto& s : m_states) {
        if (!s.playing) continue;
        s.time += dt * s.speed;
        // The clip's own mode wins, then the component's, and `Once` if both are `Default`.
        WrapMode mode = s.wrapMode == WrapMode::Default ? wrapMode : s.wrapMode;
        if (mode == WrapMode::Default) mode = WrapMode::Once;
        if (mode == WrapMode::Loop || mode == WrapMode::PingPong) {
            // Loops play on; keep the time within one or two lengths so it stays precise.
            float period = mode == WrapMode::Loop ? s.length : 2 * s.length;
            // With length 2 and time 5, `Loop` gives 1 (period 2) and `PingPong` also 1 (period
            // 4). A zero period is skipped, as `fmod` by zero gives NaN.
            if (period > 0 && s.time >= period) s.time = std::fmod(s.time, period);
        } else if (mode == WrapMode::Once && s.time >= s.length) {
            // A finished clip reads time 0, not its length.
            s.playing = false;
            s.time = 0;
        } else if (mode == WrapMode::ClampForever && s.time > s.length) {
            // The state stays marked as playing at its end, so `isPlaying` remains true until it
            // is stopped or another clip is played.
            s.time = s.length;
        }
    }
}

}  // namespace engine::ugui
