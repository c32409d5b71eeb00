// SPDX-License-Identifier: MIT
#include "game/board/astar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace catmerge {
namespace {

// Drives the AStar search through its three callbacks: neighbours of a node, weight of a node, and
// equality. Grid turns a text map into a search with these callbacks set, while the later tests
// set them by hand on plain int nodes to control weights and discovery order. A found path is
// expected to run from the target back to the start, and a failed search to give an empty
// optional.
struct Cell {
    int x = -1;
    int y = -1;
    bool operator==(const Cell&) const = default;
};

// A small grid: '#' walls, anything else open. Neighbours in the order right,
// down, left, up; the weight is the Manhattan distance to the target, so the
// search heads for the target greedily.
class Grid {
public:
    explicit Grid(std::vector<std::string> rows) : m_rows(std::move(rows)) {}

    bool open(Cell c) const {
        // The row must be checked before the column, because the column limit is read from that
        // row and rows may differ in length.
        return c.y >= 0 && c.y < static_cast<int>(m_rows.size()) && c.x >= 0 &&
               c.x < static_cast<int>(m_rows[c.y].size()) && m_rows[c.y][c.x] != '#';
    }
    AStar<Cell> search(Cell from, Cell to) const {
        AStar<Cell> a(from, to);
        // The callback keeps a pointer to this Grid, not a copy, so the Grid must outlive the
        // returned search.
        a.astarGetAroundCallBack = [this](const Cell& c) {
            std::vector<Cell> out;
            for (Cell n : {Cell{c.x + 1, c.y}, Cell{c.x, c.y + 1}, Cell{c.x - 1, c.y}, Cell{c.x, c.y - 1}})
                if (open(n)) out.push_back(n);
            return out;
        };
        a.aStarGetWeightCallBack = [](const Cell& c, const Cell&, const Cell& t) {
            return std::abs(c.x - t.x) + std::abs(c.y - t.y);
        };
        a.isEqual = [](const Cell& a, const Cell& b) { return a == b; };
        return a;
    }

private:
    std::vector<std::string> m_rows;
};

// A distance of exactly 1 rules out diagonal steps (distance 2) and a repeated cell (distance 0).
bool adjacent(Cell a, Cell b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y) == 1; }

TEST(AStarTest, FindsAPathAroundAWallFromTargetBackToStart) {
    // Two routes exist: 9 cells through the gap at (2,3), or 13 cells along the top and down the
    // right edge. The checks accept either, since they look at the ends and the steps but not at
    // the length.
    Grid grid({
        ".....",
        ".###.",
        "...#.",
        "##.#.",
        ".....",
    });
    auto a = grid.search({0, 0}, {0, 4});
    auto path = a.Start();
    ASSERT_TRUE(path.has_value());
    ASSERT_GE(path->size(), 2u);
    EXPECT_EQ(path->front(), (Cell{0, 4}));
    EXPECT_EQ(path->back(), (Cell{0, 0}));
    // Starts at 1 because each step is compared with the one before it.
    for (std::size_t i = 1; i < path->size(); ++i) {
        EXPECT_TRUE(adjacent((*path)[i - 1], (*path)[i]));
        EXPECT_TRUE(grid.open((*path)[i]));
    }
}

TEST(AStarTest, EdgeCases) {
    Grid grid({
        "..#",
        "..#",
        "###",
    });
    // Adjacent target: target then start.
    auto a = grid.search({0, 0}, {1, 0});
    auto path = a.Start();
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, (std::vector<Cell>{{1, 0}, {0, 0}}));

    // Unreachable target: every reachable cell gets closed, then no path.
    auto walled = grid.search({0, 0}, {2, 2});
    EXPECT_FALSE(walled.Start().has_value());
    // Four cells are open, but the start is not put on the closed list, which leaves (1,0), (0,1)
    // and (1,1).
    EXPECT_EQ(walled.closedList().size(), 3u);

    // Start equal to the target: the start is never a candidate.
    auto same = grid.search({0, 0}, {0, 0});
    EXPECT_FALSE(same.Start().has_value());

    // A start without neighbours.
    Grid lonely({"#.#"});
    auto alone = lonely.search({1, 0}, {0, 0});
    EXPECT_FALSE(alone.Start().has_value());
    EXPECT_TRUE(alone.closedList().empty());
}

TEST(AStarTest, TiesGoToTheLaterDiscoveryAndDuplicatesAreDiscoveredOnce) {
    AStar<int> a(0, 9);
    a.astarGetAroundCallBack = [](const int& n) { return n == 0 ? std::vector<int>{1, 2, 2, 1} : std::vector<int>{}; };
    a.aStarGetWeightCallBack = [](const int&, const int&, const int&) { return 5; };
    a.isEqual = [](const int& x, const int& y) { return x == y; };
    // Expands node 0 directly, without Start, so the open list can be seen before a step is taken.
    // The four neighbours 1, 2, 2, 1 leave two entries of equal weight, and 2, found last, comes
    // out first.
    a.extendAdvList(0);
    ASSERT_EQ(a.openList().size(), 2u);
    EXPECT_EQ(a.generateNextStep(), 2);
    EXPECT_EQ(a.generateNextStep(), 1);
}

TEST(AStarTest, WeightsAboveTheLimitEndTheSearch) {
    AStar<int> a(0, 2);
    int calls = 0;
    // The chain 0, 1, 2 would reach the target if node 1 were expanded. One weight call shows that
    // the search stopped after weighing node 1.
    a.astarGetAroundCallBack = [](const int& n) { return std::vector<int>{n + 1}; };
    a.aStarGetWeightCallBack = [&](const int&, const int&, const int&) {
        ++calls;
        return 1000000;
    };
    a.isEqual = [](const int& x, const int& y) { return x == y; };
    EXPECT_FALSE(a.Start().has_value());
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace catmerge
