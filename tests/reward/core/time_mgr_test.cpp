// SPDX-License-Identifier: MIT
#include "reward/core/time_mgr.h"

#include "core_fixture.h"

namespace rewardtest {
namespace {

using catmerge::DateTime;
using catmerge::DateTimeKind;
using catmerge::TimeMgr;

// Checks date parsing, the synchronised clock and the calendar-day test built on both. SyncTime
// sets the clock, which then moves on with engine time. IsFirstDay stores the install second on
// its first call with a non-zero second, and later calls compare the clock's day with it, so a
// test must store the install before it moves the clock. The answer is true once the first day is
// over.
constexpr std::int64_t kJan1At20Utc = 1767297600;  // 2026-01-01 20:00:00 UTC

TEST(DateTimeText, RoundTripsAndRefusesWhatIsNoDate) {
    auto t = DateTime::Parse("2024-02-29 23:59:58");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ToString(), "2024-02-29 23:59:58");
    // 2024 is a leap year: 31 days of January plus 29 make day 60, and 31 December is day 366.
    EXPECT_EQ(t->DayOfYear(), 60);
    EXPECT_EQ(DateTime::Parse("2024-12-31 00:00:00")->DayOfYear(), 366);
    for (const char* bad : {"", "2023-02-29 00:00:00", "2024-13-01 00:00:00", "2024-01-01 24:00:00",
                            "2024-01-01T00:00:00", "24-01-01 00:00:00", "2024-01-01 00:00:0x"})
        EXPECT_FALSE(DateTime::Parse(bad)) << bad;
}

class TimeMgrTest : public RewardCoreTest {};

TEST_F(TimeMgrTest, TheClockRunsOnFromItsLastSynchronisation) {
    auto& clock = TimeMgr::Instance();
    clock.SyncTime(std::int64_t{kJan1At20Utc});
    eng->advance(90);
    EXPECT_NEAR(clock.NowTime().seconds, kJan1At20Utc + 90, 0.05);
    clock.isUseNetTime = false;
    EXPECT_EQ(clock.NowTime().kind, DateTimeKind::Local);
}

TEST_F(TimeMgrTest, TheFirstDayEndsAtTheNextCalendarDay) {
    auto& clock = TimeMgr::Instance();
    EXPECT_FALSE(clock.IsFirstDay(0, 0));
    EXPECT_FALSE(prefs->HasKey(TimeMgr::kInstallSecondsKey));
    EXPECT_FALSE(clock.IsFirstDay(kJan1At20Utc, 0));  // stores the install second
    EXPECT_EQ(prefs->GetString(TimeMgr::kInstallSecondsKey), std::to_string(kJan1At20Utc));

    struct Case {
        std::int64_t now;
        bool firstDayOver;
    } cases[] = {
        {kJan1At20Utc + 3 * 3600, false},     // 23:00 the same day
        {kJan1At20Utc + 4 * 3600, true},      // midnight
        {kJan1At20Utc + 365 * 86400, false},  // a year later, the same day of the year
        {kJan1At20Utc + 366 * 86400, true},
    };
    // 2026 has 365 days, so 365 days later is 1 January 2027, with the same day of the year, and
    // the answer falls back to false. One day more gives true again.
    for (const auto& c : cases) {
        clock.SyncTime(c.now);
        EXPECT_EQ(clock.IsFirstDay(kJan1At20Utc + 999, 0), c.firstDayOver) << c.now;
    }
}

TEST_F(TimeMgrTest, LocalZoneDaysFollowTheDevicesTimeZone) {
    eng->wallClock().setUtcOffsetSeconds(8 * 3600);  // 20:00 UTC is 04:00 local, the next day
    auto& clock = TimeMgr::Instance();
    clock.IsFirstDay(kJan1At20Utc, 1);
    clock.SyncTime(std::int64_t{kJan1At20Utc + 5 * 3600});  // 01:00 UTC, 09:00 local
    // In UTC the install was on 1 January and now is 2 January. In local time both 04:00 and 09:00
    // fall on 2 January, so the same two moments give false there.
    EXPECT_TRUE(clock.IsFirstDay(1, 0));
    EXPECT_FALSE(clock.IsFirstDay(1, 1));
}

}  // namespace
}  // namespace rewardtest
