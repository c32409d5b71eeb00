// SPDX-License-Identifier: MIT
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include <unistd.h>

#include "engine/audio.h"
#include "engine/core_fixture.h"
#include "engine/resources.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// Drives an AudioSource frame by frame and checks where playback stands, when it ends and what it
// records. The fixture answers clip lengths from a fixed table, so its tests just pick a clip,
// play it and tick the engine through frames(). The final test works without the fixture, because
// it needs the lengths to be read from real files through Resources.
class AudioTest : public EngineTest {
protected:
    AudioTest() {
        // A name outside the table yields nullopt, which is how the tests get a missing clip.
        AudioClips::setLengthProvider([](std::string_view path) -> std::optional<double> {
            // The transparent comparator std::less<> lets find() take the string_view without
            // building a string.
            static const std::map<std::string, double, std::less<>> lengths = {
                {"sound/one", 1.0}, {"sound/half", 0.5}, {"sound/blip", 0.25}};
            auto it = lengths.find(path);
            return it == lengths.end() ? std::nullopt : std::optional<double>(it->second);
        });
        obj = eng.createObject("Music");
        src = obj->AddComponent<AudioSource>();
    }
    // The provider is static state shared by all tests. Left in place, it would answer for
    // AudioClipsTest too, and the files written there would not be read.
    ~AudioTest() override { AudioClips::setLengthProvider(nullptr); }

    // Frames of 0.25 s: exact in binary, so times compare exactly.
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng.tick(0.25f);
    }

    GameObject* obj;
    AudioSource* src;
};

}  // namespace

TEST_F(AudioTest, TimeAdvancesWithPitchAndStopsOrWrapsAtTheEnd) {
    struct Case {
        const char* name;
        const char* clip;
        float pitch;
        bool loop;
        int frames;
        bool playing;
        double time;
    };
    // The time moves by 0.25 * pitch per frame. "loop at pitch 1.5" covers 3 * 0.375 = 1.125 s,
    // which wraps in a 0.5 s clip to 0.125. "backwards loop" starts at 1.0 and goes back 1.25 s to
    // -0.25, which wraps to 0.75. Without loop, reaching either end stops the source and puts the
    // time back to 0.
    const Case cases[] = {
        {"before the end", "sound/one", 1, false, 3, true, 0.75},
        {"at the end", "sound/one", 1, false, 4, false, 0},
        {"double pitch ends in half the time", "sound/one", 2, false, 2, false, 0},
        {"half pitch", "sound/one", 0.5f, false, 7, true, 0.875},
        {"loop wraps", "sound/one", 1, true, 5, true, 0.25},
        {"loop at pitch 1.5", "sound/half", 1.5f, true, 3, true, 0.125},
        {"backwards from the end", "sound/one", -1, false, 2, true, 0.5},
        {"backwards past the start", "sound/one", -1, false, 4, false, 0},
        {"backwards loop", "sound/one", -1, true, 5, true, 0.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(src->setClip(c.clip));
        src->setPitch(c.pitch);
        src->setLoop(c.loop);
        src->Play();
        frames(c.frames);
        EXPECT_EQ(src->isPlaying(), c.playing);
        EXPECT_DOUBLE_EQ(src->time(), c.time);
        // One source serves all cases, so each must leave it stopped for the next.
        src->Stop();
    }
}

TEST_F(AudioTest, PlaybackFollowsUnscaledTimeAndStartsTheFrameAfterPlay) {
    ASSERT_TRUE(src->setClip("sound/one"));
    eng.setTimeScale(0);  // audio does not pause with the game clock
    src->Play();
    frames(2);
    EXPECT_DOUBLE_EQ(src->time(), 0.5);

    // Played from inside a frame by a component whose Update runs first: that
    // frame does not count.
    class Starter : public Component {
    public:
        AudioSource* target = nullptr;
        void Update() override {
            if (target) target->Play();
            // Clearing the target makes Play happen once; a second Play in the next frame would
            // restart the clip and spoil the 0.25 expected below.
            target = nullptr;
        }
    };
    auto* starter = eng.createObject("starter")->AddComponent<Starter>();
    auto* late = eng.createObject("late")->AddComponent<AudioSource>();
    ASSERT_TRUE(late->setClip("sound/one"));
    starter->target = late;
    frames(1);
    EXPECT_TRUE(late->isPlaying());
    EXPECT_DOUBLE_EQ(late->time(), 0);
    frames(1);
    EXPECT_DOUBLE_EQ(late->time(), 0.25);
}

TEST_F(AudioTest, StopMissingClipsAndDisabledSources) {
    src->setLoop(true);
    ASSERT_TRUE(src->setClip("sound/one"));
    src->Play();
    frames(1);
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->time(), 0);
    frames(1);
    EXPECT_EQ(src->time(), 0);

    // A failed setClip leaves nothing to play, even though a valid clip was set before.
    EXPECT_FALSE(src->setClip("sound/missing"));
    src->Play();
    EXPECT_FALSE(src->isPlaying());

    ASSERT_TRUE(src->setClip("sound/one"));
    src->setEnabled(false);
    src->Play();
    EXPECT_FALSE(src->isPlaying());
    // The failed setClip and the two refused Plays together log exactly one warning.
    EXPECT_EQ(logCount(LogKind::Warning), 1);
}

