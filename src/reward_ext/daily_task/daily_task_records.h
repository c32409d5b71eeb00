// SPDX-License-Identifier: MIT
// The records of the daily-task page: the page's data (its tasks are TaskInfo
// rows, the ladder's steps the withdraw service's WithdrawAmount).
//
// `totalScore` may come as a JSON number or as text holding a decimal number
// ("12.5"); both read as the number. Anything else, a text that is no number
// included, makes the record unreadable.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/result.h"
#include "reward/withdraw/withdraw_records.h"
#include "reward_ext/frame/campaign_records.h"

namespace catmerge {

struct KDData_DailyTask {
    std::int32_t days = 0;
    std::int32_t remainDays = 0;
    double totalScore = 0;
    std::string withdrawType;
    std::string withdrawTypeIcon;
    std::vector<TaskInfo> tasks;
    std::vector<WithdrawAmount> withdrawAmounts;
};

using DailyTaskData = std::shared_ptr<KDData_DailyTask>;

void fromJson(const nlohmann::ordered_json& json, KDData_DailyTask& out);
engine::Result<KDData_DailyTask> parseDailyTask(const nlohmann::ordered_json& data);

// The ladder's fill for a total: a whole share for each step reached (total
// at or above its amount), then the part of the way to the first step above
// it; 0 without steps. A step no higher than the one before it counts as
// reached or not, never as a division by its width.
float LadderFill(double totalScore, const std::vector<WithdrawAmount>& steps);

}  // namespace catmerge
