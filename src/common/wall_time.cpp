// SPDX-License-Identifier: MIT
#include "common/wall_time.h"

#include <chrono>

#include "common/civil_date.h"
#include "engine/engine.h"

namespace catmerge {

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
    // The offset is added before the split into date and time, so it can change the day as well as
    // the hour.
    return formatCivil(civilFromSeconds(unixSeconds + utcOffsetSeconds));
}

std::int64_t localMidnight(std::int64_t unixSeconds, int utcOffsetSeconds) {
    using namespace std::chrono;
    const sys_seconds local{seconds{unixSeconds + utcOffsetSeconds}};
    // Floor rounds towards earlier days, so times before 1970 also get the start of their own day.
    // With 90000 and offset 3600, local time 93600 floors to 86400, and removing the offset gives
    // 82800.
    return duration_cast<seconds>(floor<days>(local).time_since_epoch()).count() - utcOffsetSeconds;
}

}  // namespace catmerge
