// SPDX-License-Identifier: MIT
// Music and sound effects by sound name ("sound/" + name).
//
// One main music source (the audio source of the child object "Music"), one main
// effect source (child "Effect"), and extra sources kept by name in two maps, one
// for music and one for effects; an extra source is added to the object of the
// main source of its kind on first use of its name and stays for the run. The
// music and effect switches enable or disable every source of their kind.
//
// A sound name without a resource plays nothing. The children "Music" and
// "Effect" come from scene data (app_root.h builds them); without them the
// manager plays nothing and says so once in the log.
#pragma once

#include <map>
#include <string>

#include "engine/audio.h"
#include "engine/object.h"

namespace catmerge {

class AudioMgr : public engine::Component {
public:
    void Awake() override;
    void Start() override;

    // The main music source plays `path`, looping as asked.
    void play(const std::string& path, bool loop);
    // The main effect source plays `path` once at `pitch`, over whatever it plays.
    void playEff(const std::string& path, float pitch);
    // Plays on the extra source named `audioSourceName` (or `path` when that is
    // "") of the music map (isMusic) or the effect map.
    void playByNewAudioSource(const std::string& path, float volume, bool isLoop, bool isMusic, int pitch,
                              const std::string& audioSourceName);
    // Null (and an error in the log) for a name that was never registered.
    engine::AudioSource* getMusicAudioSource(const std::string& sourceName, bool isMusic) const;
    // Despite the name, `isMute` is the new state of the switch: true enables
    // the sources (sound on), false disables them.
    void setMusicMute(bool isMute);
    void setEffMute(bool isMute);

    static std::string soundPath(const std::string& name) { return "sound/" + name; }

    std::map<std::string, engine::Ref<engine::AudioSource>> m_audio_music;
    std::map<std::string, engine::Ref<engine::AudioSource>> m_audio_eff;
    engine::Ref<engine::AudioSource> m_music;
    engine::Ref<engine::AudioSource> m_effect;
    std::string m_music_name = "mainMusic";
    std::string m_music_eff_name = "mainMusicEff";
};

}  // namespace catmerge
