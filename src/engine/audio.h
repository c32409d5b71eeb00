// SPDX-License-Identifier: MIT
// Audio sources: components that keep what they play. Nothing is heard.
//
// A clip is a sound resource known by its path and length ("sound/BGM", 93.5 s);
// AudioClips::load asks the resources for the length (Resources::clipLength), or
// a provider a test installs. A missing clip loads as null and plays nothing.
//
// An AudioSource has one main voice (clip, Play, Stop, loop, time) and any number of
// one-shot voices (PlayOneShot) that overlap it and end with their clip. Each frame
// the playing voices advance by the unscaled frame time times the pitch: audio does
// not slow down with the engine's time scale. A voice started during a frame
// advances from the next frame on. A non-looping main clip stops at its end (time
// back to 0); a looping one wraps. A negative pitch plays backwards from the end.
//
// As usual for audio sources: Play on a disabled source (or an inactive object)
// warns and does nothing; disabling a source stops it; enabling a source whose
// playOnAwake is set (the default) plays its clip from the start.
//
// Every Play and PlayOneShot leaves an AudioPlayRecord in history() for the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"

namespace engine {

struct AudioClip {
    std::string name;   // resource path
    double length = 0;  // seconds
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClips {
public:
    // Length in seconds of the clip at `path`, or nullopt when there is none.
    using LengthProvider = std::function<std::optional<double>(std::string_view path)>;
    // Null restores the default: the current Resources.
    static void setLengthProvider(LengthProvider provider);
    // Null when the clip does not exist; a broken clip logs an error and is null too.
    static AudioClipPtr load(std::string_view path);
};

struct AudioPlayRecord {
    std::string clip;
    bool oneShot = false;
    bool loop = false;
    float volume = 1;  // the source's volume times the one-shot's scale
    float pitch = 1;
    bool muted = false;
    double at = 0;  // unscaled engine time
};

class AudioSource : public Component {
public:
    const AudioClipPtr& clip() const { return m_clip; }
    // Changing the clip stops the main voice.
    void setClip(AudioClipPtr clip);
    // Loads and sets the clip; false (and no clip) when it does not exist.
    bool setClip(std::string_view path);

    void Play();
    void PlayOneShot(AudioClipPtr clip, float volumeScale = 1);
    void PlayOneShot(std::string_view path, float volumeScale = 1);
    // Stops the main voice and every one-shot.
    void Stop();

    // The main clip or a one-shot is playing.
    bool isPlaying() const { return m_playing || !m_oneShots.empty(); }
    // Position of the main voice in seconds; setting it clamps to the clip.
    double time() const { return m_time; }
    void setTime(double seconds);

    bool loop() const { return m_loop; }
    void setLoop(bool loop) { m_loop = loop; }
    // -3 to 3; 1 plays at normal speed.
    float pitch() const { return m_pitch; }
    void setPitch(float pitch);
    // 0 to 1.
    float volume() const { return m_volume; }
    void setVolume(float volume);
    bool mute() const { return m_mute; }
    void setMute(bool mute) { m_mute = mute; }
    bool playOnAwake() const { return m_playOnAwake; }
    void setPlayOnAwake(bool on) { m_playOnAwake = on; }

    struct Voice {
        AudioClipPtr clip;
        double time = 0;
        float volumeScale = 1;
        std::uint64_t startFrame = 0;
    };
    const std::vector<Voice>& oneShots() const { return m_oneShots; }

    // Oldest first, at most historyCapacity() records.
    const std::deque<AudioPlayRecord>& history() const { return m_history; }
    static constexpr std::size_t historyCapacity() { return 64; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool canPlay(const char* what) const;
    void remember(const AudioClip& clip, bool oneShot, float volumeScale);
    std::uint64_t frame() const;

    AudioClipPtr m_clip;
    bool m_playing = false;
    double m_time = 0;
    std::uint64_t m_startFrame = 0;
    bool m_loop = false;
    float m_pitch = 1;
    float m_volume = 1;
    bool m_mute = false;
    bool m_playOnAwake = true;
    std::vector<Voice> m_oneShots;
    std::deque<AudioPlayRecord> m_history;
};

}  // namespace engine
