// SPDX-License-Identifier: MIT
// Exact coin amounts.
//
// Balances are fixed-point integers of 1/10000 coin (kAmountScale units per coin),
// stored as SQLite integers: sums never drift, and the range is about
// ±922,337,203,685,477.5807 coins. Amounts arrive as decimal text ("2.5", "2,5"
// from a decimal-comma culture, "1E+15" from a default double format) or as JSON
// numbers. The text is read strictly: no blanks, no plus sign, no negative zero,
// and no non-zero digit below 1/10000 — an amount a balance cannot hold exactly is
// refused rather than rounded, so a request never writes a change it did not ask
// for. Replies carry the exact decimal text beside the number.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "backend/result.h"

namespace backend {

inline constexpr std::int64_t kAmountScale = 10000;

// -?DIGITS[(.|,)DIGITS][(e|E)[+|-]DIGITS], at least one digit before or after the
// separator, at most 64 characters.
Result<std::int64_t> parseAmount(std::string_view text);
// A JSON number (read through its shortest text) or a string holding a decimal number.
Result<std::int64_t> amountFromJson(const nlohmann::json& value);

// Shortest exact decimal text: "12.5", "3", "-0.0001".
std::string formatAmount(std::int64_t units);

// A JSON number for clients that read doubles: an integer when whole (exact at any
// size), otherwise the nearest double.
nlohmann::ordered_json amountJson(std::int64_t units);

// Sum with overflow detection; false when the result does not fit.
bool addAmounts(std::int64_t a, std::int64_t b, std::int64_t& sum);

}  // namespace backend
