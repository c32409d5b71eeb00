// SPDX-License-Identifier: MIT
#include <string>

#include "engine/audio.h"
#include "framework/app/app_root_fixture.h"
#include "framework/app/audio_mgr.h"

namespace frameworktest {
namespace {

using catmerge::AudioMgr;

// Exercises the audio component of the app root, which has one main source for music, one for
// effects, and named sources added beside them on demand. The constructor writes three sound
// resources; each test then builds the root and runs a frame before it uses the sources. Play
// calls pick a source by kind and name, and the switches enable or disable the sources of one
// kind.
class AudioMgrTest : public AppRootTest {
protected:
    AudioMgrTest() {
        for (const char* sound : {"BGM", "mao", "hecheng"})
            writeResource(std::string("sound/") + sound + ".json", R"({"length": 2.5})");
    }

    AudioMgr& audio() { return *root->Audio; }
    // Counts the sources on the object that holds main, main included, so 2 means that one named
    // source was added.
    std::size_t sourcesOn(const engine::AudioSource& main) const {
        return main.gameObject().GetComponents<engine::AudioSource>().size();
    }
};

TEST_F(AudioMgrTest, MainSourcesFollowTheSavedSwitchesAtStart) {
    // Has to be saved before buildRoot, because the main sources take their state from the
    // preferences at start. The effect switch has no saved value here and comes up enabled.
    prefs->SetInt("music_on", 2);
    buildRoot();
    eng->runFrames(1);
    EXPECT_FALSE(audio().m_music->enabled());
    EXPECT_TRUE(audio().m_effect->enabled());
    EXPECT_EQ(audio().m_music->gameObject().name(), "mainMusic");
    EXPECT_EQ(audio().m_audio_music.count("mainMusic"), 1u);
    EXPECT_EQ(audio().m_audio_eff.count("mainMusicEff"), 1u);
}

TEST_F(AudioMgrTest, MusicLoopsAndEffectsOverlap) {
    buildRoot();
    eng->runFrames(1);
    audio().play("BGM", true);
    audio().playEff("mao", 1.5f);
    // No time passes between the two calls, so both sounds remain as one-shots on the single
    // effect source instead of the second replacing the first.
    audio().playEff("mao", 1.5f);
    const auto& music = *audio().m_music;
    ASSERT_TRUE(music.clip());
    EXPECT_EQ(music.clip()->name, "sound/BGM");
    EXPECT_TRUE(music.loop());
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(audio().m_effect->oneShots().size(), 2u);
    EXPECT_FLOAT_EQ(audio().m_effect->pitch(), 1.5f);
}

TEST_F(AudioMgrTest, ASoundWithoutResourcePlaysNothing) {
    buildRoot();
    eng->runFrames(1);
    audio().play("nope", true);
    audio().playEff("nope", 1);
    EXPECT_FALSE(audio().m_music->isPlaying());
    EXPECT_FALSE(audio().m_effect->isPlaying());
    EXPECT_TRUE(logged(engine::LogKind::Warning, "sound/nope"));
}

TEST_F(AudioMgrTest, NamedSourcesAreMadeOncePerMapAndName) {
    buildRoot();
    eng->runFrames(1);
    auto& a = audio();
    a.playByNewAudioSource("hecheng", 0.5f, false, false, 2, "");
    a.playByNewAudioSource("hecheng", 0.5f, false, false, 2, "");
    EXPECT_EQ(sourcesOn(*a.m_effect), 2u);
    engine::AudioSource* named = a.getMusicAudioSource("hecheng", false);
    ASSERT_NE(named, nullptr);
    // Both calls went to one source: it played twice, while the object holds just the main source
    // and this one.
    EXPECT_EQ(named->history().size(), 2u);
    EXPECT_FLOAT_EQ(named->volume(), 0.5f);
    EXPECT_FLOAT_EQ(named->pitch(), 2);

    // The same name as music is another source, in the music map.
    a.playByNewAudioSource("hecheng", 1, true, true, 1, "");
    engine::AudioSource* music = a.getMusicAudioSource("hecheng", true);
    ASSERT_NE(music, nullptr);
    EXPECT_NE(music, named);
    EXPECT_TRUE(music->loop());
    EXPECT_EQ(sourcesOn(*a.m_music), 2u);

    // Looking up an unknown name yields null and logs an error that carries the name.
    EXPECT_EQ(a.getMusicAudioSource("never", true), nullptr);
    EXPECT_TRUE(logged(engine::LogKind::Error, "never"));
}

TEST_F(AudioMgrTest, MuteSwitchesEverySourceOfItsKind) {
    buildRoot();
    eng->runFrames(1);
    auto& a = audio();
    a.playByNewAudioSource("BGM", 1, true, true, 1, "loop");
    // The argument is the on state of the switch, so false turns music off and true turns it on.
    a.setMusicMute(false);
    EXPECT_FALSE(a.m_music->enabled());
    EXPECT_FALSE(a.getMusicAudioSource("loop", true)->enabled());
    EXPECT_TRUE(a.m_effect->enabled());

    // A source made while music is off starts enabled and plays; the next
    // toggle brings it in line.
    a.playByNewAudioSource("BGM", 1, true, true, 1, "late");
    EXPECT_TRUE(a.getMusicAudioSource("late", true)->isPlaying());
    // Music is already off while "late" is still enabled, so the switch goes on and off again; the
    // second call then disables "late" with the others.
    a.setMusicMute(true);
    a.setMusicMute(false);
    EXPECT_FALSE(a.getMusicAudioSource("late", true)->enabled());

    a.setEffMute(false);
    EXPECT_FALSE(a.m_effect->enabled());
    a.setMusicMute(true);
    EXPECT_TRUE(a.m_music->enabled());
    EXPECT_TRUE(a.getMusicAudioSource("loop", true)->enabled());
}

}  // namespace
}  // namespace frameworktest
