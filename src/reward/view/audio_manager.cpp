// SPDX-License-Identifier: MIT
#include "reward/view/audio_manager.h"

#include "common/process_state.h"
#include "engine/log.h"
#include "reward/core/timer_manager.h"
#include "reward/view/sdk_res_config.h"

namespace catmerge {

namespace {

// Plays sounds by name through one shared player held in this slot. A request goes from the static
// Play through the clip cache, or a search of the configured rows, to PlayClip, which takes a
// pooled source or creates one and starts a timer that puts it back.
engine::Ref<AudioManager>& slot() {
    static engine::Ref<AudioManager> instance;
    return instance;
}

CATMERGE_PROCESS_STATE_PROBED(
    AudioManager, StateLayer::Reward, [] { slot().reset(); },
    [] { engine::GameObject::create("probe")->AddComponent<AudioManager>(); }, [] { return slot().get() == nullptr; });

}  // namespace

AudioManager* AudioManager::Instance() { return slot().get(); }

void AudioManager::Play(SoundName name, float volume) {
    if (AudioManager* player = Instance()) player->SoundPlay(std::string(toString(name)), volume);
}

void AudioManager::Awake() {
    if (AudioManager* first = Instance(); first && first != this) {
        engine::Destroy(&gameObject());
        return;
    }
    slot() = engine::Ref<AudioManager>(this);
    if (!gameObject().parent()) engine::DontDestroyOnLoad(&gameObject());
}

void AudioManager::OnDestroy() {
    // A duplicate destroyed by Awake also comes through here and must not clear the first player's
    // slot.
    if (slot().get() == this) slot().reset();
}

void AudioManager::SoundPlay(const std::string& audioname, float volume) {
    if (auto clip = GetAudioClip(audioname)) PlayClip(clip, volume, audioname);
}

engine::AudioClipPtr AudioManager::GetAudioClip(const std::string& audioname) {
    if (auto it = audioClipDic.find(audioname); it != audioClipDic.end()) return it->second;
    const SDKAudioConfig* row = nullptr;
    // The loop has no break, so with duplicate names the last row wins.
    for (const auto& r : SDKResConfig::Instance().audioConfig)
        if (toString(r.name) == audioname) row = &r;
    if (!row) return nullptr;
    engine::AudioClipPtr clip = engine::AudioClips::load(row->clip);
    // Failed loads are not cached, so the next request tries again.
    if (clip) audioClipDic[audioname] = clip;
    return clip;
}

void AudioManager::PlayClip(const engine::AudioClipPtr& clip, float volume, const std::string& name) {
    if (!clip) return;
    engine::AudioSource* source = nullptr;
    // Pooled references may have died with their objects; those are dropped until a live one turns
    // up or the pool is empty.
    while (!source && !audioSourceArr.empty()) {
        source = audioSourceArr.back().get();
        audioSourceArr.pop_back();
    }
    if (!source) {
        engine::GameObject* holder = engine::GameObject::create("AudioSource", &gameObject());
        source = holder->AddComponent<engine::AudioSource>();
        source->setPlayOnAwake(false);
    }
    const std::uint64_t id = source->instanceId();
    engine::Ref<AudioManager> self(this);
    engine::Ref<engine::AudioSource> ref(source);
    // The callback may run after the player or the source is gone, so it checks both references;
    // the id is copied because a dead source could not supply it.
    std::int32_t timer = TimerManager::Instance().CallActionDelta(
        [self, ref, id] {
            AudioManager* player = self.get();
            if (!player) return;
            player->audioTimeDic.erase(id);
            if (ref) player->audioSourceArr.push_back(ref);
        },
        static_cast<float>(clip->length), 1);
    audioTimeDic[id] = timer;

    source->gameObject().setName(name);
    source->setPitch(1);
    source->setVolume(volume);
    source->setClip(clip);
    // While muted, only playback is skipped; the timer still returns the source after the clip's
    // length.
    if (soundEnabled) source->Play();
    lastAudioSource = ref;
}

}  // namespace catmerge
