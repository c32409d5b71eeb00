// SPDX-License-Identifier: MIT
#include "engine/audio.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace engine {

namespace {

// Built on first use, so it exists whenever a caller reaches it. An empty function selects the
// resources in load().
AudioClips::LengthProvider& provider() {
    static AudioClips::LengthProvider p;
    return p;
}

std::optional<double> lengthFromResources(std::string_view path) {
    try {
        auto r = Resources::current().tryClipLength(path);
        if (!r.ok()) {
            Log::error("audio clip '" + std::string(path) + "': " + r.error());
            return std::nullopt;
        }
        // A successful lookup without a value means there is no such clip; that passes silently,
        // while errors and exceptions are logged.
        if (!r.value()) return std::nullopt;
        return static_cast<double>(*r.value());
    } catch (const std::exception& ex) {
        Log::error("audio clip '" + std::string(path) + "': " + ex.what());
        return std::nullopt;
    }
}

}  // namespace

void AudioClips::setLengthProvider(LengthProvider p) { provider() = std::move(p); }

AudioClipPtr AudioClips::load(std::string_view path) {
    if (path.empty()) return nullptr;
    std::optional<double> length = provider() ? provider()(path) : lengthFromResources(path);
    if (!length) return nullptr;
    // Playback clamps and wraps by this length, so NaN, infinite and negative values stop here.
    // Zero is allowed, and advanceVoice handles it.
    if (!std::isfinite(*length) || *length < 0) {
        Log::error("audio clip '" + std::string(path) + "': bad length");
        return nullptr;
    }
    return std::make_shared<const AudioClip>(AudioClip{std::string(path), *length});
}

// ---- AudioSource ----

std::uint64_t AudioSource::frame() const { return engine().time().frameCount; }

void AudioSource::setClip(AudioClipPtr clip) {
    // The position is rewound along with the swap, so it can't lie beyond the end of the new clip.
    // One-shots hold their own clips and carry on.
    m_playing = false;
    m_time = 0;
    m_clip = std::move(clip);
}

bool AudioSource::setClip(std::string_view path) {
    setClip(AudioClips::load(path));
    return m_clip != nullptr;
}

bool AudioSource::canPlay(const char* what) const {
    if (!isActiveAndEnabled()) {
        Log::warning(std::string(what) + ": cannot play a disabled audio source ('" + gameObject().name() + "')");
        return false;
    }
    return true;
}

void AudioSource::remember(const AudioClip& clip, bool oneShot, float volumeScale) {
    AudioPlayRecord r;
    r.clip = clip.name;
    r.oneShot = oneShot;
    r.loop = oneShot ? false : m_loop;
    // The record holds the values at the moment of the call; later volume or pitch changes don't
    // alter it. Muting is stored separately and leaves the volume as it is.
    r.volume = m_volume * volumeScale;
    r.pitch = m_pitch;
    r.muted = m_mute;
    r.at = engine().time().unscaledTime;
    m_history.push_back(std::move(r));
    while (m_history.size() > historyCapacity()) m_history.pop_front();
}

void AudioSource::Play() {
    if (!m_clip || !canPlay("AudioSource.Play")) return;
    m_playing = true;
    // Backwards playback starts at the end: a 2 s clip begins at 2 and counts down to 0.
    m_time = m_pitch < 0 ? m_clip->length : 0;
    m_startFrame = frame();
    remember(*m_clip, false, 1);
}

void AudioSource::PlayOneShot(AudioClipPtr clip, float volumeScale) {
    if (!clip) return;
    if (!std::isfinite(volumeScale)) {
        Log::error("AudioSource.PlayOneShot: bad volume scale");
        return;
    }
    if (!canPlay("AudioSource.PlayOneShot")) return;
    // A negative scale becomes silence, yet the voice still plays and is recorded. There is no
    // upper limit on the scale.
    volumeScale = std::max(volumeScale, 0.0f);
    // The voice stores its starting position but not the pitch, so a later setPitch changes the
    // speed of one-shots already playing.
    m_oneShots.push_back(Voice{clip, m_pitch < 0 ? clip->length : 0, volumeScale, frame()});
    remember(*clip, true, volumeScale);
}

void AudioSource::PlayOneShot(std::string_view path, float volumeScale) {
    PlayOneShot(AudioClips::load(path), volumeScale);
}

void AudioSource::Stop() {
    m_playing = false;
    m_time = 0;
    m_oneShots.clear();
}

void AudioSource::setTime(double seconds) {
    if (!std::isfinite(seconds)) {
        Log::error("AudioSource.time: not a number");
        return;
    }
    // Without a clip there is no range to clamp to, so the position stays 0.
    m_time = m_clip ? std::clamp(seconds, 0.0, m_clip->length) : 0.0;
}

void AudioSource::setPitch(float pitch) {
    if (!std::isfinite(pitch)) {
        Log::error("AudioSource.pitch: not a number");
        return;
    }
    m_pitch = std::clamp(pitch, -3.0f, 3.0f);
}

void AudioSource::setVolume(float volume) {
    if (!std::isfinite(volume)) {
        Log::error("AudioSource.volume: not a number");
        return;
    }
    m_volume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::OnEnable() {
    if (m_playOnAwake && m_clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

namespace {

// Moves `time` by `step` (negative when playing backwards); false when a
// non-looping voice ran past its end.
bool advanceVoice(double& time, double step, double length, bool loop) {
    // With zero pitch or frame time the voice holds its place. Without this check, a voice at
    // position 0 would fail the backwards test below and end.
    if (step == 0) return true;
    time += step;
    // Landing exactly on the boundary counts as the end: at length 2, moving from 1.5 by 0.5
    // finishes the voice.
    if (step > 0 ? time < length : time > 0) return true;
    if (!loop) return false;
    // A looping clip of zero length stays at 0, because fmod by zero would give NaN.
    if (length <= 0) {
        time = 0;
        return true;
    }
    // fmod keeps the sign, so backwards wraps need the correction below. At length 2, 0.5 moved by
    // -1 gives -0.5, then 1.5; forwards, 2.5 wraps to 0.5.
    time = std::fmod(time, length);
    if (time < 0) time += length;
    return true;
}

}  // namespace

void AudioSource::Update() {
    const std::uint64_t now = frame();
    const double step = static_cast<double>(engine().time().unscaledDeltaTime) * m_pitch;
    if (m_playing && m_clip && m_startFrame != now) {
        if (!advanceVoice(m_time, step, m_clip->length, m_loop)) {
            m_playing = false;
            m_time = 0;
        }
    }
    // The predicate both advances each one-shot and decides its removal. Voices started this frame
    // are kept untouched, and loop is false whatever the source's setting.
    std::erase_if(m_oneShots, [&](Voice& v) {
        if (v.startFrame == now) return false;
        return !advanceVoice(v.time, step, v.clip->length, false);
    });
}

}  // namespace engine
