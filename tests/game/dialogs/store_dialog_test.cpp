// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/gui/controls.h"
#include "engine/gui/glist.h"
#include "framework/node/utils.h"
#include "game/dialogs/booster_fixture.h"
#include "game/dialogs/reward_dialog.h"
#include "game/dialogs/store_dialog.h"

namespace dialogstest {
namespace {

namespace gui = engine::gui;
using catmerge::StoreDialog;

// Checks the cat store's rows and what a purchase does to coins, seats, prices and toasts. The
// usual order is to make the board, place the cats, stop production, set the balance and then open
// the store. Buying taps a row's button without running a frame, so results can be read before
// time passes. When just the add slot is left, the purchase goes through the reward dialog, and
// the cat is paid for and placed once that dialog grants the seat.
class StoreDialogTest : public BoosterTest {
protected:
    StoreDialog* openStore() {
        catmerge::GNode::openDialog<StoreDialog>({}, false, false, "default");
        step(0.5);
        return find<StoreDialog>();
    }

    // Levels count from 1 and list children from 0, so level 3 is child 2.
    gui::GComponent* row(StoreDialog* dlg, int level) {
        gui::GList* list = dlg->v_store_list.get();
        gui::GObject* obj = list ? list->getChildAt(level - 1) : nullptr;
        return obj ? obj->as<gui::GComponent>() : nullptr;
    }
    gui::GButton* buyButton(StoreDialog* dlg, int level) {
        gui::GComponent* r = row(dlg, level);
        return r && r->getChild("n7") ? r->getChild("n7")->as<gui::GButton>() : nullptr;
    }
    void buy(StoreDialog* dlg, int level) {
        gui::GButton* b = buyButton(dlg, level);
        ASSERT_NE(b, nullptr);
        // The tap is delivered at once; no frame runs, so a new cat has not produced yet.
        stage->tapObject(b);
    }
    // No cat produces during the test, so that the balance moves by purchases only.
    void freezeProduction() {
        // Reaches the seats that exist at the time of the call, so it belongs after the board has
        // been filled.
        for (catmerge::Seat* s : board->AllSeats()) s->DataRef().remainCD = 1e6f;
    }
    // The store can only be moved by an amount, so the difference is added. From 250 coins a
    // target of 1000 adds 750, and a lower target adds a negative amount.
    void setCoins(std::int64_t value) { catmerge::DataPresenter_ConbineCat::AddCatCoin(store(), value - coins()); }

    // Depends on the store's present price, so a call after a purchase gives the raised one.
    std::string price(int level) { return catmerge::Utils::FormatCatCoin(store().GetCatPrice(level)); }

