// SPDX-License-Identifier: MIT
#include "reward/core/time_mgr.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "common/process_state.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"

namespace catmerge {

namespace {

// Civil date of a day count since 1970-01-01 (proleptic Gregorian).
struct Civil {
    int y;
    unsigned m, d;
};

Civil civilFromDays(long long z) {
    z += 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    auto doe = static_cast<unsigned>(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = static_cast<long long>(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    unsigned d = doy - (153 * mp + 2) / 5 + 1;
    unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2)), m, d};
}

long long daysFromCivil(int y, unsigned m, unsigned d) {
    y -= m <= 2;
    long long era = (y >= 0 ? y : y - 399) / 400;
    auto yoe = static_cast<unsigned>(y - era * 400);
    unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

long long wholeSeconds(double s) { return static_cast<long long>(std::floor(s)); }

long long dayNumber(double s) {
    long long t = wholeSeconds(s);
    return t >= 0 ? t / 86400 : -((-t + 86399) / 86400);
}

int utcOffset() {
    if (auto* engine = engine::Engine::current()) return engine->wallClock().utcOffsetSeconds();
    return 0;
}

double unixNow() {
    if (auto* engine = engine::Engine::current()) return engine->wallClock().now();
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::optional<TimeMgr>& slot() {
    static std::optional<TimeMgr> mgr;
    return mgr;
}

CATMERGE_PROCESS_STATE_PROBED(
    TimeMgr, StateLayer::Reward, [] { slot().reset(); }, [] { TimeMgr::Instance(); },
    [] { return !slot().has_value(); });

}  // namespace

DateTime DateTime::LocalNow() { return {unixNow() + utcOffset(), DateTimeKind::Local}; }

DateTime DateTime::UtcNow() { return {unixNow(), DateTimeKind::Utc}; }

DateTime DateTime::ToLocalTime() const {
    if (kind == DateTimeKind::Local) return *this;
    return {seconds + utcOffset(), DateTimeKind::Local};
}

int DateTime::Year() const { return civilFromDays(dayNumber(seconds)).y; }
int DateTime::Month() const { return static_cast<int>(civilFromDays(dayNumber(seconds)).m); }
int DateTime::Day() const { return static_cast<int>(civilFromDays(dayNumber(seconds)).d); }

int DateTime::DayOfYear() const {
    long long days = dayNumber(seconds);
    Civil c = civilFromDays(days);
    return static_cast<int>(days - daysFromCivil(c.y, 1, 1)) + 1;
}

std::string DateTime::ToString() const {
    long long t = wholeSeconds(seconds);
    long long days = dayNumber(seconds);
    long long rest = t - days * 86400;
    Civil c = civilFromDays(days);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02lld:%02lld:%02lld", c.y, c.m, c.d, rest / 3600,
                  (rest % 3600) / 60, rest % 60);
    return buf;
}

std::optional<DateTime> DateTime::Parse(std::string_view text, DateTimeKind kind) {
    // yyyy-MM-dd HH:mm:ss
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    auto number = [&](std::size_t pos, std::size_t len, int& out) {
        auto part = text.substr(pos, len);
        for (char c : part)
            if (c < '0' || c > '9') return false;
        std::from_chars(part.data(), part.data() + part.size(), out);
        return true;
    };
    int y, mo, d, h, mi, s;
    if (!number(0, 4, y) || !number(5, 2, mo) || !number(8, 2, d) || !number(11, 2, h) || !number(14, 2, mi) ||
        !number(17, 2, s))
        return std::nullopt;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59) return std::nullopt;
    if (d > kDays[mo - 1] + (mo == 2 && leap(y) ? 1 : 0)) return std::nullopt;
    long long days = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    return DateTime{static_cast<double>(days * 86400 + h * 3600 + mi * 60 + s), kind};
}

DateTime TimeUtil::ToDateTime(std::int64_t seconds) {
    return {static_cast<double>(seconds), DateTimeKind::Unspecified};
}

TimeMgr& TimeMgr::Instance() {
    auto& mgr = slot();
    if (!mgr) mgr.emplace();
    return *mgr;
}

void TimeMgr::ResetForTests() { slot().reset(); }

double TimeMgr::realtimeNow() {
    if (auto* engine = engine::Engine::current()) return engine->time().realtimeSinceStartup;
    return 0;
}

void TimeMgr::SyncTime(DateTime dt) {
    m_NetTime = dt;
    m_LastSyncTime = realtimeNow();
}

void TimeMgr::SyncTime(std::int64_t seconds) { SyncTime(TimeUtil::ToDateTime(seconds)); }

DateTime TimeMgr::NowTime() const {
    if (!isUseNetTime || !m_NetTime) return DateTime::LocalNow();
    return m_NetTime->AddSeconds(realtimeNow() - m_LastSyncTime);
}

bool TimeMgr::IsFirstDay(std::int64_t seconds, int isLocalZone) {
    if (seconds <= 0) return false;
    auto& prefs = engine::Prefs::current();
    if (!prefs.HasKey(kInstallSecondsKey)) {
        prefs.SetString(kInstallSecondsKey, std::to_string(seconds));
        return false;
    }
    std::string stored = prefs.GetString(kInstallSecondsKey);
    std::int64_t installSeconds = 0;
    auto [ptr, ec] = std::from_chars(stored.data(), stored.data() + stored.size(), installSeconds);
    if (ec != std::errc() || ptr != stored.data() + stored.size()) {
        // A damaged value must not make every day the install day: start over from this call.
        engine::Log::warning("TimeMgr: the stored install time is not a number; it is set again");
        prefs.SetString(kInstallSecondsKey, std::to_string(seconds));
        return false;
    }
    DateTime install = TimeUtil::ToDateTime(installSeconds);
    DateTime now = NowTime();
    if (isLocalZone == 1) {
        install = install.ToLocalTime();
        now = now.ToLocalTime();
    }
    engine::Log::info("安装时间：" + install.ToString() + ", 当前时间：" + now.ToString() + ", 是否本地时区：" +
                      std::to_string(isLocalZone));
    return now.DayOfYear() != install.DayOfYear();
}

}  // namespace catmerge
