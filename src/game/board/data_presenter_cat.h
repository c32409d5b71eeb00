// SPDX-License-Identifier: MIT
// The board's own store: the cat-coin balance, the seat count and the saved
// records of the seats and the generator, kept beside the game state store.
//
// The balance is a 64-bit integer in memory and a plain decimal text in the
// preferences ("CatCoin"), so that it stays exact far beyond the 2^24 whole
// numbers a float holds and the 2^53 a double holds; a stored text that is
// not a whole number reads as 0 with an error in the log.
//
// The static fields are loaded when a state store is created (initExtense, an
// extension of the store) and live for the process; every change is written
// through at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace catmerge {

class DataPresenter;

class DataPresenter_ConbineCat {
public:
    static constexpr int kMinSeats = 9;
    static constexpr int kMaxSeats = 16;

    static void initExtense(DataPresenter& presenter);
    static void loadFirstEv(DataPresenter& presenter) { (void)presenter; }

    static std::int64_t GetCatCoin(DataPresenter& presenter);
    // val may be negative; callers compare with the balance before spending.
    // A sum beyond the 64-bit range saturates instead of wrapping.
    static void AddCatCoin(DataPresenter& presenter, std::int64_t val);

    static void SaveGeneratorData(DataPresenter& presenter, const std::string& data);
    static std::string LoadGeneratorData(DataPresenter& presenter);
    static void SaveSeatData(DataPresenter& presenter, int id, const std::string& data);
    static std::string LoadSeatData(DataPresenter& presenter, int id);
    static void AddSeat(DataPresenter& presenter);
    static std::int32_t GetSeat(DataPresenter& presenter);

    // Whole decimal text ("-12", "10000000000000000"), nothing else.
    static std::optional<std::int64_t> parseInt64(std::string_view text);

    static void resetForTests();

    static std::int64_t mCatCoin;
    static std::int32_t mSeatCount;
};

}  // namespace catmerge
