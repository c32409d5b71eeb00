// SPDX-License-Identifier: MIT
#include "reward_ext/frame/friend_reward_guide.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/template.h"
#include "engine/ugui/canvas.h"
#include "engine/ugui/selectable.h"
#include "frame_fixture.h"

namespace rewardtest {
namespace {

using catmerge::FriendRewardGuide;

// Drives the guide that lifts one campaign icon above the page and points a hand at it, using the
// real entrance canvas. The fixture logs in with every switch on, builds the canvas, lets a frame
// pass and adds its own listener to the mall icon to record what a tap did. Tests call ShowView,
// press or hide icons, and read the guide's instance, the icon's sorting canvas and a stored key
// for each icon. The key becomes 1 only when the guided icon is tapped, and from then on ShowView
// does nothing for that icon. Removal of the guide is checked after a frame has passed.
class FriendRewardGuideTest : public CampaignFrameTest {
protected:
    FriendRewardGuideTest() {
        loginWith(1);
        canvas = engine::InstantiateResource("ui/campaign/EntranceCanvas");
        frame();
        mall = find("PointsMallEntrance");
        wall = find("IntegralWallEntrance");
        // What the icon's own tap does, besides opening its page; it runs before the guide reacts.
        mall->GetComponent<engine::ugui::Button>()->onClick.AddListener([this] {
            // A live guide together with a key still at 0 proves that this listener ran before the
            // guide handled the same tap.
            taps.push_back(FriendRewardGuide::Instance() && keyOf(mall) == 0 ? "mall, guide waiting" : "mall");
        });
    }

    // A missing icon is recorded as a failure here and returned as null.
    engine::GameObject* find(const char* name) {
        engine::Transform* t = canvas ? canvas->transform().find(name) : nullptr;
        EXPECT_NE(t, nullptr) << name;
        return t ? &t->gameObject() : nullptr;
    }
    void press(engine::GameObject* icon) { icon->GetComponent<engine::ugui::Button>()->Press(); }
    // A canvas that is already being destroyed counts as lowered, because the component can still
    // be found until its removal completes.
    bool lifted(engine::GameObject* icon) {
        auto* own = icon->GetComponent<engine::ugui::Canvas>();
        return own != nullptr && !own->isDestroying() && own->overrideSorting();
    }
    // 0 stands for a guide that has not been followed yet, and is also the answer when nothing is
    // stored.
    int keyOf(engine::GameObject* icon) { return prefs->GetInt(FriendRewardGuide::KeyOf(*icon), 0); }

    engine::GameObject* canvas = nullptr;
    engine::GameObject* mall = nullptr;
    engine::GameObject* wall = nullptr;
    std::vector<std::string> taps;
};

TEST_F(FriendRewardGuideTest, TheHandLiftsTheIconAndItsTapDoesTheIconsWorkThenEndsTheGuideForGood) {
    // The key is kept in the preferences, so a change in its format would bring finished guides
    // back for existing players.
    EXPECT_EQ(FriendRewardGuide::KeyOf(*mall), "had_show_GuideView_PointsMallEntrance (GameObject)");
    FriendRewardGuide::ShowView(mall);
    frame();
    FriendRewardGuide* guide = FriendRewardGuide::Instance();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->friendRebateEntrance.get(), mall);
    const int order = guide->sortingOrder();
    ASSERT_TRUE(lifted(mall));
    // The layers stack in steps of one: guide at n, icon at n + 1 so that it shows above the
    // guide, hand at n + 2 above both.
    EXPECT_EQ(mall->GetComponent<engine::ugui::Canvas>()->sortingOrder(), order + 1);
    engine::GameObject* hand = guide->guideHand.get();
    ASSERT_NE(hand, nullptr);
    EXPECT_TRUE(hand->activeSelf());
    EXPECT_EQ(hand->GetComponent<engine::ugui::Canvas>()->sortingOrder(), order + 2);
    EXPECT_NEAR(hand->transform().position().x, mall->transform().position().x, 1e-3);
    EXPECT_NEAR(hand->transform().position().y, mall->transform().position().y, 1e-3);
    // Partway through a pulse the scale must lie strictly between full size and 0.75.
    run(0.4);
    EXPECT_LT(hand->transform().localScale().x, 0.95f) << "the hand pulses towards 0.75";
    EXPECT_GT(hand->transform().localScale().x, 0.75f);

