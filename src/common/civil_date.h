// SPDX-License-Identifier: MIT
// Civil dates and times of day through std::chrono's calendar: the one place
// the library turns seconds into dates and back (proleptic Gregorian, any
// year chrono holds, negative times counting back from 1970).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace catmerge {

struct CivilDateTime {
    int year = 1970;
    unsigned month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    int dayOfYear = 1;  // 1 for 1 January
};

// The date and time of day of a count of whole seconds since 1970-01-01 00:00.
CivilDateTime civilFromSeconds(std::int64_t seconds);
// Days since 1970-01-01 of a date; nullopt when the date does not exist (31 April).
std::optional<std::int64_t> daysFromCivil(int year, unsigned month, unsigned day);
// "yyyy-MM-dd HH:mm:ss".
std::string formatCivil(const CivilDateTime& t);

}  // namespace catmerge
