// SPDX-License-Identifier: MIT
#include "common/civil_date.h"

#include <cstdio>

namespace catmerge {

// Converts a count of seconds to calendar fields, a date to a count of days, and calendar fields
// to text. No time zone is applied anywhere, so the fields are in the zone the count was taken in.
// The functions share no state.
CivilDateTime civilFromSeconds(std::int64_t seconds) {
    using namespace std::chrono;
    const sys_seconds t{std::chrono::seconds{seconds}};
    // Floor rounds towards the past, so -1 second falls on 31 December 1969 at 23:59:59;
    // truncation would give day 0 and a negative time.
    const sys_days day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    CivilDateTime out;
    out.year = static_cast<int>(ymd.year());
    out.month = static_cast<unsigned>(ymd.month());
    out.day = static_cast<unsigned>(ymd.day());
    out.hour = static_cast<int>(hms.hours().count());
    out.minute = static_cast<int>(hms.minutes().count());
    out.second = static_cast<int>(hms.seconds().count());
    // The difference counts from 0, hence the 1: 1 February is 31 + 1 = 32.
    out.dayOfYear = static_cast<int>((day - sys_days{ymd.year() / January / 1}).count()) + 1;
    return out;
}

std::optional<std::int64_t> daysFromCivil(int year, unsigned month, unsigned day) {
    using namespace std::chrono;
    const year_month_day ymd{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
    if (!ymd.ok()) return std::nullopt;
    return sys_days{ymd}.time_since_epoch().count();
}

std::string formatCivil(const CivilDateTime& t) {
    // Sized for any year an int holds, so nothing is ever cut.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", t.year, t.month % 100u, t.day % 100u, t.hour % 100,
                  t.minute % 100, t.second % 100);
    return buf;
}

}  // namespace catmerge
