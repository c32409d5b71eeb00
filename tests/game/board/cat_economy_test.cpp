// SPDX-License-Identifier: MIT
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "framework/app/config_mgr.h"
#include "framework/node/event_type.h"
#include "framework/state/items.h"

namespace boardtest {
namespace {

using catmerge::DataPresenter_ConbineCat;
using engine::PrefValue;

// Checks the cat economy in the store: income, merge bonus and price per level, the coin balance,
// the seat count, the weighted rolls and offline earnings. Expected values come from the fixture's
// small tables, where each roll has a single candidate that is either certain or, at weight 0,
// impossible. Changed tables are followed by a build or restart of the root before the store is
// asked again. Prices and the balance are kept as text in the preferences, so several tests read
// them there too.
TEST_F(BoardTest, ProductionAndMergeBonusFollowTheCatTable) {
    buildRoot();
    struct Case {
        int level;
        std::int64_t produce, merge, price;
    };
    for (Case c : std::vector<Case>{{1, 1, 10, 100}, {7, 7, 70, 700}, {34, 34, 340, 3400}, {35, 35, 350, 3500}}) {
        EXPECT_EQ(store().GetCatProduce(c.level), c.produce) << c.level;
        EXPECT_EQ(store().GetCatMergeCoin(c.level), c.merge) << c.level;
        EXPECT_EQ(store().GetCatPrice(c.level), c.price) << c.level;
    }
    // The table covers levels 1 to 35, so 36 and 0 are the first values outside it on either side,
    // and both throw instead of returning a default.
    EXPECT_THROW(store().GetCatProduce(36), catmerge::TableFault);
    EXPECT_THROW(store().GetCatPrice(0), catmerge::TableFault);
}

TEST_F(BoardTest, PriceRisesBy122PercentPerPurchaseAndIsStored) {
    buildRoot();
    // Each purchase multiplies the stored price by 1.22 and drops the fraction: 122 x 1.22 =
    // 148.84 gives 148, and 148 x 1.22 = 180.56 gives 180. Working from the unrounded price would
    // give 181.
    EXPECT_EQ(store().UpdateCatPrice(1), 122);
    EXPECT_EQ(store().UpdateCatPrice(1), 148);
    EXPECT_EQ(store().UpdateCatPrice(1), 180);
    EXPECT_EQ(prefs->GetString("CatPrice1"), "180");
    EXPECT_EQ(store().GetCatPrice(2), 200);  // other levels untouched

    // An unreadable stored price falls back to the first price, with an error.
    prefs->SetString("CatPrice3", "1e5");
    EXPECT_EQ(store().GetCatPrice(3), 300);
    EXPECT_TRUE(logged(engine::LogKind::Error, "CatPrice3"));
}

TEST_F(BoardTest, CatCoinStaysExactAtTenQuadrillionThroughStorage) {
    buildRoot();
    auto* heard = probe({catmerge::EventType::EV_CATCOIN_CHANGE});
    DataPresenter_ConbineCat::AddCatCoin(store(), 10'000'000'000'000'000LL);
    DataPresenter_ConbineCat::AddCatCoin(store(), 1);  // not representable as float, nor after x1.0 in float
    EXPECT_EQ(prefs->GetString("CatCoin"), "10000000000000001");
    // One change event per addition, even when the amount is a single coin.
    EXPECT_EQ(heard->heard.size(), 2u);

    restart();
    EXPECT_EQ(coins(), 10'000'000'000'000'001LL);
    // One more than the balance is taken away, which shows that the balance may go below zero and
    // is not clamped.
    DataPresenter_ConbineCat::AddCatCoin(store(), -10'000'000'000'000'002LL);
    EXPECT_EQ(prefs->GetString("CatCoin"), "-1");
}

TEST_F(BoardTest, StoredCatCoinAndSeatCountAreReadDefensively) {
    struct Case {
        std::optional<std::string> coin;
        std::int64_t coinRead;
        std::optional<int> seats;
        int seatsRead;
    };
    // Text that is not a whole number reads as 0 coins, while a negative whole number is kept. The
    // seat count is held between 9 and 16: 3 becomes 9, 12 stays, 99 becomes 16.
    for (Case c : std::vector<Case>{{std::nullopt, 0, std::nullopt, 9},
                                    {"", 0, 0, 9},
                                    {"42", 42, 3, 9},
                                    {"4.5", 0, 9, 9},
                                    {"-7", -7, 12, 12},
                                    {"x", 0, 99, 16}}) {
        freshEngine();
        // The preferences outlive the engine, so they are cleared to keep one case's values out of
        // the next. The new values go in before the root is built on them.
        prefs->DeleteAll();
        if (c.coin) prefs->SetString("CatCoin", *c.coin);
        if (c.seats) prefs->SetInt("SeatCount", *c.seats);
        buildRoot();
        EXPECT_EQ(coins(), c.coinRead) << c.coin.value_or("(none)");
        EXPECT_EQ(DataPresenter_ConbineCat::GetSeat(store()), c.seatsRead) << c.seats.value_or(-1);
    }
}

TEST_F(BoardTest, BornLevelUsesTheRolledOffsetOrTwoBelowTheBest) {
    buildRoot();
    // All weights 0: two below the best, at least 1.
    EXPECT_EQ(store().GetBornCatLevel(10), 8);
    EXPECT_EQ(store().GetBornCatLevel(2), 1);
    EXPECT_EQ(store().GetBornCatLevel(0), 1);
    // With no candidate able to win, the refresh roll falls back to a box and the offline
    // multiplier to 0.
    EXPECT_EQ(store().GetRefreshType(), catmerge::ItemType::BOX);
    EXPECT_EQ(store().GetOfflineMulti(), 0.0f);

    // A lone candidate with a positive weight wins each roll. The offset 3 then gives 10 - 3 = 7,
    // and 3 - 3 = 0 is raised to level 1.
    writeTables(5, "3", 5, 5, "1.5");
    restart();
    EXPECT_EQ(store().GetBornCatLevel(10), 7);
    EXPECT_EQ(store().GetBornCatLevel(3), 1);
    EXPECT_EQ(store().GetRefreshType(), 1001);
}

TEST_F(BoardTest, ProductionRateAndOfflineEarnings) {
    writeTables(0, "3", 0, 5, "1.5");
    buildRoot();
    // 1 + 2 + 3 + 4 = 10 per tick: 3 per second.
    const std::vector<int> levels{1, 2, 3, 4};
    EXPECT_EQ(store().GetCatCoinSpeedPerSec(levels, 3), 3);
    EXPECT_EQ(store().GetCatCoinSpeed(levels, 3), "3/s");
    // The rate is cut to whole coins first: 3 per second x 600 s x 1.5 = 2700. Using 10 / 3
    // unrounded would give 3000.
    EXPECT_EQ(store().GetOfflineReward(levels, 3, 600), 2700);
    EXPECT_EQ(store().GetOfflineReward({}, 3, 600), 0);
    // The device clock set back gives a negative time away: nothing is earned.
    EXPECT_EQ(store().GetOfflineReward(levels, 3, -600), 0);
    // A tick length of 0 must give a rate of 0 and not a division by zero.
    EXPECT_EQ(store().GetCatCoinSpeedPerSec(levels, 0), 0);

    writeTables(0, "3", 0, 0, "1.5");
    restart();
    // Without a winning offline candidate the multiplier is 0, so the whole reward is lost, not
    // just the bonus.
    EXPECT_EQ(store().GetOfflineReward(levels, 3, 600), 0);
}

}  // namespace
}  // namespace boardtest
