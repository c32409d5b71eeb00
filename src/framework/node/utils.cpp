// SPDX-License-Identifier: MIT
#include "framework/node/utils.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

#include "common/number_format.h"
#include "common/process_state.h"
#include "common/wall_time.h"
#include "engine/browser.h"
#include "engine/engine.h"
#include "engine/ugui/event_system.h"

namespace catmerge {

namespace {

// A function-local static is built on first use, so it can be reached during static initialisation
// whatever the order of the files. An empty optional means "not seeded yet".
std::optional<std::mt19937_64>& generator() {
    static std::optional<std::mt19937_64> gen;
    return gen;
}

// The process generator; after a reset the next draw seeds it from the clock again.
CATMERGE_PROCESS_STATE_PROBED(
    Utils, StateLayer::Framework, [] { generator().reset(); }, [] { Utils::SetSeed(1); },
    [] { return !generator().has_value(); });

// Uniform integer in [0, span) without modulo bias.
std::uint64_t drawBelow(std::mt19937_64& gen, std::uint64_t span) {
    if (span == 0) return gen();  // the full 64-bit range
    // The limit is a multiple of `span`, so below it each remainder occurs equally often. For span
    // 10 the largest draw ends in 5, the limit ends in 0, and the top six values are drawn again.
    const std::uint64_t limit =
        std::numeric_limits<std::uint64_t>::max() - (std::numeric_limits<std::uint64_t>::max() % span);
    std::uint64_t x;
    do {
        x = gen();
    } while (x >= limit);
    return x % span;
}

std::string twoDigits(long long v) {
    std::string s = std::to_string(v);
    return v <= 9 && v >= 0 ? "0" + s : s;
}

// NaN gives 0 and values out of range stick to the nearest bound. The tests must come before the
// cast, since casting a double outside the int32 range is undefined. Fractions are cut toward
// zero.
std::int32_t clampToInt32(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// ---- decimal-exact arithmetic ----

// m * 10^e, |m| < 10^30.
struct Decimal {
    __int128 m = 0;
    int e = 0;
};

// Beyond this magnitude toDecimal and toFloat return nullopt, which makes `accurate` fall back to
// plain float arithmetic.
constexpr double kDecimalMax = 79228162514264337593543950335.0;
constexpr int kMaxScale = 28;

// `n` must stay at or below 38, the largest power of ten an __int128 holds. The callers cap it at
// 30, 36 and 28.
__int128 pow10i(int n) {
    __int128 r = 1;
    for (int i = 0; i < n; ++i) r *= 10;
    return r;
}

// The nearest decimal of at most 7 significant digits; nullopt outside the
// decimal range (and for NaN and infinities).
std::optional<Decimal> toDecimal(float f) {
    if (!std::isfinite(f) || std::fabs(static_cast<double>(f)) > kDecimalMax) return std::nullopt;
    if (f == 0.0f || std::fabs(static_cast<double>(f)) < 1e-28) return Decimal{};
    char buf[32];
    // Six decimals in exponent form give seven significant digits, which drops the binary noise of
    // the float. 0.1f prints as 1.000000e-01, so the digits are 1000000 and the exponent is -1 - 6
    // = -7; stripping zeros leaves m = 1, e = -1.
    std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(f));
    std::string s(buf);
    bool neg = s[0] == '-';
    if (neg) s.erase(0, 1);
    auto ep = s.find('e');
    int exp = std::atoi(s.c_str() + ep + 1);
    std::string digits;
    for (char c : s.substr(0, ep))
        if (c != '.') digits.push_back(c);
    Decimal d;
    for (char c : digits) d.m = d.m * 10 + (c - '0');
    d.e = exp - 6;
    while (d.m != 0 && d.m % 10 == 0) {
        d.m /= 10;
        ++d.e;
    }
    // The decimal type keeps at most 28 decimals.
    if (d.e < -kMaxScale) {
        int drop = -kMaxScale - d.e;
        if (drop > 30) return Decimal{};
        __int128 p = pow10i(drop);
        __int128 q = d.m / p;
        __int128 r = d.m % p;
        // Ties go to the even neighbour: 15 with one digit dropped becomes 2, and 25 becomes 2 as
        // well. `m` is still a magnitude here; the sign is put back afterwards.
        if (r * 2 > p || (r * 2 == p && (q % 2) != 0)) ++q;
        d.m = q;
        d.e = -kMaxScale;
    }
    if (neg) d.m = -d.m;
    return d;
}

std::optional<float> toFloat(const Decimal& d) {
    __int128 m = d.m;
    bool neg = m < 0;
    if (neg) m = -m;
    std::string digits;
    if (m == 0) digits = "0";
    // The digits are peeled off by hand because std::to_string has no __int128 overload.
    while (m > 0) {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
        m /= 10;
    }
    std::string text = (neg ? "-" : "") + digits + "e" + std::to_string(d.e);
    double asDouble = std::strtod(text.c_str(), nullptr);
    if (std::fabs(asDouble) > kDecimalMax) return std::nullopt;
    // The float is read from the text again, not cast from `asDouble`, so that the value is
    // rounded once and not twice.
    return std::strtof(text.c_str(), nullptr);
}

// Rounds to at most 28 decimals and checks the magnitude.
std::optional<Decimal> normalise(Decimal d) {
    while (d.m != 0 && d.m % 10 == 0) {
        d.m /= 10;
        ++d.e;
    }
    if (d.e < -kMaxScale) {
        int drop = -kMaxScale - d.e;
        if (drop > 36) return Decimal{};
        __int128 p = pow10i(drop);
        __int128 q = d.m / p;
        __int128 r = d.m % p;
        // Unlike in toDecimal, `m` carries its sign here. The remainder is made positive for the
        // comparison, and the quotient then moves away from zero.
        if (r < 0) r = -r;
        if (r * 2 > p || (r * 2 == p && (q % 2) != 0)) q += d.m < 0 ? -1 : 1;
        d.m = q;
        d.e = -kMaxScale;
    }
    return d;
}

std::optional<Decimal> addDecimal(Decimal a, Decimal b) {
    if (a.m == 0) return b;
    if (b.m == 0) return a;
    if (a.e < b.e) std::swap(a, b);
    // a has the larger exponent: scale it down to b's.
    int diff = a.e - b.e;
    // The cap also protects the scaling below: an operand under 10^7 times 10^28 still fits an
    // __int128. In the normal case 1.5 + 0.25 is 15e-1 and 25e-2, so diff is 1 and 150 + 25 gives
    // 175e-2.
    if (diff > 28) {
        // b is far below the precision a float keeps of a: a alone is the result.
        return a;
    }
    Decimal r;
    r.m = a.m * pow10i(diff) + b.m;
    r.e = b.e;
    return normalise(r);
}

// Runs `op` on the decimal forms of both operands. If an operand, or the result, has no decimal
// form, `plain` computes the answer from the original floats, so the caller gets a value in every
// case.
template <class Op, class Plain>
float accurate(float f1, float f2, Op op, Plain plain) {
    auto a = toDecimal(f1);
    auto b = toDecimal(f2);
    if (!a || !b) return plain(f1, f2);
    std::optional<Decimal> r = op(*a, *b);
    if (!r) return plain(f1, f2);
    std::optional<float> f = toFloat(*r);
    return f ? *f : plain(f1, f2);
}

}  // namespace

// ---- random ----

std::mt19937_64& Utils::random() {
    auto& gen = generator();
    // Seeding waits for the first draw, so a SetSeed made earlier is kept and fixes the sequence.
    // The clock seed uses only the low 32 bits of the tick count.
    if (!gen) {
        auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
        gen.emplace(static_cast<std::uint32_t>(ticks));
    }
    return *gen;
}

void Utils::SetSeed(std::uint64_t seed) { generator().emplace(seed); }

int Utils::RandomRange(int min, int max) {
    // An empty or reversed range returns `min` without drawing, so it does not advance the
    // generator.
    if (max <= min) return min;
    // Both ends are included: 3 to 7 has a span of 5. The difference is taken in 64 bits because
    // the full int range would overflow an int.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min) + 1;
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(drawBelow(random(), span)));
}

