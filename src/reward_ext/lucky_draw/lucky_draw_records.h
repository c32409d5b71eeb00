// SPDX-License-Identifier: MIT
// The lucky draw for a phone: its records and the rules of its run, day and pick.
//
// The campaign reply's data (LuckyDrawData) carries the campaign as JSON text
// (`config`), parsed a second time into LuckyDrawPhone with its turntable cells.
// A campaign that is not a JSON object, or has no cells, is no campaign: the
// page never opens on it (readLuckyDrawPhone answers an error).
//
// Dates are the device's local calendar date. A run lasts seven days: it
// starts with a new campaign title or on its stored over day (the day after
// its last), and only that exact day restarts it. The day's counters roll over
// on the first opening of a later calendar day.
//
// The pick draws r uniformly in [0, total of the candidates' weights) and takes
// the first candidate whose running sum is above r, so a cell of weight 0 is
// never drawn (unless every candidate weighs 0: then the first is taken).
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/result.h"
#include "platform/net/lazada_utils.h"

namespace catmerge {

enum class LuckyDrawRewardType : std::int32_t { DrawKeys = 0, PhoneKeys = 1, PartnerKeys = 2, Nothing = 3 };

struct LotteryProbability {
    std::int32_t Id = 0;
    std::string Icon;
    std::string Des;
    std::int32_t RewardType = 0;
    std::int32_t RewardCount = 0;
    std::int32_t Chance = 0;
};

struct LuckyDrawPhone {
    std::string title;
    std::string phoneTitle;
    std::string phoneIcon;
    std::string lazadaTitle;
    std::string lazadaIcon;
    std::vector<LotteryProbability> lotteryProbabilities;
};

struct LuckyDrawData {
    std::string config;
    std::string gameCode;
    std::int64_t id = 0;
    std::string prdId;
    std::int32_t showLazada = 0;
    // Set after the partner request, never sent.
    LazadaBean lazadaBean;
};

enum class LuckyDrawTaskType : std::int32_t { Partner = 0, SignIn = 1 };

struct LuckyDrawTask {
    std::string TaskName;
    std::int32_t TaskType = 0;
    std::int32_t TaskTarget = 0;
    std::int32_t TaskProgress = 0;
    std::int32_t RewardCount = 0;
};

using Json = nlohmann::ordered_json;

// Throw json_fields::JsonFieldError on a member of the wrong type.
void fromJson(const Json& json, LotteryProbability& out);
void fromJson(const Json& json, LuckyDrawData& out);
void fromJson(const Json& json, LuckyDrawPhone& out);

engine::Result<LuckyDrawData> readLuckyDrawData(const Json& data);
engine::Result<LuckyDrawPhone> readLuckyDrawPhone(const std::string& config);
// The partner is asked only when the campaign text holds "showLazada": 1.
bool luckyDrawAsksPartner(const std::string& config);

// The partner check's reply data: a whole number, as a JSON number or as its
// decimal text; anything else is no answer.
std::optional<std::int64_t> readPartnerDone(const Json& data);

namespace lucky_draw {

inline constexpr int kPhoneGoal = 10;
inline constexpr int kPartnerGoal = 20;
inline constexpr int kDailySpins = 15;
inline constexpr int kRunDays = 7;
// Phone-key cells stay candidates up to this many phone keys, partner-key cells
// up to this many partner keys.
inline constexpr int kPhoneCandidateMax = kPhoneGoal - 2;
inline constexpr int kPartnerCandidateMax = kPartnerGoal - 2;
// The first-visit guide's spin lands on this cell (1-based), or on the last
// when there are fewer.
inline constexpr int kGuideCell = 6;

struct LocalDate {
    int year = 0;
    int month = 0;
    int day = 0;

    auto operator<=>(const LocalDate&) const = default;
    bool isSet() const { return year != 0; }
};

// Today on the device's local calendar (the wall clock and its time zone).
LocalDate today();
LocalDate addDays(LocalDate date, int days);
// "2026.12.27"; plain decimal numbers.
std::string dotted(LocalDate date);

// Indices of the cells that may be drawn with these counts, in cell order.
std::vector<int> candidates(const std::vector<LotteryProbability>& cells, int phonekey, int lazadakey);
// Sum of the candidates' weights (a negative weight counts as 0).
std::int64_t weightTotal(const std::vector<LotteryProbability>& cells, const std::vector<int>& candidates);
// The cell r picks among the candidates; -1 when there is none.
int pick(const std::vector<LotteryProbability>& cells, const std::vector<int>& candidates, std::int64_t r);

// The cell the guide's spin lands on (0-based); -1 without cells.
int guideCell(std::size_t cellCount);

}  // namespace lucky_draw

}  // namespace catmerge
