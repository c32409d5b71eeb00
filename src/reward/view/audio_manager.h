// SPDX-License-Identifier: MIT
// AudioManager: the reward views' own sound player, apart from the game's audio.
//
// Sounds are named by SoundName and found in the audio rows of "SDKResConfig".
// Each sound plays on a pooled audio source, a child object of the player's;
// the source goes back to the pool once its clip has had time to finish
// (through the reward timer service, which the host object drives). The pool
// only grows: a sound that finds no idle source adds one.
//
// One player per run: the first one to wake is Instance and its object survives
// scene loads; a later one destroys its own object.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/object.h"

namespace catmerge {

enum class SoundName : int;

class AudioManager : public engine::Component {
public:
    static AudioManager* Instance();
    // Plays a named sound on the live player; nothing while there is none.
    static void Play(SoundName name, float volume = 1);

    // Audible; the game's sound-effect switch sets it when the player toggles it.
    bool soundEnabled = true;
    std::map<std::string, engine::AudioClipPtr> audioClipDic;
    std::vector<engine::Ref<engine::AudioSource>> audioSourceArr;
    // Busy source (instance id) -> the timer that returns it.
    std::map<std::uint64_t, std::int32_t> audioTimeDic;
    engine::Ref<engine::AudioSource> lastAudioSource;

    void SoundPlay(const std::string& audioname, float volume = 1);
    engine::AudioClipPtr GetAudioClip(const std::string& audioname);
    void PlayClip(const engine::AudioClipPtr& clip, float volume, const std::string& name);

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace catmerge
