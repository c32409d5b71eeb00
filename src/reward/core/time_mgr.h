// SPDX-License-Identifier: MIT
// Time of the reward layer.
//
// DateTime is a clock reading (seconds since 1970-01-01 00:00:00 on that
// clock) with a kind: Utc, Local, or Unspecified (as made from Unix seconds,
// treated as UTC by a conversion to local time). Local time is the engine
// wall clock's time zone.
//
// TimeMgr is a clock set from the server's time (or the device's at login)
// that then runs on the engine's real-time counter, so that campaign day
// boundaries follow the server and not the device clock. Before any
// synchronisation it reads the device's local time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace catmerge {

enum class DateTimeKind { Unspecified, Utc, Local };

struct DateTime {
    double seconds = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;

    // The device's local time now (engine wall clock and its UTC offset).
    static DateTime LocalNow();
    static DateTime UtcNow();

    // Local stays as it is; Utc and Unspecified gain the local UTC offset.
    DateTime ToLocalTime() const;
    DateTime AddSeconds(double s) const { return {seconds + s, kind}; }

    int Year() const;
    int Month() const;
    int Day() const;
    // 1 to 366.
    int DayOfYear() const;
    // "yyyy-MM-dd HH:mm:ss", whole seconds (the device's date-and-time text).
    std::string ToString() const;
    // Parses ToString()'s form as a reading of kind `kind`; nullopt otherwise.
    static std::optional<DateTime> Parse(std::string_view text, DateTimeKind kind = DateTimeKind::Local);
};

struct TimeUtil {
    // 1970-01-01 00:00:00 plus `seconds`, Unspecified.
    static DateTime ToDateTime(std::int64_t seconds);
};

class TimeMgr {
public:
    static constexpr const char* kInstallSecondsKey = "install_day_of_seconds";

    static TimeMgr& Instance();
    static void ResetForTests();

    void SyncTime(DateTime dt);
    void SyncTime(std::int64_t seconds);
    DateTime NowTime() const;
    // False on the install day (and for the first positive call, which stores
    // the install second) and true on any other day of the year.
    bool IsFirstDay(std::int64_t seconds, int isLocalZone);

    bool isUseNetTime = true;
    std::optional<DateTime> m_NetTime;
    double m_LastSyncTime = 0;

private:
    static double realtimeNow();
};

}  // namespace catmerge
