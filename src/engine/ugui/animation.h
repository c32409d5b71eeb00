// SPDX-License-Identifier: MIT
// Animation curves and the clip-by-name animation component.
//
// An AnimationCurve is a list of keys (time, value, in and out tangents)
// evaluated with cubic Hermite segments; outside its keys it holds the first or
// last value. Linear() and EaseInOut() build the usual two-key curves.
//
// The Animation component plays clips by name. Clips are data (name, length,
// wrap mode): nothing is animated, but what plays, for how long and when it
// ends follows the clip lengths on the engine's scaled clock, so callers that
// wait for a clip to finish see it finish.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"

namespace engine::ugui {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are kept sorted by time.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    // 0 without keys.
    float Evaluate(float time) const;
    int AddKey(Keyframe key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
    void RemoveKey(int index);
    const std::vector<Keyframe>& keys() const { return m_keys; }
    void setKeys(std::vector<Keyframe> keys);
    int length() const { return static_cast<int>(m_keys.size()); }

private:
    std::vector<Keyframe> m_keys;
};

enum class WrapMode { Default, Once, Loop, PingPong, ClampForever };

struct AnimationClip {
    std::string name;
    float length = 0;
    WrapMode wrapMode = WrapMode::Once;
};

struct AnimationState {
    std::string name;
    float length = 0;
    WrapMode wrapMode = WrapMode::Once;
    float time = 0;
    float speed = 1;
    bool playing = false;
    float normalizedTime() const { return length > 0 ? time / length : 0; }
};

class Animation : public Component {
public:
    bool playAutomatically = true;
    // Wrap mode of clips whose own mode is Default.
    WrapMode wrapMode = WrapMode::Once;

    const std::string& clip() const { return m_default; }
    void setClip(std::string name) { m_default = std::move(name); }
    const std::vector<AnimationClip>& clips() const { return m_clips; }
    void setClips(std::vector<AnimationClip> clips);
    void AddClip(AnimationClip clip);
    int GetClipCount() const { return static_cast<int>(m_clips.size()); }

    // Plays the default clip / the named one from its start, stopping the others.
    // False (and nothing changes) when there is no such clip.
    bool Play();
    bool Play(std::string_view name);
    void Stop();
    void Stop(std::string_view name);
    void Rewind(std::string_view name);
    bool isPlaying() const;
    bool IsPlaying(std::string_view name) const;
    // Null when the clip is unknown.
    AnimationState* state(std::string_view name);
    const AnimationState* state(std::string_view name) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    std::vector<AnimationClip> m_clips;
    std::vector<AnimationState> m_states;
    std::string m_default;
};

}  // namespace engine::ugui
