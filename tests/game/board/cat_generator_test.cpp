// SPDX-License-Identifier: MIT
#include <string>

#include "board_fixture.h"
#include "engine/gui/stage.h"
#include "game/board/cat_generator.h"

namespace boardtest {
namespace {

using catmerge::CatGenerator;
using catmerge::CatGeneratorData;
using catmerge::SeatData;

// Checks the generator that counts down and puts a cat or gift box on a free seat, or waits as
// full when there is none. The board tests move time with engine frames, tap the refresh button
// through the stage and free seats by dropping cats on the bin, then read the seats and the bar.
// The constructor's tables replace the base fixture's before the root is built, so the refresh
// roll gives a cat and not the fallback box. The last two tests check the stored record and the
// full state without a board.
class GeneratorTest : public BoardTest {
protected:
    // The refresh roll gives a level-1 cat (weight 1, a non-box type).
    GeneratorTest() { writeTables(0, "3", 1, 0, "1.5"); }

    CatGenerator& gen() { return *board->generator(); }
    // Counts positive levels only, so empty seats, which hold 0, are left out.
    int cats() {
        int n = 0;
        for (auto* s : board->AllSeats()) n += s->Data().catId > 0 ? 1 : 0;
        return n;
    }
    void tap() { stage->fireClick(board->GetRefreshBtnObj()); }
};

TEST_F(GeneratorTest, FreshInstallPlacesAfterThreeSecondsThenEveryTen) {
    buildRoot();
    makeBoard();
    ASSERT_NE(board->generator(), nullptr);
    run(2.85f);
    EXPECT_EQ(cats(), 0);
    // The text shows whole seconds rounded down: about 0.15 s left reads 0, and just after the
    // restart at 10 s it reads 9.
    EXPECT_EQ(gen().cdText(), "0");
    run(0.2f);
    EXPECT_EQ(cats(), 1);
    EXPECT_EQ(board->seatAt(0)->Data().catId, 1);
    EXPECT_EQ(board->seatAt(0)->Data().from, 0);
    EXPECT_FALSE(gen().isFull());
    EXPECT_EQ(gen().cdText(), "9");
    run(9.7f);
    EXPECT_EQ(cats(), 1);
    run(0.4f);
    EXPECT_EQ(cats(), 2);
}

TEST_F(GeneratorTest, TenTapsMakeTheNextItemReadyOnTheFollowingFrame) {
    buildRoot();
    makeBoard();
    run(3.1f);
    ASSERT_EQ(cats(), 1);
    // Taps only shorten the countdown; placing happens in the frame update, so the count is still
    // 1 until the next tick.
    for (int i = 0; i < 10; ++i) tap();
    EXPECT_EQ(cats(), 1);
    eng->tick(1.0f / 60);
    EXPECT_EQ(cats(), 2);
    // The new countdown starts at its full length, with no excess from the taps or the frame taken
    // off.
    EXPECT_EQ(gen().Data.RemainedCd, CatGenerator::kCd);
}

TEST_F(GeneratorTest, FullBoardWaitsUntilABinDropFreesASeat) {
    buildRoot();
    makeBoard();
    // Eight cats fill the board, because the ninth seat is still the one offered for adding and
    // takes no cat.
    placeCats({{0, 3}, {1, 4}, {2, 5}, {3, 6}, {4, 7}, {5, 8}, {6, 9}, {7, 10}});
    run(3.1f);
    EXPECT_TRUE(gen().isFull());
    EXPECT_EQ(gen().UIObj->getController("isFull")->selectedPage(), "yes");
    run(20.0f);
    EXPECT_EQ(board->seatAt(0)->Data().catId, 3);

    // A swap frees nothing; the bin does, and the waiting cat lands at once.
    drop(0, board->cellCentre(1));
    EXPECT_TRUE(gen().isFull());
    const auto bin = board->binRect();
    // After the swap seat 0 holds the level 4 cat, which goes into the bin. No frame runs before
    // the checks, so the waiting level 1 cat must land within the drop itself.
    drop(0, engine::Vec3(bin.x + 1, bin.y + 1, 0));
    EXPECT_EQ(board->seatAt(0)->Data().catId, 1);
    EXPECT_FALSE(gen().isFull());
    EXPECT_EQ(gen().UIObj->getController("isFull")->selectedPage(), "no");
}

TEST_F(GeneratorTest, GiftBoxShowsTheBoxPageUntilACatIsNext) {
    buildRoot();
    makeBoard();
    // Sets a box with 0.05 s left, so the 0.1 s run below places it and rolls the next item, a cat
    // under these tables.
    gen().SetData(CatGeneratorData{SeatData::kBox, 0.05});
    EXPECT_EQ(gen().barPage(), "box");
    run(0.1f);
    EXPECT_EQ(board->seatAt(0)->Data().catId, SeatData::kBox);
    EXPECT_EQ(board->seatAt(0)->Data().from, 1);
    EXPECT_EQ(gen().barPage(), "cat");
}

TEST_F(GeneratorTest, RecordSurvivesARestartAndAFullRecordPlacesAtStart) {
    buildRoot();
    makeBoard();
    run(1.0f);
    board->SaveAll();
    CatGeneratorData saved;
    ASSERT_TRUE(CatGeneratorData::fromJson(prefs->GetString("GeneratorData"), saved));
    EXPECT_EQ(saved.catId, 1);
    // One of the first 3 seconds has passed, and the tolerance allows for the frames run while the
    // board was built.
    EXPECT_NEAR(saved.RemainedCd, 2.0, 0.1);

    // Saved full: the board's start-up change event places it.
    prefs->SetString("GeneratorData", R"({"catId":1,"RemainedCd":0})");
    restart();
    makeBoard();
    // Far shorter than a countdown, so the cat can only come from the saved full record.
    run(0.1f);
    EXPECT_EQ(board->seatAt(0)->Data().catId, 1);
    EXPECT_FALSE(gen().isFull());
}

TEST(GeneratorRecord, BadStoredRecordsAreRefused) {
    struct Case {
        const char* text;
        bool ok;
        int catId;
        double cd;
    };
    // A record is refused when it is not valid JSON or its catId is not a number. A missing
    // RemainedCd reads as 0, an unsuitable catId becomes 0, and too long a countdown is cut to
    // kCd.
    const Case cases[] = {
        {"", false, 0, 0},
        {"{not json", false, 0, 0},
        {R"({"catId":"x"})", false, 0, 0},
        {R"({"catId":1,"RemainedCd":4.5})", true, 1, 4.5},
        {R"({"catId":-2})", true, -2, 0},
        {R"({"catId":17,"RemainedCd":2})", true, 0, 2},  // never a generator item: rolled afresh
        {R"({"catId":1,"RemainedCd":1e9})", true, 1, CatGenerator::kCd},
    };
    for (const auto& c : cases) {
        CatGeneratorData d;
        EXPECT_EQ(CatGeneratorData::fromJson(c.text, d), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(d.catId, c.catId) << c.text;
        EXPECT_EQ(d.RemainedCd, c.cd) << c.text;
    }
}

TEST(GeneratorState, FullReplenishRunsOnlyWhenFull) {
    CatGenerator::StateStruct st;
    int calls = 0;
    auto ok = [&] {
        ++calls;
        return true;
    };
    EXPECT_FALSE(st.ExecFullReplenshCat(ok));
    EXPECT_EQ(calls, 0);
    st.isFull = true;
    // A callback that reports failure leaves the state full, so the placing can be tried again.
    // The final count of 2 is this call and the successful one; the first was never made.
    EXPECT_FALSE(st.ExecFullReplenshCat([&] {
        ++calls;
        return false;
    }));
    EXPECT_TRUE(st.isFull);
    EXPECT_TRUE(st.ExecFullReplenshCat(ok));
    EXPECT_FALSE(st.isFull);
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace boardtest
