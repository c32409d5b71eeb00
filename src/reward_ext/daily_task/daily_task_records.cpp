// SPDX-License-Identifier: MIT
#include "reward_ext/daily_task/daily_task_records.h"

#include <charconv>
#include <cmath>

#include "common/json_fields.h"
#include "reward_ext/frame/campaign_records.h"

namespace catmerge {

namespace {

using json_fields::JsonFieldError;
using json_fields::read;

// Turns the start reply into a daily-task record and computes how far the ladder's bar is filled.
// Reading goes member by member into a record that already holds defaults, so an absent or null
// total keeps the value passed as fallback. LadderFill is a separate pure calculation over the
// total and the steps.
double decimalMember(const nlohmann::ordered_json& json, const char* name, double fallback) {
    auto it = json.find(name);
    if (it == json.end() || it->is_null()) return fallback;
    if (it->is_number()) return it->get<double>();
    if (!it->is_string()) throw JsonFieldError(std::string("member ") + name + " is not a number");
    const std::string text = it->get<std::string>();
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end check refuses "12.5x". It
    // also accepts "inf" and "nan", which the finite check refuses.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
        throw JsonFieldError(std::string("member ") + name + " \"" + text + "\" is not a decimal number");
    return value;
}

}  // namespace

void fromJson(const nlohmann::ordered_json& json, KDData_DailyTask& out) {
    read(json, "days", out.days);
    read(json, "remainDays", out.remainDays);
    out.totalScore = decimalMember(json, "totalScore", out.totalScore);
    read(json, "withdrawType", out.withdrawType);
    read(json, "withdrawTypeIcon", out.withdrawTypeIcon);
    read(json, "tasks", out.tasks);
    read(json, "withdrawAmounts", out.withdrawAmounts);
}

engine::Result<KDData_DailyTask> parseDailyTask(const nlohmann::ordered_json& data) {
    return readCampaignRecord<KDData_DailyTask>(data);
}

float LadderFill(double totalScore, const std::vector<WithdrawAmount>& steps) {
    if (steps.empty()) return 0;
    const double share = 1.0 / static_cast<double>(steps.size());
    double fill = 0;
    double previous = 0;
    for (const WithdrawAmount& step : steps) {
        // With steps 10, 20, 50 and a total of 35, two steps give 2/3, then (35 - 20) / 30 of a
        // third adds 1/6, so the fill is about 0.83.
        if (totalScore >= step.amount) {
            fill += share;
            previous = step.amount;
            continue;
        }
        const double width = step.amount - previous;
        if (width > 0) fill += (totalScore - previous) / width * share;
        break;
    }
    return static_cast<float>(fill);
}

}  // namespace catmerge