float Utils::RandomRange(float min, float max) {
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them into [0, 1). The
    // final rounding to float can still land on `max` itself.
    double r = static_cast<double>(random()() >> 11) * 0x1.0p-53;
    return static_cast<float>(static_cast<double>(min) + r * (static_cast<double>(max) - static_cast<double>(min)));
}

// ---- device ----

void Utils::OpenBrowser(const std::string& url) { engine::Browser::open(url); }

// Looks at pointer 0 only, and reports "not blocked" when there is no event system or no such
// pointer.
bool Utils::IsBlocked() {
    auto* events = engine::ugui::EventSystem::current();
    if (!events) return false;
    const auto* pointer = events->pointer(0);
    return pointer && events->isPointerOverUI(pointer->position);
}

// ---- number texts ----

std::string Utils::convertNumToStr(float num, std::string_view fomatStr) {
    // Each suffix starts late: 99999 stays plain, 2500000 is shown as 2500 with K, and M begins at
    // ten million. Negative amounts are never shortened.
    if (num >= 10000000.0f) return formatNumber(num / 1000000.0f, fomatStr) + "M";
    if (num >= 100000.0f) return formatNumber(num / 1000.0f, fomatStr) + "K";
    return formatNumber(num, fomatStr);
}

std::string Utils::FormatCatCoin(std::int64_t coin) {
    if (coin < 1000) return std::to_string(coin);
    struct Rule {
        std::int64_t divisor;
        const char* suffix;
    };
    static constexpr Rule rules[] = {
        {1000000000000000LL, "aa"}, {1000000000000LL, "t"}, {1000000000LL, "b"}, {1000000LL, "m"}, {1000LL, "k"},
    };
    // The largest divisor comes first and the first match wins, so the table must stay in
    // descending order. 1500 is divided by 1000 and gets "k".
    for (const Rule& r : rules) {
        if (coin >= r.divisor) {
            float q = static_cast<float>(coin) / static_cast<float>(r.divisor);
            return formatNumber(q, "#0.00") + r.suffix;
        }
    }
    return std::to_string(coin);
}

