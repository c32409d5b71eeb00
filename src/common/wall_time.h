// SPDX-License-Identifier: MIT
// The wall clock as the library reads it, and its date-time text.
//
// Time comes from the engine's wall clock (Unix time and a local time zone,
// which tests and scripts set); without an engine, from the system clock in
// UTC. Dates are the proleptic Gregorian calendar, valid far beyond the 32-bit
// range of Unix seconds.
#pragma once

#include <cstdint>
#include <string>

namespace catmerge {

// Unix seconds now, with fraction.
double utcNow();
// Seconds the local time zone is ahead of UTC; 0 without an engine.
int utcOffsetNow();

// "yyyy-MM-dd HH:mm:ss" of a Unix time shifted by `utcOffsetSeconds`.
std::string formatDateTime(std::int64_t unixSeconds, int utcOffsetSeconds);
// Unix seconds of the local midnight that begins the day of `unixSeconds`.
std::int64_t localMidnight(std::int64_t unixSeconds, int utcOffsetSeconds);

}  // namespace catmerge
