// SPDX-License-Identifier: MIT
#include <string>

#include "board_fixture.h"
#include "engine/gui/loader.h"
#include "engine/gui/stage.h"
#include "framework/node/event_type.h"
#include "framework/node/utils.h"
#include "game/board/coin_shower.h"
#include "game/board/params.h"

namespace boardtest {
namespace {

using catmerge::DataPresenter_ConbineCat;
using catmerge::DragonBoneExtent;
using catmerge::EventType;

// Checks what the player sees of the coins: the income rate, the balance, the buy button with its
// price, and the cats drawn on the seats. The texts follow events, so tests change the store or
// board, or push an event as this helper does with its "true" or "false" text, and read the label
// without running a frame. Skins are checked through the slots of the loaded skeletons, whose
// display names carry the cat's level.
void setDouble(bool on) {
    catmerge::CommonParam1 p;
    p.val = on ? "true" : "false";
    catmerge::GNode::pushEv(EventType::EV_BATTLE_EXEC_DOUBLE_REWARD, p);
}

TEST_F(BoardTest, RateFollowsBoardChangesAndDoubleCoins) {
    buildRoot();
    makeBoard();
    auto* shower = board->GetCoinShower();
    ASSERT_NE(shower, nullptr);
    EXPECT_EQ(shower->mGainPerSecTxt->text(), "0/s");

    // Levels 4 + 5 + 1 produce 10 per tick: 3 per second. Placing pushes no
    // board change, so the shown rate waits for the next one.
    placeCats({{0, 4}, {1, 5}, {2, 1}});
    EXPECT_EQ(shower->mGainPerSecTxt->text(), "0/s");
    // Entering the game announces the board, which makes the shower read the seats placed above.
    board->EnterGame();
    EXPECT_EQ(shower->mGainPerSecTxt->text(), "3/s");
    setDouble(true);
    EXPECT_EQ(shower->mGainPerSecTxt->text(), "6/s");
    setDouble(false);
    EXPECT_EQ(shower->mGainPerSecTxt->text(), "3/s");

    // A bin drop recomputes at once.
    const auto bin = board->binRect();
    // Removes the level 5 cat, leaving 4 + 1 = 5 per tick, or 1 whole coin per second.
    drop(1, engine::Vec3(bin.x + bin.w / 2, bin.y + bin.h / 2, 0));
    EXPECT_EQ(shower->mGainPerSecTxt->text(), "1/s");
}

TEST_F(BoardTest, BalanceTextFollowsEveryChange) {
    buildRoot();
    makeBoard();
    auto* shower = board->GetCoinShower();
    DataPresenter_ConbineCat::AddCatCoin(store(), 1234);
    EXPECT_EQ(shower->mCoinTxt->text(), catmerge::Utils::FormatCatCoin(1234));
    // Takes the balance back to exactly 0, so the text must follow spending as well as income.
    DataPresenter_ConbineCat::AddCatCoin(store(), -1234);
    EXPECT_EQ(shower->mCoinTxt->text(), "0");
}

TEST_F(BoardTest, BuyButtonPressBuysAndOffersAtTheNewPrice) {
    buildRoot();
    makeBoard();
    auto* button = board->complex();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->offeredLevel(), 1);
    EXPECT_EQ(button->mPrize->text(), "100");
    // Exactly the first price, so the purchase must succeed with nothing left over.
    DataPresenter_ConbineCat::AddCatCoin(store(), 100);

    stage->tapObject(board->GetBuyBtnObj());
    EXPECT_EQ(board->seatAt(0)->Data().catId, 1);
    EXPECT_EQ(coins(), 0);
    // The next price for level 1 is 100 x 1.22 = 122, and the board's own offer must agree with
    // the label.
    EXPECT_EQ(button->mPrize->text(), "122");
    EXPECT_EQ(board->offeredPrice(), 122);

    // The button dresses its cat in the offered level's skin.
    auto* sk = button->mDisplayer->skeleton();
    ASSERT_NE(sk, nullptr);
    EXPECT_EQ(sk->slot("head_1")->display, "head_1_0001");

    // While a cat is dragged the button is the bin.
    ASSERT_TRUE(board->seatAt(0)->touchBegin());
    EXPECT_TRUE(button->isTrash());
    // The release point is on neither a seat nor the bin, so the cat returns to its seat and the
    // button stops being the bin.
    board->seatAt(0)->touchEnd(engine::Vec3(-100, -100, 0));
    EXPECT_FALSE(button->isTrash());
    EXPECT_EQ(board->seatAt(0)->Data().catId, 1);
}

TEST_F(BoardTest, ShownPriceFollowsAPurchaseElsewhere) {
    buildRoot();
    makeBoard();
    DataPresenter_ConbineCat::AddCatCoin(store(), 1000);
    // A purchase of the offered level outside the button (the store).
    store().UpdateCatPrice(1);
    // The payment sends the balance change on which the button reads its price again.
    DataPresenter_ConbineCat::AddCatCoin(store(), -100);
    EXPECT_EQ(board->complex()->mPrize->text(), "122");
    board->complex()->BuyCat();
    // The button must charge the raised price: 1000 - 100 - 122 = 778, not 800.
    EXPECT_EQ(coins(), 900 - 122);
}

TEST(DragonBoneExtent, DisplayNamesArePaddedToFourDigits) {
    // Four digits is a minimum width: 7 gains three zeros, 35 gains two, and 12345 is kept whole.
    const std::pair<std::pair<const char*, int>, const char*> cases[] = {
        {{"head_1", 7}, "head_1_0007"},
        {{"hat_1", 35}, "hat_1_0035"},
        {{"pants_1", 12345}, "pants_1_12345"},
    };
    for (auto& [in, out] : cases) EXPECT_EQ(DragonBoneExtent::DisplayName(in.first, in.second), out);
}

TEST_F(BoardTest, SeatsDressTheirCatsAndHideSlotsWithoutADisplay) {
    buildRoot();
    makeBoard();
    placeCats({{0, 35}});
    auto* seat = board->seatAt(0);
    EXPECT_EQ(seat->statePage(), "cat");
    EXPECT_EQ(seat->mLevelTxt->text(), "35");
    // A seat draws its cat twice, as the cat itself and as its shadow, and both must wear the same
    // skin.
    for (auto* loader : {seat->mCatDisplayer.get(), seat->mShadowCatDisplayer.get()}) {
        ASSERT_NE(loader, nullptr);
        for (auto slot : DragonBoneExtent::kSlots) {
            const auto* s = loader->skeleton()->slot(slot);
            ASSERT_NE(s, nullptr) << slot;
            EXPECT_EQ(s->display, std::string(slot) + "_0035");
            // Index 0 shows the slot's display and -1 hides the slot, as the check for skin 36
            // below relies on.
            EXPECT_EQ(s->displayIndex, 0);
        }
    }
    // No display numbered 36: every slot is hidden.
    DragonBoneExtent::ChangeSkin(seat->mCatDisplayer.get(), 36);
    for (auto slot : DragonBoneExtent::kSlots)
        EXPECT_EQ(seat->mCatDisplayer->skeleton()->slot(slot)->displayIndex, -1) << slot;

    placeCats({{0, 0}});
    EXPECT_EQ(seat->statePage(), "empty");
    // An empty seat must not start a drag, so its drag handle takes no touches.
    EXPECT_FALSE(seat->mDrager->touchable());
    // With the default seat count the ninth seat is the one offered for adding, not an empty one.
    EXPECT_EQ(board->seatAt(8)->statePage(), "add");
}

}  // namespace
}  // namespace boardtest
