// SPDX-License-Identifier: MIT
// Small shared operations: random numbers, time stamps, time and number texts,
// decimal-exact float arithmetic and copies of records.
//
// Random numbers come from one generator for the whole process. It is seeded
// from the clock when first used; SetSeed makes every later draw repeatable
// (the host seeds it with its --seed so that a script replays the same rolls).
// Main thread only: the generator is not guarded.
//
// Time is the wall clock of common/wall_time.h; the number texts use the
// custom patterns of common/number_format.h. Both helpers serve the whole
// library and live there; this class keeps the game's own operations.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace catmerge {

class Utils {
public:
    // ---- random ----
    // Uniform integer from min to max, both included; min when max < min.
    static int RandomRange(int min, int max);
    // min + r * (max - min) with r uniform in [0, 1), computed in double.
    static float RandomRange(float min, float max);
    // Reseeds the process generator; the same seed gives the same draws.
    static void SetSeed(std::uint64_t seed);
    // The process generator (made and clock-seeded on first use).
    static std::mt19937_64& random();

    // ---- device ----
    // Opens the address in the device's browser (engine/browser.h).
    static void OpenBrowser(const std::string& url);
    // Whether the first pointer held down is over a UI element of the component
    // UI's event system; false without an event system or a pointer.
    static bool IsBlocked();

    // ---- number texts ----
    // num >= 1e7: num / 1e6 (single precision) in the pattern + "M";
    // num >= 1e5: num / 1e3 + "K"; else num in the pattern.
    static std::string convertNumToStr(float num, std::string_view fomatStr);
    // Short text of a coin amount: below 1000 the plain integer, else two
    // decimals and k, m, b, t or aa (1234 -> "1.23k").
    static std::string FormatCatCoin(std::int64_t coin);

    // ---- time ----
    // Unix seconds now (UTC), 32-bit.
    static std::int32_t CurrentTimestamp();
    // Seconds from 1970-01-01 08:00:00 to `utcUnixSeconds` read as a plain clock
    // reading: Unix time - 28800, rounded to the nearest second (ties to even).
    static std::int32_t GetTimeStamp(double utcUnixSeconds);
    // Unix seconds of today's local midnight.
    static std::int32_t CurrentDayTimestamp();
    // "mm:ss" of the seconds within the hour; "00:00" for 0 or less.
    static std::string TransSeconds2mmss(int seconds);
    // "hh:mm:ss"; hours in full from 10 hours on (three digits from 100).
    static std::string FormatDateCounter(int time);
    // Local time now, "yyyy-MM-dd HH:mm:ss".
    static std::string CurrentTimeStr();

    // ---- money and languages ----
    // amount * 14000 for exactly "idn", else amount.
    static float ConvertExchangeRate(float amount, std::string_view toCurrency);
    // The engine's system-language number of a game language code (10 for any
    // code it does not know).
    static int TransformLanguage(std::string_view language);

    // ---- decimal-exact arithmetic ----
    // Each operand becomes the nearest decimal of at most 7 significant digits
    // (0.1f is exactly 0.1), the operation is exact in decimal, and the result
    // is the float nearest to it. Out of the decimal range, the plain float
    // operation is the result.
    static float CalcAccurateBetween(float f1, float f2);
    static float CalcAccurateAdd(float f1, float f2);
    static float CalcAccurateMultiply(float f1, float f2);
    // Digits after the decimal point of num's fractional part (0 for whole numbers).
    static int GetDecimalNum(float num);

    // ---- copies ----
    // A copy that shares no mutable part with `src`. Records are values, so a
    // copy is their copy; shared and unique pointers get a new copy of the
    // object they point to, and containers of them a copy of each element.
    template <class T>
    static T DeepCopy(const T& src) {
        return Copier<T>::copy(src);
    }
    template <class T>
    static T DeepCopyFull(const T& obj) {
        return Copier<T>::copy(obj);
    }
    // Shallow: the members are copied as they are.
    template <class T>
    static T CloneModel(const T& oModel) {
        return oModel;
    }
    // The JSON text read into a new T (through its from_json); throws
    // nlohmann::json::exception when the text is not JSON of that shape.
    template <class T>
    static T toObj(std::string_view str) {
        return nlohmann::ordered_json::parse(str).template get<T>();
    }

private:
    template <class T>
    struct Copier {
        static T copy(const T& v) { return v; }
    };
    template <class U>
    struct Copier<std::shared_ptr<U>> {
        static std::shared_ptr<U> copy(const std::shared_ptr<U>& p) {
            return p ? std::make_shared<U>(Copier<U>::copy(*p)) : nullptr;
        }
    };
    template <class U>
    struct Copier<std::unique_ptr<U>> {
        static std::unique_ptr<U> copy(const std::unique_ptr<U>& p) {
            return p ? std::make_unique<U>(Copier<U>::copy(*p)) : nullptr;
        }
    };
    template <class U, class A>
    struct Copier<std::vector<U, A>> {
        static std::vector<U, A> copy(const std::vector<U, A>& v) {
            std::vector<U, A> out;
            out.reserve(v.size());
            for (const auto& e : v) out.push_back(Copier<U>::copy(e));
            return out;
        }
    };
};

}  // namespace catmerge