// ---- time ----

std::int32_t Utils::CurrentTimestamp() { return clampToInt32(std::floor(utcNow())); }

// Takes eight hours (28800 s) off the given time before rounding to whole seconds and clamping.
std::int32_t Utils::GetTimeStamp(double utcUnixSeconds) {
    // nearbyint rounds ties to even in the default rounding mode.
    return clampToInt32(std::nearbyint(utcUnixSeconds - 28800.0));
}

std::int32_t Utils::CurrentDayTimestamp() {
    return clampToInt32(
        static_cast<double>(localMidnight(static_cast<std::int64_t>(std::floor(utcNow())), utcOffsetNow())));
}

std::string Utils::TransSeconds2mmss(int seconds) {
    if (seconds <= 0) return "00:00";
    // Whole hours are discarded: 3725 leaves 125 and gives "02:05", and exactly 3600 gives
    // "00:00".
    int s = seconds % 3600;
    std::string minutes = std::to_string(s / 60);
    if (s < 600) minutes = "0" + minutes;
    int sec = s % 60;
    std::string secs = std::to_string(sec);
    if (sec <= 9) secs = "0" + secs;
    return minutes + ":" + secs;
}

std::string Utils::FormatDateCounter(int time) {
    if (time < 0) time = 0;
    int hours = time / 3600;
    int minutes = (time % 3600) / 60;
    int seconds = time % 60;
    std::string h = std::to_string(hours);
    // 35999 is 9:59:59, the last time with a one-digit hour. Hours are not wrapped, so long spans
    // simply grow wider.
    if (time <= 35999) h = "0" + h;
    return h + ":" + twoDigits(minutes) + ":" + twoDigits(seconds);
}

std::string Utils::CurrentTimeStr() {
    return catmerge::formatDateTime(static_cast<std::int64_t>(std::floor(utcNow())), utcOffsetNow());
}

// ---- money and languages ----

float Utils::ConvertExchangeRate(float amount, std::string_view toCurrency) {
    return toCurrency == "idn" ? amount * 14000.0f : amount;
}

int Utils::TransformLanguage(std::string_view language) {
    struct Entry {
        std::string_view code;
        int value;
    };
    static constexpr Entry table[] = {
        {"vi", 39}, {"th", 36}, {"es", 34}, {"ru", 30}, {"fr", 14}, {"de", 15}, {"pt", 28}, {"idn", 20},
    };
    // The match is exact and case-sensitive; a code outside the table, "en" included, gets 10.
    for (const Entry& e : table)
        if (e.code == language) return e.value;
    return 10;
}

// ---- decimal-exact arithmetic ----

float Utils::CalcAccurateAdd(float f1, float f2) {
    return accurate(
        f1, f2, [](Decimal a, Decimal b) { return addDecimal(a, b); }, [](float a, float b) { return a + b; });
}

float Utils::CalcAccurateBetween(float f1, float f2) {
    return accurate(
        f1, f2,
        [](Decimal a, Decimal b) {
            // Subtraction is addition of the negated operand. 1.3 - 1 becomes 13e-1 + (-1e0),
            // which is 3e-1 and so 0.3, where plain float gives about 0.29999995.
            b.m = -b.m;
            return addDecimal(a, b);
        },
        [](float a, float b) { return a - b; });
}

float Utils::CalcAccurateMultiply(float f1, float f2) {
    return accurate(
        f1, f2,
        [](Decimal a, Decimal b) -> std::optional<Decimal> {
            Decimal r;
            r.m = a.m * b.m;  // both below 10^7 after normalisation
            r.e = a.e + b.e;
            return normalise(r);
        },
        [](float a, float b) { return a * b; });
}

int Utils::GetDecimalNum(float num) {
    // The decimal difference matters here, since float noise would add digits to count. 1.3 leaves
    // 0.3, one decimal. For -1.3 floor gives -2, leaving 0.7, again one.
    float f = CalcAccurateBetween(num, std::floor(num));
    std::string text = floatText(f);
    auto dot = text.find('.');
    // A text without a point, as for a whole number, or with more than one counts as no decimals.
    if (dot == std::string::npos || text.find('.', dot + 1) != std::string::npos) return 0;
    return static_cast<int>(text.size() - dot - 1);
}

}  // namespace catmerge