    // Every seat but the add slot holds a cat.
    void fillBoard(int best) {
        for (catmerge::Seat* s : board->AllSeats()) {
            // The add slot does not carry kEmpty and is passed over here, as are seats that
            // already hold a cat.
            if (s->Data().catId != catmerge::SeatData::kEmpty) continue;
            auto d = s->Data();
            // The seat with id 0 gets the best level, which decides the rows that can be bought;
            // the other empty seats get level 1.
            d.catId = d.id == 0 ? best : 1;
            s->SetData(d);
        }
        freezeProduction();
    }
};

TEST_F(StoreDialogTest, RowsFollowTheBestCatOnTheBoard) {
    struct Case {
        int highest;
        int level;
        const char* state;
    };
    // With a best cat of 5, rows 1 to 5 can be bought, 6 and 7 are grey and 8 onwards are hidden.
    // With no cat, rows 1 and 2 are grey and row 3 is hidden, so grey reaches two levels past the
    // best.
    const Case cases[] = {{5, 1, "buyable"}, {5, 5, "buyable"}, {5, 6, "grey"}, {5, 7, "grey"},  {5, 8, "hidden"},
                          {5, 35, "hidden"}, {0, 1, "grey"},    {0, 2, "grey"}, {0, 3, "hidden"}};
    makeBoard();
    // No case has a best level of -1, so the first case opens the store.
    int shownFor = -1;
    StoreDialog* dlg = nullptr;
    for (const Case& c : cases) {
        // Neighbouring cases with the same best level share one open store. When the level
        // changes, the old store is closed and the board altered before a new one opens.
        if (shownFor != c.highest) {
            if (dlg) dlg->closeDialog();
            step(0.1);
            placeCats({{0, c.highest}});
            dlg = openStore();
            ASSERT_NE(dlg, nullptr);
            step(0.05);  // the figures take their colour a moment later
            shownFor = c.highest;
        }
        SCOPED_TRACE("best " + std::to_string(c.highest) + ", row " + std::to_string(c.level));
        gui::GComponent* r = row(dlg, c.level);
        ASSERT_NE(r, nullptr);
        const std::string state = c.state;
        EXPECT_EQ(r->getChild("n5")->text(), "LV " + std::to_string(c.level));
        EXPECT_EQ(r->getChild("n3")->text(), state == "hidden" ? "????" : "cat" + std::to_string(c.level));
        EXPECT_EQ(buyButton(dlg, c.level)->title(), state == "hidden" ? "????" : price(c.level));
        EXPECT_EQ(buyButton(dlg, c.level)->enabled(), state == "buyable");
        EXPECT_EQ(r->getChild("catIcon")->enabled(), state != "hidden");
        auto* figure = r->getChildByPath("catIcon.n1")->as<gui::GLoader>();
        // Just the red channel is compared: 1 for the plain figure, 0.6 for a darkened one and 0
        // for a black silhouette.
        const float shade = state == "buyable" ? 1.0f : state == "grey" ? 0.6f : 0.0f;
        EXPECT_FLOAT_EQ(figure->color().r, shade);
    }
}

TEST_F(StoreDialogTest, BuyingWithAnEmptySeatPlacesTheCatAndRaisesThePriceAtOnce) {
    makeBoard();
    placeCats({{0, 5}});
    freezeProduction();
    setCoins(1000);
    StoreDialog* dlg = openStore();
    ASSERT_NE(dlg, nullptr);
    buy(dlg, 3);
    // 1000 less the price of 300. The price then rises to 366, which is 300 times 1.22.
    EXPECT_EQ(coins(), 700);
    EXPECT_EQ(board->seatAt(1)->Data().catId, 3) << "the first empty seat";
    EXPECT_EQ(store().GetCatPrice(3), 366);
    EXPECT_EQ(buyButton(dlg, 3)->title(), "366") << "the row shows the new price";
    EXPECT_EQ(toasts(), (std::vector<std::string>{"New kitty unlocked!"}));
}

TEST_F(StoreDialogTest, TooFewCoinsOnlyTellsThePlayer) {
    makeBoard();
    placeCats({{0, 5}});
    freezeProduction();
    // One coin short of the price of 300, the closest balance that must be refused.
    setCoins(299);
    StoreDialog* dlg = openStore();
    ASSERT_NE(dlg, nullptr);
    buy(dlg, 3);
    EXPECT_EQ(coins(), 299);
    EXPECT_EQ(board->seatAt(1)->Data().catId, 0);
    EXPECT_EQ(store().GetCatPrice(3), 300);
    EXPECT_EQ(toasts(), (std::vector<std::string>{"Not enough coins"}));
}

TEST_F(StoreDialogTest, WithOnlyTheAddSlotFreeTheBuyWaitsForTheExtraSeat) {
    // The board is full apart from the add slot, so a purchase can succeed here just by way of an
    // extra seat.
    makeBoard();
    fillBoard(5);
    setCoins(1000);
    const int seats = board->cellCount();
    StoreDialog* dlg = openStore();
    ASSERT_NE(dlg, nullptr);

    buy(dlg, 2);
    step(0.5);
    catmerge::RewardDialog* offer = find<catmerge::RewardDialog>();
    ASSERT_NE(offer, nullptr) << "the extra-seat offer opens at once";
    EXPECT_EQ(offer->m_reward_item.rewardType, catmerge::RewardType::TYPE_UNLOCK_PLACE);
    tap(offer, "noThanks");
    step(0.1);
    // Also shows that no coins are held back while the offer is open, since the full 1000 are
    // there after it closes.
    EXPECT_EQ(coins(), 1000) << "declining buys nothing";
    EXPECT_EQ(board->cellCount(), seats);

    buy(dlg, 2);
    step(0.5);
    offer = find<catmerge::RewardDialog>();
    ASSERT_NE(offer, nullptr);
    // Tapped directly, because the tap helper may run a frame. The seat, the payment of 200 and
    // the new price of 244 must all be in place as soon as the click returns.
    stage->tapObject(child(offer, "confirm"));  // the first extra seat is free
    EXPECT_EQ(board->cellCount(), seats + 1);
    EXPECT_EQ(coins(), 800);
    EXPECT_EQ(store().GetCatPrice(2), 244);
    // The board was filled with levels 5 and 1, so a level 2 cat can only come from this purchase.
    // A count of 2 would mean the declined attempt had been carried out as well.
    int levelTwos = 0;
    for (catmerge::Seat* s : board->AllSeats()) levelTwos += s->Data().catId == 2;
    EXPECT_EQ(levelTwos, 1) << "the cat sits on the new seat";
    EXPECT_EQ(buyButton(dlg, 2)->title(), "244");
    const auto shown = toasts();
    // Searches the list and does not compare all of it, so other messages shown during the
    // purchase do not matter.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Bought successfully"), shown.end());
}

TEST_F(StoreDialogTest, ACompletelyFullBoardSaysNoSeat) {
    // The seats are added to the store before the board is made, so that the board is built at its
    // full size and has no add slot left.
    for (int i = catmerge::DataPresenter_ConbineCat::kMinSeats; i < catmerge::DataPresenter_ConbineCat::kMaxSeats; ++i)
        catmerge::DataPresenter_ConbineCat::AddSeat(store());
    makeBoard();
    ASSERT_EQ(board->cellCount(), 16);
    for (catmerge::Seat* s : board->AllSeats()) {
        auto d = s->Data();
        d.catId = d.id == 0 ? 5 : 1;
        s->SetData(d);
    }
    freezeProduction();
    setCoins(1000);
    StoreDialog* dlg = openStore();
    ASSERT_NE(dlg, nullptr);
    buy(dlg, 1);
    EXPECT_EQ(coins(), 1000);
    // With no seat left to unlock, the extra-seat offer must not appear, and the toast is the
    // whole answer.
    EXPECT_EQ(find<catmerge::RewardDialog>(), nullptr);
    EXPECT_EQ(toasts(), (std::vector<std::string>{"No free seat"}));
}

}  // namespace
}  // namespace dialogstest
