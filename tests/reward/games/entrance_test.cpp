// SPDX-License-Identifier: MIT
#include "reward/view/qz_entrance.h"

#include <gtest/gtest.h>

#include "engine/ugui/selectable.h"
#include "games_fixture.h"

namespace rewardtest {
namespace {

using catmerge::SceneType;

// Checks that an entrance icon is visible when its game's switch is on and that a tap opens the
// matching view. Each row builds a fresh icon, lets a frame pass so that it can read its key, and
// presses its button if it is shown.
class EntranceTest : public GamesTest {
protected:
    catmerge::QZEntrance* icon(SceneType key) {
        engine::GameObject* object = eng->createObject("Entrance");
        object->AddComponent<engine::ugui::Button>();
        auto* entrance = object->AddComponent<catmerge::QZEntrance>();
        // Set before the first frame, so the component already has its key when that frame runs.
        entrance->sceneType = key;
        frame();
        return entrance;
    }
};

TEST_F(EntranceTest, AnIconShowsByItsGamesSwitchAndATapOpensTheGame) {
    struct Case {
        SceneType key;
        bool shown;
        SceneType opens;
    };
    auto& map = catmerge::FrameConst::loginInfo->configDto.gameScenesMap;
    // A switch of 2 is not on, so the wheel's icon must hide itself.
    map.LuckyWheel = 2;
    for (Case c :
         {Case{SceneType::Slot, true, SceneType::Slot}, Case{SceneType::ScratchCard, true, SceneType::ScratchCard},
          Case{SceneType::Turntable, false, SceneType::None}, Case{SceneType::SignIn, true, SceneType::None}}) {
        SCOPED_TRACE(catmerge::toString(c.key));
        catmerge::QZEntrance* entrance = icon(c.key);
        EXPECT_EQ(entrance->gameObject().activeSelf(), c.shown);
        if (c.shown) entrance->GetComponent<engine::ugui::Button>()->Press();
        frame();
        if (c.opens != SceneType::None) {
            EXPECT_TRUE(shown(c.opens));
            // Closes the game just opened, so the next row cannot find a view left over from this
            // one.
            views().DestroyView(c.opens);
        }
        EXPECT_FALSE(shown(SceneType::SignIn)) << "the sign-in has no entrance of its own";
        frame();
    }
    EXPECT_EQ(requests("/api/game/start"), 0) << "the wheel stayed closed";
}

}  // namespace
}  // namespace rewardtest
