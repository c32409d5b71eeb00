// SPDX-License-Identifier: MIT
#include <cstdint>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "framework/node/event_type.h"
#include "framework/state/data_presenter.h"
#include "game/board/params.h"

namespace boardtest {
namespace {

using catmerge::DataPresenter_ConbineCat;
using catmerge::EventType;
using catmerge::GameModule;
using catmerge::SeatData;

// Lists the catId of each seat in the order AllSeats gives, so one comparison covers the whole
// board. In these lists 0 is an empty seat and -1 the add slot.
std::vector<int> levels(const GameModule& b) {
    std::vector<int> out;
    for (auto* s : b.AllSeats()) out.push_back(s->Data().catId);
    return out;
}

TEST_F(BoardTest, FreshBoardHasEightSeatsAndTheAddSlot) {
    buildRoot();
    makeBoard();
    // Nine cells make three columns: eight empty seats and the add slot at index 8, which has a
    // saved record of its own, like a seat.
    EXPECT_EQ(levels(*board), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, -1}));
    EXPECT_EQ(board->columns(), 3);
    EXPECT_EQ(prefs->GetString("Seat_8"), R"({"id":8,"catId":-1,"from":0,"remainCD":0.0})");

    // AddSeats turns the add slot at index 8 into an empty seat and puts a new add slot behind it
    // at index 9. SeatCount counts that slot too, so 10 stands for nine usable seats plus one
    // slot.
    board->AddSeats();
    EXPECT_EQ(levels(*board), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, -1}));
    EXPECT_EQ(board->columns(), 4);
    EXPECT_EQ(prefs->GetInt("SeatCount"), 10);
    // The board list shows the new cell in a fourth column.
    EXPECT_EQ(board->mShowBoard->numItems(), 10);
    EXPECT_EQ(board->mShowBoard->columnCount(), 4);
    EXPECT_EQ(board->seatAt(9)->statePage(), "add");
    EXPECT_EQ(board->seatAt(8)->statePage(), "empty");
}

TEST_F(BoardTest, DropResolution) {
    buildRoot();
    auto* heard = probe({EventType::EV_BATTLE_CAT_COMBINED, EventType::EV_BATTLE_BILLBOARD_CHANGE});
    makeBoard();
    // The probe is attached before the board is made, so whatever it heard during the setup is
    // dropped here. The count of two further down then belongs to the first drop alone.
    heard->heard.clear();
    // The pairs serve different drops: 1 and 1 merge, 34 and 34 merge into 35, and 35 and 35 do
    // not merge. Seat 6 holds a box, seat 7 stays empty and seat 8 is the add slot.
    placeCats({{0, 1}, {1, 1}, {2, 35}, {3, 35}, {4, 34}, {5, 34}, {6, SeatData::kBox}});
    // The target gets a countdown other than 3, so the 3.0 read after the merge shows a restart
    // and not a value left over.
    board->seatAt(1)->DataRef().remainCD = 1.5f;

    // 1 + 1 -> 2 on the target, which earns again in 3 s; the bonus of two level-1 cats is paid.
    drop(0, board->cellCentre(1));
    EXPECT_EQ(board->seatAt(1)->Data().catId, 2);
    EXPECT_EQ(board->seatAt(1)->Data().remainCD, 3.0f);
    EXPECT_EQ(board->seatAt(0)->Data().catId, 0);
    EXPECT_EQ(coins(), 10);
    ASSERT_EQ(heard->heard.size(), 2u);
    // The order matters here: the combined event is the second of the two events that the probe
    // hears for one merge.
    EXPECT_EQ(heard->heard[1].type, EventType::EV_BATTLE_CAT_COMBINED);

    // 34 + 34 -> 35; 35 on 35 swaps (nothing to see but the records stay put).
    drop(4, board->cellCentre(5));
    EXPECT_EQ(board->seatAt(5)->Data().catId, 35);
    drop(2, board->cellCentre(3));
    EXPECT_EQ(board->seatAt(2)->Data().catId, 35);
    EXPECT_EQ(board->seatAt(3)->Data().catId, 35);

    // A swap of different levels keeps each seat's countdown.
    board->seatAt(1)->DataRef().remainCD = 2.0f;
    board->seatAt(2)->DataRef().remainCD = 0.5f;
    // Seat 1 holds the 2 made above with 2.0 s left, and seat 2 a 35 with 0.5 s left. Only the
    // levels change places: seat 1 then has the 35 but still 2.0 s, so the countdown belongs to
    // the seat and not to the cat.
    drop(1, board->cellCentre(2));
    EXPECT_EQ(board->seatAt(1)->Data().catId, 35);
    EXPECT_EQ(board->seatAt(2)->Data().catId, 2);
    EXPECT_EQ(board->seatAt(1)->Data().remainCD, 2.0f);

    // Move onto an empty seat; a box, the add slot and the own cell change nothing.
    drop(2, board->cellCentre(0));
    EXPECT_EQ(board->seatAt(0)->Data().catId, 2);
    EXPECT_EQ(board->seatAt(2)->Data().catId, 0);
    // By now the merges have emptied seats 0 and 4, the move has filled seat 0 again and emptied
    // seat 2, and seats 1, 3 and 5 hold 35. The four drops that follow start from the 2 in seat 0
    // and must leave this list unchanged.
    const auto before = levels(*board);
    drop(0, board->cellCentre(6));
    drop(0, board->cellCentre(8));
    drop(0, board->cellCentre(0));
    drop(0, engine::Vec3(5000, 5000, 0));
    EXPECT_EQ(levels(*board), before);

    // The bin deletes without a refund.
    const auto coinsBefore = coins();
    auto bin = board->binRect();
    // One unit in from the corner of the rectangle is enough for the release to count as inside
    // the bin.
    drop(0, engine::Vec3(bin.x + 1, bin.y + 1, 0));
    EXPECT_EQ(board->seatAt(0)->Data().catId, 0);
    EXPECT_EQ(coins(), coinsBefore);
    // The stored record is emptied too, with its countdown at zero, so a restart would not bring
    // the deleted cat back.
    EXPECT_EQ(prefs->GetString("Seat_0"), R"({"id":0,"catId":0,"from":0,"remainCD":0.0})");
}

