// SPDX-License-Identifier: MIT
#include "framework/app/audio_mgr.h"

#include "engine/log.h"
#include "framework/app/player.h"
#include "framework/state/data_presenter.h"

namespace catmerge {

namespace {
// Plays sounds through named audio sources and switches them on or off by kind. Awake finds the
// two main sources and files them in the maps under their own names, so lookups and switches treat
// them like the extra ones; Start then applies the stored switches. The play calls pick a source,
// load the clip by sound name and start nothing when the clip is missing.
engine::AudioSource* sourceOfChild(engine::Transform& parent, const char* name) {
    engine::Transform* child = parent.find(name);
    return child ? child->gameObject().GetComponent<engine::AudioSource>() : nullptr;
}

engine::AudioClipPtr loadSound(const std::string& name) {
    auto clip = engine::AudioClips::load(AudioMgr::soundPath(name));
    if (!clip) engine::Log::warning("no sound \"" + AudioMgr::soundPath(name) + "\"");
    return clip;
}
}  // namespace

void AudioMgr::Awake() {
    // The children are found by their scene names here, because Start later renames the music
    // child to m_music_name and "Music" would no longer match.
    m_music = engine::Ref<engine::AudioSource>(sourceOfChild(transform(), "Music"));
    m_effect = engine::Ref<engine::AudioSource>(sourceOfChild(transform(), "Effect"));
    if (!m_music) engine::Log::error("AudioMgr: no child \"Music\" with an audio source; music stays silent");
    if (!m_effect) engine::Log::error("AudioMgr: no child \"Effect\" with an audio source; effects stay silent");
    if (m_music) m_audio_music[m_music_name] = m_music;
    if (m_effect) m_audio_eff[m_music_eff_name] = m_effect;
}

void AudioMgr::Start() {
    if (m_music) m_music->gameObject().setName(m_music_name);
    // The switches live in the state store, which is reached through the Player on the same
    // object; without it the sources keep the enabled state they had.
    Player* player = gameObject().GetComponent<Player>();
    DataPresenter* store = player ? player->DataPstr.get() : nullptr;
    if (!store) {
        engine::Log::error("AudioMgr: no app root with a state store beside it; switches not applied");
        return;
    }
    if (m_music) m_music->setEnabled(store->IsMusicOn());
    if (m_effect) m_effect->setEnabled(store->IsEffectOn());
}

void AudioMgr::play(const std::string& path, bool loop) {
    if (!m_music) return;
    auto clip = loadSound(path);
    if (!clip) return;
    m_music->setClip(clip);
    m_music->Play();
    m_music->setLoop(loop);
}

void AudioMgr::playEff(const std::string& path, float pitch) {
    if (!m_effect) return;
    auto clip = loadSound(path);
    if (!clip) return;
    m_effect->setPitch(pitch);
    m_effect->PlayOneShot(clip);
}

void AudioMgr::playByNewAudioSource(const std::string& path, float volume, bool isLoop, bool isMusic, int pitch,
                                    const std::string& audioSourceName) {
    // The source name is looked up, not the sound, so a shared name makes two sounds use one
    // source, while an empty name gives each path its own.
    const std::string& name = audioSourceName.empty() ? path : audioSourceName;
    auto& sources = isMusic ? m_audio_music : m_audio_eff;
    engine::AudioSource* source = nullptr;
    // A handle whose source has been destroyed yields null, so the entry is made again below
    // instead of being used.
    if (auto it = sources.find(name); it != sources.end()) source = it->second.get();
    if (!source) {
        const auto& main = isMusic ? m_music : m_effect;
        if (!main) return;
        source = main->gameObject().AddComponent<engine::AudioSource>();
        sources[name] = engine::Ref<engine::AudioSource>(source);
    }
    source->setVolume(volume);
    auto clip = loadSound(path);
    if (!clip) return;
    // `isLoop` counts only for music and `pitch` only for effects.
    if (isMusic) {
        source->setClip(clip);
        source->Play();
        source->setLoop(isLoop);
    } else {
        source->setPitch(static_cast<float>(pitch));
        source->PlayOneShot(clip);
    }
}

engine::AudioSource* AudioMgr::getMusicAudioSource(const std::string& sourceName, bool isMusic) const {
    const auto& sources = isMusic ? m_audio_music : m_audio_eff;
    auto it = sources.find(sourceName);
    if (it == sources.end() || !it->second) {
        engine::Log::error("AudioMgr: no " + std::string(isMusic ? "music" : "effect") + " source named \"" +
                           sourceName + "\"");
        return nullptr;
    }
    return it->second.get();
}

void AudioMgr::setMusicMute(bool isMute) {
    if (m_music) m_music->setEnabled(isMute);
    for (auto& [name, source] : m_audio_music)
        if (source) source->setEnabled(isMute);
}

void AudioMgr::setEffMute(bool isMute) {
    if (m_effect) m_effect->setEnabled(isMute);
    for (auto& [name, source] : m_audio_eff)
        if (source) source->setEnabled(isMute);
}

}  // namespace catmerge
