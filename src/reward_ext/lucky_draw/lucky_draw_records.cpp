// SPDX-License-Identifier: MIT
#include "reward_ext/lucky_draw/lucky_draw_records.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>

#include "common/json_fields.h"
#include "common/wall_time.h"
#include "reward_ext/frame/campaign_records.h"

namespace catmerge {

using json_fields::read;

// Reads the lucky draw's JSON into records and does the date and draw arithmetic, keeping no state
// of its own. A reply goes through readLuckyDrawData, its config text through readLuckyDrawPhone,
// and the resulting cells through candidates, weightTotal and pick. Those last three work on
// positions in the cell list, so they must be given the same list, unchanged between calls. Only
// today reads the clock; the other functions depend on their arguments alone.
void fromJson(const Json& json, LotteryProbability& out) {
    read(json, "Id", out.Id);
    read(json, "Icon", out.Icon);
    read(json, "Des", out.Des);
    read(json, "RewardType", out.RewardType);
    read(json, "RewardCount", out.RewardCount);
    read(json, "Chance", out.Chance);
}

void fromJson(const Json& json, LuckyDrawData& out) {
    read(json, "config", out.config);
    read(json, "gameCode", out.gameCode);
    read(json, "id", out.id);
    read(json, "prdId", out.prdId);
    read(json, "showLazada", out.showLazada);
}

void fromJson(const Json& json, LuckyDrawPhone& out) {
    read(json, "title", out.title);
    read(json, "phoneTitle", out.phoneTitle);
    read(json, "phoneIcon", out.phoneIcon);
    read(json, "lazadaTitle", out.lazadaTitle);
    read(json, "lazadaIcon", out.lazadaIcon);
    read(json, "lotteryProbabilities", out.lotteryProbabilities);
}

engine::Result<LuckyDrawData> readLuckyDrawData(const Json& data) { return readCampaignRecord<LuckyDrawData>(data); }

engine::Result<LuckyDrawPhone> readLuckyDrawPhone(const std::string& config) {
    // With exceptions off, bad text gives a discarded value instead of a throw, which the next
    // line turns into an error.
    const Json json = Json::parse(config, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return engine::Error{"the campaign's config is not a JSON object"};
    auto campaign = readCampaignRecord<LuckyDrawPhone>(json);
    if (campaign && campaign.value().lotteryProbabilities.empty())
        return engine::Error{"the campaign has no turntable cells"};
    return campaign;
}

bool luckyDrawAsksPartner(const std::string& config) {
    const Json json = Json::parse(config, nullptr, false);
    // A discarded parse is not an object either, so this test covers broken text too.
    if (!json.is_object()) return false;
    auto it = json.find("showLazada");
    // Only an integer 1 counts; "1", 1.0 and true do not. The type is tested before get reads the
    // value.
    return it != json.end() && it->is_number_integer() && it->get<std::int64_t>() == 1;
}

std::optional<std::int64_t> readPartnerDone(const Json& data) {
    if (data.is_number_integer()) return data.get<std::int64_t>();
    if (data.is_number_unsigned()) {
        const auto u = data.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (data.is_number_float()) {
        const double d = data.get<double>();
        // 3.0 passes and 3.5 does not. The 9e15 limit lies just below 2^53, up to which a double
        // holds each whole number exactly, so the cast loses nothing.
        if (!std::isfinite(d) || d != std::trunc(d) || std::abs(d) > 9e15) return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    if (!data.is_string()) return std::nullopt;
    // from_chars reads the C locale's digits whatever the process locale.
    const std::string& text = data.get_ref<const std::string&>();
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12" gives 12, while "12a", " 12", "+12" and an empty text
    // give no answer. Overflow sets ec.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

namespace lucky_draw {

LocalDate today() {
    const auto local = static_cast<std::int64_t>(std::floor(utcNow())) + utcOffsetNow();
    // Division must round down, also before 1970: -1 second gives (-1 - 86399) / 86400 = -1, the
    // last day of 1969, where plain division would give day 0.
    const std::chrono::sys_days days{std::chrono::days{local >= 0 ? local / 86400 : (local - 86399) / 86400}};
    const std::chrono::year_month_day ymd{days};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

// Goes through a day count so that months and years carry: 2026.12.27 plus 7 days is 2027.1.3.
// Needs a real date; an unset LocalDate has month 0.
LocalDate addDays(LocalDate date, int days) {
    const std::chrono::year_month_day ymd{std::chrono::year{date.year},
                                          std::chrono::month{static_cast<unsigned>(date.month)},
                                          std::chrono::day{static_cast<unsigned>(date.day)}};
    const std::chrono::year_month_day out{std::chrono::sys_days{ymd} + std::chrono::days{days}};
    return {static_cast<int>(out.year()), static_cast<int>(static_cast<unsigned>(out.month())),
            static_cast<int>(static_cast<unsigned>(out.day()))};
}

std::string dotted(LocalDate date) {
    return std::to_string(date.year) + "." + std::to_string(date.month) + "." + std::to_string(date.day);
}

// With 8 phone keys a phone cell is still in, with 9 it is out; for partner keys the step is from
// 18 to 19. A type outside the enum matches no test, so the result can be empty.
std::vector<int> candidates(const std::vector<LotteryProbability>& cells, int phonekey, int lazadakey) {
    std::vector<int> out;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto type = static_cast<LuckyDrawRewardType>(cells[i].RewardType);
        const bool candidate = type == LuckyDrawRewardType::DrawKeys || type == LuckyDrawRewardType::Nothing ||
                               (type == LuckyDrawRewardType::PhoneKeys && phonekey <= kPhoneCandidateMax) ||
                               (type == LuckyDrawRewardType::PartnerKeys && lazadakey <= kPartnerCandidateMax);
        if (candidate) out.push_back(static_cast<int>(i));
    }
    return out;
}

// Sums in 64 bits, as 32-bit weights could overflow together. The clamp at 0 must match the one in
// pick, or r would not fit its running sum.
std::int64_t weightTotal(const std::vector<LotteryProbability>& cells, const std::vector<int>& candidates) {
    std::int64_t total = 0;
    for (int i : candidates) total += std::max<std::int32_t>(0, cells[static_cast<std::size_t>(i)].Chance);
    return total;
}

// Weights 10, 0, 30 total 40: r from 0 to 9 takes the first, 10 to 39 the third.
int pick(const std::vector<LotteryProbability>& cells, const std::vector<int>& candidates, std::int64_t r) {
    if (candidates.empty()) return -1;
    std::int64_t sum = 0;
    for (int i : candidates) {
        sum += std::max<std::int32_t>(0, cells[static_cast<std::size_t>(i)].Chance);
        if (r < sum) return i;
    }
    // Only when every weight is 0 (r is then 0) or r lies outside the total.
    return candidates.front();
}

// Counts over all cells, not candidates: 8 cells give index 5, 4 cells give 3.
int guideCell(std::size_t cellCount) {
    if (cellCount == 0) return -1;
    return static_cast<int>(std::min<std::size_t>(kGuideCell, cellCount)) - 1;
}

}  // namespace lucky_draw

}  // namespace catmerge