TEST_F(BoardTest, FingerDragsThroughTheCellsTouchArea) {
    buildRoot();
    makeBoard();
    // Seats 1 and 5 match the cat that will be dragged; the level 9 in seat 2 is the
    // counterexample that must stay unlit.
    placeCats({{0, 4}, {1, 4}, {2, 9}, {5, 4}});
    // cellCentre gives a Vec3 for drop, but the stage takes touches as Vec2, so z is left out.
    auto point = [&](engine::Vec3 p) { return engine::Vec2(p.x, p.y); };

    // While the finger holds seat 0's cat: it follows the finger, the list draws
    // it on top, the other level-4 cats light up and the buy button is the bin.
    stage->touchBegin(point(board->cellCentre(0)));
    EXPECT_TRUE(board->seatAt(0)->IsUserDrag());
    EXPECT_EQ(board->mShowBoard->apexIndex(), 0);
    EXPECT_EQ(board->seatAt(0)->UIObj->getController("isDraging")->selectedPage(), "drag");
    EXPECT_TRUE(board->seatAt(1)->lightPlaying());
    EXPECT_TRUE(board->seatAt(5)->lightPlaying());
    EXPECT_FALSE(board->seatAt(2)->lightPlaying());
    EXPECT_TRUE(board->complex()->isTrash());
    // Taken after the touch begins but before it moves, so it is the cat's resting position. The
    // check after the release uses it again: the cat object returns home although its seat is now
    // empty.
    const auto home = board->seatAt(0)->GetCat()->position();
    stage->touchMove(point(board->cellCentre(4)));
    EXPECT_NE(board->seatAt(0)->GetCat()->position(), home);
    stage->touchEnd(point(board->cellCentre(1)));
    EXPECT_EQ(board->seatAt(1)->Data().catId, 5);
    EXPECT_EQ(board->seatAt(0)->Data().catId, 0);
    EXPECT_EQ(board->seatAt(0)->GetCat()->position(), home);
    // At rest the apex index equals the cell count, one past the last index, so it names no cell.
    EXPECT_EQ(board->mShowBoard->apexIndex(), board->cellCount());
    EXPECT_FALSE(board->seatAt(5)->lightPlaying());
    EXPECT_FALSE(board->complex()->isTrash());

    // A drag onto the bin; an empty cell takes no touch at all.
    const auto bin = board->binRect();
    stage->drag(point(board->cellCentre(2)), engine::Vec2(bin.x + bin.w / 2, bin.y + bin.h / 2));
    EXPECT_EQ(board->seatAt(2)->Data().catId, 0);
    stage->touchBegin(point(board->cellCentre(0)));
    EXPECT_FALSE(board->seatAt(0)->IsUserDrag());
    stage->touchEnd(point(board->cellCentre(0)));
}