    press(mall);
    EXPECT_EQ(taps, std::vector<std::string>{"mall, guide waiting"}) << "the icon's own work runs first";
    EXPECT_GE(logIndex("Points_Mall_entrance_click"), 0);
    EXPECT_FALSE(hand->activeSelf());
    // The key is written during the press itself, before a frame passes, so the guide counts as
    // followed even if the app stops right after.
    EXPECT_EQ(keyOf(mall), 1);
    frame();
    EXPECT_EQ(FriendRewardGuide::Instance(), nullptr);
    EXPECT_FALSE(lifted(mall));

    // The icon keeps its own tap, and its guide never comes back.
    press(mall);
    EXPECT_EQ(taps, (std::vector<std::string>{"mall, guide waiting", "mall"}));
    FriendRewardGuide::ShowView(mall);
    // Checked without a frame in between: no guide may even be created for a finished icon.
    EXPECT_EQ(FriendRewardGuide::Instance(), nullptr);

    // Another icon has a key of its own.
    EXPECT_EQ(keyOf(wall), 0);
    FriendRewardGuide::ShowView(wall);
    frame();
    ASSERT_NE(FriendRewardGuide::Instance(), nullptr);
    EXPECT_EQ(FriendRewardGuide::Instance()->friendRebateEntrance.get(), wall);
}

TEST_F(FriendRewardGuideTest, AHiddenIconGetsNoGuideAndOneThatHidesEndsItUnfollowed) {
    mall->SetActive(false);
    FriendRewardGuide::ShowView(mall);
    EXPECT_EQ(FriendRewardGuide::Instance(), nullptr);

    FriendRewardGuide::ShowView(wall);
    frame();
    ASSERT_NE(FriendRewardGuide::Instance(), nullptr);
    wall->SetActive(false);
    // Two frames give the guide time to notice the hidden icon and its removal time to complete.
    frame();
    frame();
    EXPECT_EQ(FriendRewardGuide::Instance(), nullptr);
    // Hiding is not following: the key stays 0, so the guide may be shown again later.
    EXPECT_EQ(keyOf(wall), 0);
    EXPECT_FALSE(lifted(wall));
}

TEST_F(FriendRewardGuideTest, ClosingOrMovingTheGuideGivesTheIconItsOwnTapBack) {
    FriendRewardGuide::ShowView(mall);
    frame();
    FriendRewardGuide* guide = FriendRewardGuide::Instance();
    ASSERT_NE(guide, nullptr);

    // A second icon while the guide is up: the guide moves over, the first icon is lowered.
    FriendRewardGuide::ShowView(wall);
    // Lowering takes effect within the ShowView call; no frame has passed since.
    EXPECT_FALSE(lifted(mall));
    EXPECT_TRUE(lifted(wall));
    press(mall);
    // The guide is still up, now on the other icon, and the mall's key is 0, which is why the
    // record reads as waiting.
    EXPECT_EQ(taps, std::vector<std::string>{"mall, guide waiting"});
    EXPECT_EQ(keyOf(mall), 0) << "a lowered icon no longer follows the guide";
    // The same object moved across; it was not closed and created again.
    ASSERT_EQ(FriendRewardGuide::Instance(), guide);

    // While the lock is set CloseView has no effect, and the request is not remembered: a second
    // call is needed after unlocking.
    guide->isLockView = true;
    guide->CloseView();
    frame();
    EXPECT_EQ(FriendRewardGuide::Instance(), guide) << "a locked guide stays";
    guide->isLockView = false;
    guide->CloseView();
    frame();
    EXPECT_EQ(FriendRewardGuide::Instance(), nullptr);
    EXPECT_FALSE(lifted(wall));
    EXPECT_EQ(keyOf(wall), 0);
    // The fixture adds its recording listener to the mall only, so a count of 1 here means the
    // guide's listener is gone and the icon's own remains.
    EXPECT_EQ(wall->GetComponent<engine::ugui::Button>()->onClick.GetListenerCount(), 1)
        << "the icon's own OpenView is back";
}

}  // namespace
}  // namespace rewardtest
