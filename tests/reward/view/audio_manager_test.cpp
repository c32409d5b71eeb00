// SPDX-License-Identifier: MIT
#include "reward/view/audio_manager.h"

#include <gtest/gtest.h>

#include "view_fixture.h"

namespace rewardtest {
namespace {

using catmerge::AudioManager;

// Checks how the sound player pools its audio sources: a source in use is kept in audioTimeDic and
// moves to audioSourceArr once its clip has run out. The player is the one the host object made,
// and the clip it plays is a resource of one second, so a run of 1.2 s outlasts it.
class AudioManagerTest : public RewardViewTest {
protected:
    AudioManagerTest() {
        writeResource("sound/reward/GameAward.json", R"({"length": 1.0})");
        // The host object made the player.
        player = AudioManager::Instance();
    }
    AudioManager* player = nullptr;
};

TEST_F(AudioManagerTest, SourcesArePooledAndReturnAfterTheirClip) {
    ASSERT_NE(player, nullptr);
    player->SoundPlay("GameAward");
    engine::AudioSource* first = player->lastAudioSource.get();
    player->SoundPlay("GameAward");
    engine::AudioSource* second = player->lastAudioSource.get();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isPlaying());
    EXPECT_EQ(first->gameObject().name(), "GameAward");
    EXPECT_EQ(player->audioTimeDic.size(), 2u);
    EXPECT_TRUE(player->audioSourceArr.empty());

    run(1.2);
    EXPECT_EQ(player->audioSourceArr.size(), 2u);
    EXPECT_TRUE(player->audioTimeDic.empty());
    // One of the two returned sources is taken again, the second, so the player still has two
    // children.
    player->SoundPlay("GameAward");
    EXPECT_EQ(player->lastAudioSource.get(), second);
    EXPECT_EQ(player->gameObject().transform().childCount(), 2);
}

TEST_F(AudioManagerTest, ASilencedPlayerStillCyclesItsSources) {
    player->soundEnabled = false;
    player->SoundPlay("GameAward");
    engine::AudioSource* source = player->lastAudioSource.get();
    ASSERT_NE(source, nullptr);
    // Muting stops the sound only; the source is still timed and returned to the pool.
    EXPECT_FALSE(source->isPlaying());
    run(1.2);
    EXPECT_EQ(player->audioSourceArr.size(), 1u);
}

TEST_F(AudioManagerTest, UnknownSoundsPlayNothingAndALaterPlayerStandsDown) {
    player->SoundPlay("NoSuchSound");
    EXPECT_EQ(player->lastAudioSource.get(), nullptr);
    EXPECT_TRUE(player->audioClipDic.empty());

    engine::Ref<engine::GameObject> second(eng->createObject("AudioManager2"));
    second->AddComponent<AudioManager>();
    EXPECT_EQ(AudioManager::Instance(), player);
    // The later player removes its whole object, which the Ref shows by turning false after this
    // frame.
    frame();
    EXPECT_FALSE(second);
}

}  // namespace
}  // namespace rewardtest