TEST_F(BoardTest, ProductionTicksEveryThreeSecondsAndDoubles) {
    buildRoot();
    makeBoard();
    // The cat lands in seat 0, the first free one. Its countdown starts at zero, so even a step of
    // 0 s pays its 5 coins and starts the next 3 s.
    ASSERT_TRUE(board->AddObjToSeat(5));  // placed cats earn at once
    board->seatAt(0)->produce(0.0f);
    EXPECT_EQ(coins(), 5);
    EXPECT_EQ(board->seatAt(0)->goldText(), "+5");
    EXPECT_EQ(board->seatAt(0)->mGoldTtx->text(), "+5");
    // 2.9 s is short of the 3 s interval, so the balance stays at 5. The 0.2 s added later brings
    // the total to 3.1 s and triggers one more payment.
    board->seatAt(0)->produce(2.9f);
    EXPECT_EQ(coins(), 5);
    catmerge::CommonParam1 on;
    // The switch travels as the text "true", not as a bool. With it on, the next payment is 2 x 5,
    // which takes the balance from 5 to 15.
    on.val = "true";
    catmerge::GNode::pushEv(EventType::EV_BATTLE_EXEC_DOUBLE_REWARD, on);
    board->seatAt(0)->produce(0.2f);
    EXPECT_EQ(coins(), 15);
}

TEST_F(BoardTest, BuyChargesThePriceShownAndRaisesItFirst) {
    buildRoot();
    makeBoard();
    DataPresenter_ConbineCat::AddCatCoin(store(), 100);
    std::vector<std::int64_t> shownAtOffer;
    auto* p = probe({});
    p->listen(EventType::EV_CLICK_MAIN_BUY);
    bool placedCallback = false;
    // The callback records the price of level 1 at the moment it runs. It sees 122 although the
    // purchase costs 100, so the price has already been raised by then, while the charge still
    // uses the old one.
    catmerge::ParamBuyCat buy{1, [&](const std::any&) {
                                  placedCallback = true;
                                  shownAtOffer.push_back(store().GetCatPrice(1));
                              }};

    EXPECT_EQ(board->offeredLevel(), 1);
    EXPECT_EQ(board->offeredPrice(), 100);
    EXPECT_EQ(board->BuyCat(buy), GameModule::BuyResult::Bought);  // balance exactly the price
    EXPECT_TRUE(placedCallback);
    EXPECT_EQ(coins(), 0);
    EXPECT_EQ(board->seatAt(0)->Data().catId, 1);
    EXPECT_EQ(shownAtOffer, std::vector<std::int64_t>{122});
    EXPECT_EQ(p->heard.size(), 1u);
    EXPECT_EQ(board->offeredPrice(), 122);

    // With no coins the purchase is refused without raising the price: exactly 122 more coins are
    // enough for the next one and leave 0 again. That second purchase moves the stored price on to
    // 148.
    EXPECT_EQ(board->BuyCat(buy), GameModule::BuyResult::NoCoins);
    DataPresenter_ConbineCat::AddCatCoin(store(), 122);
    EXPECT_EQ(board->BuyCat(buy), GameModule::BuyResult::Bought);
    EXPECT_EQ(coins(), 0);
    EXPECT_EQ(prefs->GetString("CatPrice1"), "148");
}

