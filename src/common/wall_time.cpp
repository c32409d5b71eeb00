// SPDX-License-Identifier: MIT
#include "common/wall_time.h"

#include <chrono>
#include <cstdio>

#include "engine/engine.h"

namespace catmerge {

namespace {

// Days since 1970-01-01 to civil date (proleptic Gregorian).
void civilFromDays(long long z, int& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yy + (m <= 2));
}

long long floorDiv(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

double utcNow() {
    if (engine::Engine* e = engine::Engine::current()) return e->wallClock().now();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

int utcOffsetNow() {
    engine::Engine* e = engine::Engine::current();
    return e ? e->wallClock().utcOffsetSeconds() : 0;
}

std::string formatDateTime(std::int64_t unixSeconds, int utcOffsetSeconds) {
    long long local = static_cast<long long>(unixSeconds) + utcOffsetSeconds;
    long long days = floorDiv(local, 86400);
    long long secs = local - days * 86400;
    int y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02lld:%02lld:%02lld", y, m, d, secs / 3600, (secs % 3600) / 60,
                  secs % 60);
    return buf;
}

std::int64_t localMidnight(std::int64_t unixSeconds, int utcOffsetSeconds) {
    return floorDiv(unixSeconds + utcOffsetSeconds, 86400) * 86400 - utcOffsetSeconds;
}

}  // namespace catmerge
