// SPDX-License-Identifier: MIT
#include "reward/games/slot.h"

#include <gtest/gtest.h>

#include "framework/ui/screen_fit.h"
#include "games_fixture.h"
#include "reward/boxes/qz_reward_view.h"

namespace rewardtest {
namespace {

using catmerge::QZRewardView;
using catmerge::QZSlotView;
using catmerge::SceneType;
using catmerge::ScrollMachine;
using catmerge::SlotModel;

// Spins the slot's reels by advancing the clock and checks how far they travel, which symbol rests
// in the centre and what the spin leads to. Opening needs no start reply, and a closed switch
// makes open return null. A full round runs from the ad through the three reels to one request on
// kSettle, after which the reward view is up and the slot is gone.
constexpr const char* kSettle = "/api/ad_rebate/finished";

class SlotTest : public GamesTest {
protected:
    QZSlotView* open() {
        SlotModel::Instance().Show(nullptr);
        frame();
        return view<QZSlotView>(SceneType::Slot);
    }
    // The symbol on the reel's centre line; empty when none rests there.
    static std::string centre(const ScrollMachine& reel) {
        // Positions are floats, hence the tolerance. A reel that is off its line by more yields an
        // empty string, which equals no symbol's id.
        for (const auto& cell : reel.machineItemList)
            if (std::fabs(cell->transform().localPosition().y) < 1e-3f) return cell->data.id;
        return {};
    }
};

TEST_F(SlotTest, AReelTravelsFourCyclesPlusTheWayToItsTarget) {
    QZSlotView* slot = open();
    ASSERT_NE(slot, nullptr);
    ScrollMachine& reel = *slot->match1;
    ASSERT_EQ(reel.machineItemList.size(), 9u);
    // Nine cells at a pitch of 109 make one cycle of 981.
    EXPECT_FLOAT_EQ(reel.frameDis, 981);
    EXPECT_EQ(centre(reel), "2");
    struct Case {
        int stopId;
        float travel;  // the target at Y 0, one pitch above, three below
    };
    // The cases share one reel, so each starts where the last one stopped. Four cycles are 4 * 981
    // = 3924. Symbol 2 is already centred and adds nothing; symbol 1 is one pitch away and adds
    // 109; going back to 2 takes the other eight pitches, 654 + 218 = 872.
    for (Case c : {Case{2, 3924}, Case{1, 3924 + 109}, Case{2, 3924 + (763 - 109) + 218}}) {
        SCOPED_TRACE(c.stopId);
        bool done = false;
        reel.StartScroll(c.stopId, [&done] { done = true; });
        EXPECT_FLOAT_EQ(reel.runDis, c.travel);
        advance(4.2);
        EXPECT_TRUE(done);
        EXPECT_EQ(centre(reel), std::to_string(c.stopId));
        // The cells keep their pitch: one cycle of 981 holds all nine.
        std::vector<float> ys;
        for (const auto& cell : reel.machineItemList) ys.push_back(cell->transform().localPosition().y);
        // Sorted first, because the cells' order in the list need not be their order on the reel.
        std::sort(ys.begin(), ys.end());
        for (std::size_t i = 1; i < ys.size(); ++i) EXPECT_NEAR(ys[i] - ys[i - 1], 109, 1e-2);
    }
}

TEST_F(SlotTest, TheBuiltInSlotLinesUpTheDrawnSymbolPaysOnceAndCloses) {
    QZSlotView* slot = open();
    ASSERT_NE(slot, nullptr);
    // The draw is not fixed by the test, so the expected symbol is read from the model before the
    // spin.
    const std::string drawn = SlotModel::Instance().commonData->award->id;
    EXPECT_EQ(SlotModel::Instance().config.awards.size(), 9u);
    EXPECT_EQ(slot->currentText->text(), "Free plays:0/1");
    EXPECT_TRUE(slot->videoObj->activeSelf());
    EXPECT_EQ(reported("page_show")[0].at("page_name"), "slot");

    // An ad that fails to load unlocks; a watched one starts the reels.
    slot->playBtn->Press();
    adEvents({"loadFail"});
    EXPECT_FALSE(slot->isLockView);
    answer(kSettle, R"({"code":0,"msg":"success","data":{"addCoin":1,"coin":1,"addBonus":0,"bonus":0}})");
    slot->playBtn->Press();
    adEvents({"loadShow", "rewardFinish", "close"});
    // The press whose ad failed to load asked for a placement too, hence two entries.
    EXPECT_EQ(adPlacements(), (std::vector<std::string>{"Slot", "Slot"}));
    // By now the reels rest on the drawn symbol, but the round is not settled: the view is still
    // locked and no request has gone out. Settling comes only in the wait below.
    advance(4.7);
    for (const auto* reel : {&slot->match1, &slot->match2, &slot->match3}) EXPECT_EQ(centre(**reel), drawn);
    EXPECT_TRUE(slot->isLockView);
    EXPECT_EQ(requests(kSettle), 0);
    ASSERT_TRUE(pumpUntil([&] { return requests(kSettle) == 1 && QZRewardView::Live() != nullptr; }));
    EXPECT_FALSE(shown(SceneType::Slot)) << "one spin ends the round";
    EXPECT_DOUBLE_EQ(QZRewardView::rewardCoins(), 1);
}

TEST_F(SlotTest, TheSlotSwitchGatesTheOpening) {
    switchGames(0);
    EXPECT_EQ(open(), nullptr);
    EXPECT_TRUE(reported("page_show").empty());
}

}  // namespace
}  // namespace rewardtest
