// SPDX-License-Identifier: MIT
#include "reward/core/ad_model.h"

#include <gtest/gtest.h>

#include "reward/core/player_info.h"
#include "reward/view/view_fixture.h"

namespace rewardtest {
namespace {

using catmerge::adCallbackType;
using catmerge::AdModel;
using catmerge::AdType;
using catmerge::BannerType;

// Checks how an ad request reaches the bridge and what its events set off: the caller's actions,
// the loading overlay and the count of watched ads. play() registers one action per event and
// event() answers the latest request by name, so `fired` holds the actions in the order they ran.
// The last tests cover the banner calls, which keep a shared count and depend on the login's daily
// task switch.
class AdModelTest : public RewardViewTest {
protected:
    AdModelTest() {
        // The newcomer campaign runs, so watched ads are counted.
        prefs->SetInt(catmerge::PlayerInfo::kNewcomerWelfareGuideKey, 1);
    }

    // Plays with an action per event that records the event's name.
    std::shared_ptr<catmerge::AdCallbacks> play(bool sdkInvoke, AdType type = AdType::reward) {
        auto callbacks = std::make_shared<catmerge::AdCallbacks>();
        // The cast relies on the event values running from 0 to 7; a new event needs a higher
        // bound here.
        for (int i = 0; i < 8; ++i) {
            auto event = static_cast<adCallbackType>(i);
            (*callbacks)[event] = [this, event] { fired.push_back(std::string(toString(event))); };
        }
        AdModel::Play("DailyBonus", type, BannerType::size_smart, callbacks, sdkInvoke);
        // The map is returned so that a test can see which actions are still waiting.
        return callbacks;
    }
    // Fails the test when no ad was requested, so a missing PlayAd call is not mistaken for an
    // ignored event.
    void event(const std::string& name) { ASSERT_TRUE(bridge->answer("PlayAd", name)); }
    int adsCounted() { return catmerge::PlayerInfo::GetNewcomerWelfareData(catmerge::NewcomerWelfareTaskType::ad_num); }

    std::vector<std::string> fired;
};

TEST_F(AdModelTest, PlayHandsPlacementKindAndBannerToTheBridge) {
    play(false, AdType::Interstitial);
    auto calls = bridge->callsOf("PlayAd");
    ASSERT_EQ(calls.size(), 1u);
    // The ad type travels as its number in text form, the banner type as its name.
    EXPECT_EQ(calls[0]->args, (std::vector<std::string>{"DailyBonus", "1", "size_smart"}));
    EXPECT_TRUE(logged("广告播放调用-> adPlacement = DailyBonus, adType = Interstitial"));
}

TEST_F(AdModelTest, EachEventRunsItsActionOnceAndTheFirstFinishCountsOneAd) {
    auto callbacks = play(false);
    // An action is removed once it has run, so the repeated "close" and "rewardFinish" find
    // nothing: eight actions less the four that ran leave four.
    for (const char* name : {"loadShow", "rewardFinish", "playFinish", "close", "close", "rewardFinish"}) event(name);
    EXPECT_EQ(fired, (std::vector<std::string>{"loadShow", "rewardFinish", "playFinish", "close"}));
    // Both playFinish and rewardFinish can count an ad. They belong to one play here, so the total
    // is 1 and not 2.
    EXPECT_EQ(adsCounted(), 1);
    EXPECT_EQ(callbacks->size(), 4u);  // the four events that never came are still waiting
}

TEST_F(AdModelTest, AnUnknownEventIsIgnoredAfterTheOverlayIsHidden) {
    play(true);
    EXPECT_TRUE(views().IsShow(catmerge::SceneType::AdLoad));
    event("rewardGranted");
    EXPECT_FALSE(views().IsShow(catmerge::SceneType::AdLoad));
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(adsCounted(), 0);
}

TEST_F(AdModelTest, WithoutSdkInvokeNoOverlayIsTouched) {
    play(false);
    event("loadShow");
    // The overlay was never created, which is more than being hidden.
    EXPECT_EQ(views().GetView(catmerge::SceneType::AdLoad), nullptr);
}

TEST_F(AdModelTest, ASecondPlayBeforeTheFirstFinishesCountsOnceForBoth) {
    play(false);
    play(false);
    // The two requests are answered through their own callbacks, because event() would reach only
    // the latest.
    bridge->callsOf("PlayAd")[0]->callback("playFinish");
    bridge->callsOf("PlayAd")[1]->callback("playFinish");
    EXPECT_EQ(adsCounted(), 1);
}

TEST_F(AdModelTest, PlayWithoutActionsStillCounts) {
    // Counting belongs to the model and not to the caller's actions, so it must work with no
    // action map at all.
    AdModel::Play("NewLuckyWheel", AdType::reward, BannerType::size_smart, nullptr, false);
    event("rewardFinish");
    EXPECT_EQ(adsCounted(), 1);
}

TEST_F(AdModelTest, BannerCountAndCalls) {
    struct Step {
        bool show;
        const char* entrance;
        int count;
        int shows;
        int hides;
    };
    // A show raises the count to at most 1 and calls the bridge if the result is above 0; a hide
    // lowers it without a floor and calls the bridge. After two hides the count is -1, so the next
    // show only reaches 0 and shows nothing, and the one after reaches 1 and shows. The entrances
    // Loading, AdLoad and Log leave everything unchanged.
    const std::vector<Step> steps = {
        {true, "Withdraw", 1, 1, 0},   {true, "Withdraw", 1, 2, 0}, {false, "Withdraw", 0, 2, 1},
        {false, "Withdraw", -1, 2, 2}, {true, "Withdraw", 0, 2, 2}, {true, "Withdraw", 1, 3, 2},
        {true, "Loading", 1, 3, 2},    {false, "AdLoad", 1, 3, 2},  {false, "Log", 1, 3, 2},
    };
    // The banner calls need the daily task switch at 1; without this login each step would do
    // nothing.
    login(1);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        if (s.show)
            AdModel::ShowBanner(s.entrance);
        else
            AdModel::HideBanner(s.entrance);
        EXPECT_EQ(AdModel::showBannerCount, s.count) << "step " << i;
        EXPECT_EQ(static_cast<int>(bridge->callsOf("ShowBanner").size()), s.shows) << "step " << i;
        EXPECT_EQ(static_cast<int>(bridge->callsOf("HideBanner").size()), s.hides) << "step " << i;
    }
}

TEST_F(AdModelTest, BannerCallsDoNothingWithoutTheDailyTaskSwitch) {
    // Both 0 and 2 count as off.
    for (int dailyTask : {0, 2}) {
        login(dailyTask);
        AdModel::ShowBanner("Withdraw");
        AdModel::HideBanner("Withdraw");
    }
    // Without any login data the call must return early too, and not read the switch through a
    // null pointer.
    catmerge::FrameConst::loginInfo.reset();
    AdModel::ShowBanner("Withdraw");
    EXPECT_EQ(AdModel::showBannerCount, 0);
    EXPECT_TRUE(bridge->callsOf("ShowBanner").empty());
    EXPECT_TRUE(bridge->callsOf("HideBanner").empty());
}

}  // namespace
}  // namespace rewardtest
