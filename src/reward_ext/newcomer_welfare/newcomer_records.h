// SPDX-License-Identifier: MIT
// The records of the newcomer welfare: the campaign (the task-list reply's
// data) and one of its tasks.
//
// `leftTime` comes as text holding an integer; a campaign whose `leftTime`
// does not read as one is no campaign (parseNewcomerTask refuses it), since
// every countdown and day of the pages is computed from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/result.h"

namespace catmerge {

struct QZNewcomerTaskItem {
    double amount = 0;
    std::int32_t currentLevel = 0;
    std::int32_t day = 0;
    std::string gameCode;
    std::int32_t id = 0;
    std::int32_t levels = 0;
    std::int32_t taked = 0;
    std::string title;
    std::int32_t video = 0;
};

struct QZnewcomerTask {
    double amount = 0;
    double initAmount = 0;
    std::string leftTime;
    std::int32_t duration = 0;
    std::vector<QZNewcomerTaskItem> taskList;
    std::int32_t withdraw = 0;
    double withdrawAmount = 0;

    // `leftTime` in seconds (parseNewcomerTask made sure it reads).
    std::int64_t LeftSeconds() const;
};

using NewcomerTaskData = std::shared_ptr<QZnewcomerTask>;

void fromJson(const nlohmann::ordered_json& json, QZNewcomerTaskItem& out);
void fromJson(const nlohmann::ordered_json& json, QZnewcomerTask& out);
engine::Result<QZnewcomerTask> parseNewcomerTask(const nlohmann::ordered_json& data);

// Whole days in `seconds`, computed as the pages do: in single precision, truncated.
int WholeDaysLeft(double seconds);

// The local counter of a task kind (PlayerInfo); 0 for an unknown kind.
int NewcomerCounter(const std::string& gameCode);

// `part` / `whole` as a fill, 0 when `whole` is not above 0 (never a full bar
// from a missing target).
float NewcomerFill(double part, double whole);

}  // namespace catmerge
