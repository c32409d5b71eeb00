// SPDX-License-Identifier: MIT
#include "common/wall_time.h"

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace catmerge {
namespace {

// Checks date text and local midnights at fixed UTC offsets, then that the current time comes from
// an engine's clock while that engine exists.
TEST(WallTime, DateTextsAndMidnightsFollowTheOffset) {
    EXPECT_EQ(formatDateTime(951782400, 0), "2000-02-29 00:00:00");
    EXPECT_EQ(formatDateTime(-1, 0), "1969-12-31 23:59:59");
    EXPECT_EQ(formatDateTime(1767225600, -5 * 3600), "2025-12-31 19:00:00");
    EXPECT_EQ(localMidnight(1767225600 + 3 * 3600, 7 * 3600), 1767225600 - 7 * 3600);
    // 03:00 UTC is 22:00 of the previous day at -5 h, so that day's midnight is expected.
    EXPECT_EQ(localMidnight(1767225600 + 3 * 3600, -5 * 3600), 1767225600 - 86400 + 5 * 3600);
    // Rounds down: truncating toward zero would give 0.
    EXPECT_EQ(localMidnight(-1, 0), -86400);
}

TEST(WallTime, TheEngineClockIsReadWhileAnEngineLives) {
    {
        engine::Engine eng;
        eng.wallClock().set(1767225600.25);
        eng.wallClock().setUtcOffsetSeconds(3600);
        EXPECT_EQ(utcNow(), 1767225600.25);
        EXPECT_EQ(utcOffsetNow(), 3600);
    }
    EXPECT_EQ(utcOffsetNow(), 0);
    EXPECT_GT(utcNow(), 1.7e9);  // the system clock
}

}  // namespace
}  // namespace catmerge