TEST_F(AudioTest, DisablingStopsAndEnablingReplaysFromTheStart) {
    ASSERT_TRUE(src->setClip("sound/one"));
    src->setLoop(true);
    src->Play();
    frames(2);
    src->setEnabled(false);
    EXPECT_FALSE(src->isPlaying());
    src->setEnabled(true);  // playOnAwake (the default) plays again
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(src->time(), 0);
    // One entry for the explicit Play and one for the replay on enabling.
    EXPECT_EQ(src->history().size(), 2u);

    // Without playOnAwake, reactivating the object leaves the source silent.
    src->setPlayOnAwake(false);
    obj->SetActive(false);
    obj->SetActive(true);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, OneShotsOverlapTheClipAndEndWithTheirOwnLength) {
    ASSERT_TRUE(src->setClip("sound/one"));
    src->setVolume(0.5f);
    src->Play();
    src->PlayOneShot("sound/blip", 0.8f);
    src->PlayOneShot("sound/half");
    EXPECT_EQ(src->oneShots().size(), 2u);
    frames(1);
    EXPECT_EQ(src->oneShots().size(), 1u);  // the 0.25 s blip is over
    frames(1);
    EXPECT_TRUE(src->oneShots().empty());
    EXPECT_TRUE(src->isPlaying());
    EXPECT_DOUBLE_EQ(src->time(), 0.5);  // the main voice went on undisturbed

    src->Stop();
    src->PlayOneShot("sound/half");
    EXPECT_TRUE(src->isPlaying());  // a one-shot alone counts as playing
    frames(2);
    EXPECT_FALSE(src->isPlaying());

    const auto& h = src->history();
    // Every start is recorded, main voice and one-shots alike: one, blip, half, and half again
    // after the Stop.
    ASSERT_EQ(h.size(), 4u);
    EXPECT_EQ(h[0].clip, "sound/one");
    EXPECT_FALSE(h[0].oneShot);
    EXPECT_EQ(h[1].clip, "sound/blip");
    EXPECT_TRUE(h[1].oneShot);
    // The recorded volume is the source's times the one-shot's: 0.5 * 0.8 = 0.4.
    EXPECT_FLOAT_EQ(h[1].volume, 0.4f);
}

TEST(AudioClipsTest, LengthsComeFromTheResources) {
    Log::setEcho(false);
    // The process id keeps test runs in parallel processes out of each other's directory.
    auto root = std::filesystem::temp_directory_path() / ("audio_clips_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "sound");
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // load() reads it.
    std::ofstream(root / "sound/bgm.json") << R"({"length": 2.5})";
    std::ofstream(root / "sound/broken.json") << R"({"length": "long"})";
    {
        Resources res(root);
        Resources::setCurrent(&res);
        auto clip = AudioClips::load("sound/bgm");
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name, "sound/bgm");
        EXPECT_DOUBLE_EQ(clip->length, 2.5);
        EXPECT_FALSE(AudioClips::load("sound/none"));
        // A length that is not a number makes the whole load fail rather than giving a clip of
        // length 0.
        EXPECT_FALSE(AudioClips::load("sound/broken"));
        EXPECT_FALSE(AudioClips::load("../escape"));
    }
    std::filesystem::remove_all(root);
}
