// SPDX-License-Identifier: MIT
#include "reward/core/time_mgr.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "common/civil_date.h"
#include "common/process_state.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"

namespace catmerge {

namespace {

// Turns the engine's or the system's clock into calendar readings and keeps a synchronised clock
// in the single TimeMgr. SyncTime stores a reading together with the engine's real-time counter,
// NowTime adds what the counter has gained since, and IsFirstDay compares that result with an
// install second kept in the prefs. Calendar fields come from whole seconds rounded down, so a
// reading of -0.5 belongs to second -1, the last one before 1970, and not to second 0.
long long wholeSeconds(double s) { return static_cast<long long>(std::floor(s)); }

// Without an engine the offset is 0, so local and UTC readings are then equal.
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

// The offset is added into seconds itself, so converting a Local reading again would count it
// twice. With an offset of 3600, Utc 0 becomes Local 3600 and prints as 01:00:00.
DateTime DateTime::ToLocalTime() const {
    if (kind == DateTimeKind::Local) return *this;
    return {seconds + utcOffset(), DateTimeKind::Local};
}

int DateTime::Year() const { return civilFromSeconds(wholeSeconds(seconds)).year; }
int DateTime::Month() const { return static_cast<int>(civilFromSeconds(wholeSeconds(seconds)).month); }
int DateTime::Day() const { return static_cast<int>(civilFromSeconds(wholeSeconds(seconds)).day); }
int DateTime::DayOfYear() const { return civilFromSeconds(wholeSeconds(seconds)).dayOfYear; }

std::string DateTime::ToString() const { return formatCivil(civilFromSeconds(wholeSeconds(seconds))); }

std::optional<DateTime> DateTime::Parse(std::string_view text, DateTimeKind kind) {
    // yyyy-MM-dd HH:mm:ss
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    // The digit test comes first because from_chars would accept a minus sign and stop early at a
    // stray character; two to four digits cannot overflow an int.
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
    if (h > 23 || mi > 59 || s > 59) return std::nullopt;
    // Month and day have no range test above; an empty result from daysFromCivil refuses the text.
    const std::optional<std::int64_t> days = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    if (!days) return std::nullopt;
    // 1970-01-02 00:00:01 gives 1 * 86400 + 1 = 86401.
    return DateTime{static_cast<double>(*days * 86400 + h * 3600 + mi * 60 + s), kind};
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

// The two fields belong together: a reading without the counter value of the same moment would
// make NowTime jump.
void TimeMgr::SyncTime(DateTime dt) {
    m_NetTime = dt;
    m_LastSyncTime = realtimeNow();
}

void TimeMgr::SyncTime(std::int64_t seconds) { SyncTime(TimeUtil::ToDateTime(seconds)); }

// A reading of 1000 stored at counter 5 gives 1007 at counter 12, with the kind it was stored
// with.
DateTime TimeMgr::NowTime() const {
    if (!isUseNetTime || !m_NetTime) return DateTime::LocalNow();
    return m_NetTime->AddSeconds(realtimeNow() - m_LastSyncTime);
}

// The seconds passed in only fill an empty or unreadable store; today's date comes from NowTime.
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
    // from_chars accepts leading digits, so "12ab" yields 12 without an error; the end pointer
    // shows that text was left over.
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
