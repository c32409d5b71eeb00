// SPDX-License-Identifier: MIT
#include <array>
#include <optional>
#include <vector>

#include "board_fixture.h"
#include "framework/node/event_type.h"
#include "game/board/params.h"

namespace boardtest {
namespace {

using catmerge::EventType;
using catmerge::SeatData;

// Checks the two ways the board helps with merging: the skill that merges pairs by itself and the
// finger that points at a pair after a quiet time. Tests place levels straight on the seats,
// switch the skill or a dialog by event, then run engine frames and read the seats back. Both
// features are timed, so the run lengths are chosen to fall just before or after an expected
// change.
class AutoMergeTest : public BoardTest {
protected:
    void skill(bool on) {
        catmerge::CommonParam1 p;
        p.val = on ? "true" : "false";
        catmerge::GNode::pushEv(EventType::EV_BATTLE_EXEC_AUTO_COMBINE, p);
    }
    // Turns the two seat pointers into ids, so a test can compare the pair by value and tell "no
    // pair" apart as nullopt.
    std::optional<std::array<int, 2>> pair(bool exclude) {
        auto p = board->GetCanCombineTwoCat(exclude);
        if (!p) return std::nullopt;
        return std::array<int, 2>{(*p)[0]->Data().id, (*p)[1]->Data().id};
    }
    int level(int id) { return board->seatAt(id)->Data().catId; }
};

TEST_F(AutoMergeTest, PairSearchSkipsTopLevelAndHeldCats) {
    buildRoot();
    makeBoard();
    EXPECT_EQ(pair(false), std::nullopt);
    // Seats 0 and 2 match but hold the top level, 35. Of the three fives the search takes the
    // lowest seats first, 1 and 4.
    placeCats({{0, 35}, {1, 5}, {2, 35}, {3, SeatData::kBox}, {4, 5}, {5, 5}});
    EXPECT_EQ(pair(false), (std::array<int, 2>{1, 4}));
    ASSERT_TRUE(board->seatAt(1)->touchBegin());
    EXPECT_EQ(pair(false), (std::array<int, 2>{1, 4}));
    // Seat 1 is held, so with the exclusion on the search moves to the next fives, 4 and 5.
    EXPECT_EQ(pair(true), (std::array<int, 2>{4, 5}));
}

TEST_F(AutoMergeTest, SkillMergesPairsInTurnAndStopsWhenSwitchedOff) {
    buildRoot();
    makeBoard();
    placeCats({{0, 3}, {2, 3}, {4, 7}, {6, 7}});
    skill(true);
    EXPECT_TRUE(board->autoCombineMoving());
    EXPECT_FALSE(board->seatAt(0)->canDrag);
    EXPECT_FALSE(board->seatAt(2)->canDrag);
    // The move lasts between 0.55 s and 0.65 s: here both cats are still in place, 0.1 s later
    // seat 0 has level 4 and seat 2 is empty.
    run(0.55f);
    EXPECT_EQ(level(2), 3);
    run(0.1f);
    EXPECT_EQ(level(0), 4);
    EXPECT_EQ(level(2), 0);
    EXPECT_TRUE(board->seatAt(0)->canDrag);
    EXPECT_TRUE(board->seatAt(2)->canDrag);
    // The next pair started at once; switching off lets it finish, then nothing more.
    EXPECT_TRUE(board->autoCombineMoving());
    skill(false);
    run(0.7f);
    EXPECT_EQ(level(4), 8);
    EXPECT_FALSE(board->autoCombineMoving());
    // A fresh pair left alone for 2 s shows that the skill is really off and not just between two
    // moves.
    placeCats({{1, 2}, {3, 2}});
    run(2.0f);
    EXPECT_EQ(level(1), 2);
}

TEST_F(AutoMergeTest, SkillWaitsForAPairAndForTheDialogQueue) {
    buildRoot();
    makeBoard();
    placeCats({{0, 35}, {1, 35}});
    skill(true);
    run(1.5f);
    EXPECT_FALSE(board->autoCombineMoving());
    EXPECT_EQ(level(0), 35);

    // A pair appears: the next 1 s retry picks it up.
    placeCats({{3, 6}, {5, 6}});
    // 1.5 s + 0.6 s = 2.1 s, just past the retry at 2 s, so the move has only begun.
    run(0.6f);
    EXPECT_TRUE(board->autoCombineMoving());

    // A queued dialog opening mid-move freezes it; closing it lets it finish.
    catmerge::GNode::pushEv(EventType::EV_DIALOG_OPEN);
    // 2 s is far longer than a whole move, so an unchanged seat 5 shows that time under the dialog
    // does not count.
    run(2.0f);
    EXPECT_EQ(level(5), 6);
    EXPECT_TRUE(board->autoCombineMoving());
    catmerge::GNode::pushEv(EventType::EV_DIALOG_CLOSE);
    run(0.7f);
    EXPECT_EQ(level(3), 7);
    EXPECT_EQ(level(5), 0);
}

TEST_F(AutoMergeTest, SkillLeavesAHeldPairAlone) {
    buildRoot();
    makeBoard();
    placeCats({{0, 4}, {1, 4}});
    ASSERT_TRUE(board->seatAt(1)->touchBegin());
    skill(true);
    run(2.5f);
    EXPECT_FALSE(board->autoCombineMoving());
    // The release point lies off the seats, so the cat stays on seat 1 and can be paired again.
    board->seatAt(1)->touchEnd(engine::Vec3(-50, -50, 0));
    // Leaves room for up to 1 s until the next retry and about 0.6 s for the move.
    run(1.7f);
    EXPECT_EQ(level(0), 5);
}

TEST_F(AutoMergeTest, HintShowsAfterFiveQuietSecondsAndAMergeHidesIt) {
    buildRoot();
    makeBoard();
    placeCats({{0, 35}, {1, 35}, {3, 2}, {7, 2}});
    run(4.0f);
    EXPECT_FALSE(board->fingerShowing());
    run(2.0f);
    ASSERT_TRUE(board->fingerShowing());
    // The finger slides from seat 3's centre to seat 7's, in the board root's coordinates.
    auto rootPoint = [&](int id) {
        const auto c = board->cellCentre(id);
        return board->mRoot->globalToLocal(engine::Vec2(c.x, c.y));
    };
    const auto a = rootPoint(3), b = rootPoint(7);
    const engine::Vec2 f(board->finger->x(), board->finger->y());
    // The cross product of a to b and a to the finger is 0 when the finger is on the line through
    // both centres. The two y checks below then keep it between them.
    EXPECT_NEAR((b.x - a.x) * (f.y - a.y) - (b.y - a.y) * (f.x - a.x), 0.0f, 1.0f);
    EXPECT_GE(f.y, a.y);
    EXPECT_LE(f.y, b.y);

    drop(3, board->cellCentre(7));
    EXPECT_EQ(level(7), 3);
    EXPECT_FALSE(board->fingerShowing());
    EXPECT_FALSE(board->showCombineTipEff);
    // No pair left but 35 + 35: nothing to point at, however long.
    run(12.0f);
    EXPECT_FALSE(board->fingerShowing());
}

TEST_F(AutoMergeTest, HintRunsThreeTimesThenWaitsFiveSeconds) {
    buildRoot();
    makeBoard();
    placeCats({{0, 2}, {1, 2}});
    run(5.5f);
    ASSERT_TRUE(board->fingerShowing());
    // Counted from the start, the finger is still up at about 7.9 s, gone at 8.6 s and back by
    // 12.6 s. That gap can be a little under 5 s because whole seconds are compared.
    run(2.4f);
    EXPECT_TRUE(board->fingerShowing());
    run(0.7f);
    EXPECT_FALSE(board->fingerShowing());
    // The next one no sooner than 5 s (in whole seconds) after this one ended.
    run(3.0f);
    EXPECT_FALSE(board->fingerShowing());
    run(1.0f);
    EXPECT_TRUE(board->fingerShowing());
}

}  // namespace
}  // namespace boardtest