TEST_F(BoardTest, FullBoardAsksForASeatOrRefuses) {
    buildRoot();
    makeBoard();
    // Ample coins keep the price out of the result, so the answers below depend on the seats
    // alone.
    DataPresenter_ConbineCat::AddCatCoin(store(), 1'000'000);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(board->AddObjToSeat(2));
    // The eight cats fill seats 0 to 7 and the add slot does not count as free, so the ninth is
    // refused. That refusal also leaves the first-full flag set.
    EXPECT_FALSE(board->AddObjToSeat(2));
    EXPECT_TRUE(store().GetIsFirstPlaceFull());
    catmerge::ParamBuyCat buy{1, {}};
    EXPECT_EQ(board->BuyCat(buy), GameModule::BuyResult::NeedSeat);
    // The event must come before buyAfterSeatGranted: it turns the add slot at 8 into the empty
    // seat that the waiting purchase then fills, and the new add slot goes to 9.
    catmerge::GNode::pushEv(EventType::EV_BATTLE_EXEC_ADD_SEAT);
    board->buyAfterSeatGranted(buy);
    EXPECT_EQ(board->seatAt(8)->Data().catId, 1);
    EXPECT_EQ(board->seatAt(9)->Data().catId, SeatData::kAddSlot);

    // Grow to 16 cells and fill them: the last grant leaves no add slot.
    for (int i = 0; i < 6; ++i) board->AddSeats();
    ASSERT_EQ(board->cellCount(), 16);
    EXPECT_EQ(board->seatAt(15)->Data().catId, SeatData::kAddSlot);
    board->AddSeats();
    EXPECT_EQ(board->seatAt(15)->Data().catId, 0);
    EXPECT_EQ(prefs->GetInt("SeatCount"), 16);
    // Ends when AddObjToSeat returns false, which means that no empty seat is left. With no add
    // slot either, the purchase now answers NoSeat instead of NeedSeat.
    while (board->AddObjToSeat(3)) {}
    EXPECT_EQ(board->BuyCat(buy), GameModule::BuyResult::NoSeat);
}

TEST_F(BoardTest, GiftBoxOpensIntoABoxCat) {
    buildRoot();
    makeBoard();
    placeCats({{0, 10}});
    ASSERT_TRUE(board->AddObjToSeat(SeatData::kBox));
    // Seat 0 is taken, so the box goes to seat 1, and its record gets from = 1. Opening changes
    // the level but keeps that mark, which sets a box cat apart from a fresh seat's 0.
    EXPECT_EQ(board->seatAt(1)->Data().from, 1);
    EXPECT_EQ(board->seatAt(1)->statePage(), "box");
    // The cell's open-box button, pressed as a finger would.
    stage->tapObject(board->seatAt(1)->UIObj->getChild("n8"));
    EXPECT_EQ(board->seatAt(1)->Data().catId, 8);
    EXPECT_EQ(board->seatAt(1)->Data().from, 1);
    EXPECT_EQ(board->seatAt(1)->statePage(), "cat");
}

TEST_F(BoardTest, RestartRestoresBoardBalanceAndPrices) {
    buildRoot();
    makeBoard();
    // This odd balance lies above 2^53 (9'007'199'254'740'992), where a double can no longer hold
    // each integer. It survives the restart only if it is stored and read back without passing
    // through a floating-point value.
    DataPresenter_ConbineCat::AddCatCoin(store(), 12'345'678'901'234'567LL);
    board->AddSeats();
    placeCats({{0, 7}, {3, 35}});
    board->AddObjToSeat(SeatData::kBox);
    store().UpdateCatPrice(4);
    // 1.25 is exact in binary, so the value read back can be compared with EXPECT_EQ. SaveAll
    // comes after this direct write so that the restart finds it stored.
    board->seatAt(3)->DataRef().remainCD = 1.25f;
    board->SaveAll();
    const auto before = levels(*board);

    restart();
    makeBoard();
    EXPECT_EQ(levels(*board), before);
    EXPECT_EQ(board->cellCount(), 10);
    EXPECT_EQ(board->seatAt(3)->Data().remainCD, 1.25f);
    EXPECT_EQ(board->seatAt(1)->Data().from, 1);
    EXPECT_EQ(coins(), 12'345'678'901'234'567LL);
    EXPECT_EQ(store().GetCatPrice(4), 488);

    // A broken record becomes a new empty seat.
    prefs->SetString("Seat_0", "{not json");
    restart();
    makeBoard();
    EXPECT_EQ(board->seatAt(0)->Data().catId, 0);
}

TEST_F(BoardTest, LastSeenStampNeverGoesBack) {
    buildRoot();
    makeBoard();
    eng->wallClock().set(1'800'000'000.0);
    board->saveLevelDate();
    const auto stamp = store().GetLevelGameDate();
    EXPECT_GT(stamp, 0);
    eng->wallClock().set(1'700'000'000.0);  // the device clock set back
    board->saveLevelDate();
    EXPECT_EQ(store().GetLevelGameDate(), stamp);
    eng->wallClock().set(1'800'000'100.0);
    // No direct saveLevelDate call follows the last clock change: 510 fixed updates must be enough
    // for the board to save the later time by itself.
    for (int i = 0; i < 510; ++i) board->FixedUpdate();
    EXPECT_GT(store().GetLevelGameDate(), stamp);
}

}  // namespace
}  // namespace boardtest
