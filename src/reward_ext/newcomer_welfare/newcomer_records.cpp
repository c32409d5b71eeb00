// SPDX-License-Identifier: MIT
#include "reward_ext/newcomer_welfare/newcomer_records.h"

#include <charconv>
#include <cmath>

#include "common/json_fields.h"
#include "reward/core/player_info.h"
#include "reward_ext/frame/campaign_records.h"

namespace catmerge {

namespace {

using json_fields::read;

// Accepts only text that is entirely one integer in range: "86400" and "-5" read, while "", "12h",
// " 5" and "+5" do not, as from_chars skips no blanks and takes no plus sign.
std::optional<std::int64_t> integerText(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

void fromJson(const nlohmann::ordered_json& json, QZNewcomerTaskItem& out) {
    read(json, "amount", out.amount);
    read(json, "currentLevel", out.currentLevel);
    read(json, "day", out.day);
    read(json, "gameCode", out.gameCode);
    read(json, "id", out.id);
    read(json, "levels", out.levels);
    read(json, "taked", out.taked);
    read(json, "title", out.title);
    read(json, "video", out.video);
}

void fromJson(const nlohmann::ordered_json& json, QZnewcomerTask& out) {
    read(json, "amount", out.amount);
    read(json, "initAmount", out.initAmount);
    read(json, "leftTime", out.leftTime);
    read(json, "duration", out.duration);
    read(json, "taskList", out.taskList);
    read(json, "withdraw", out.withdraw);
    read(json, "withdrawAmount", out.withdrawAmount);
}

// The text is parsed again at each call, and a record that did not pass through parseNewcomerTask
// yields 0 if its text is unreadable.
std::int64_t QZnewcomerTask::LeftSeconds() const { return integerText(leftTime).value_or(0); }

engine::Result<QZnewcomerTask> parseNewcomerTask(const nlohmann::ordered_json& data) {
    auto task = readCampaignRecord<QZnewcomerTask>(data);
    if (!task) return task;
    // Checked here because LeftSeconds would turn bad text into 0, which looks like a campaign
    // that has run out.
    if (!integerText(task->leftTime))
        return engine::Error{"member leftTime \"" + task->leftTime + "\" is not a whole number of seconds"};
    return task;
}

// 172799 seconds give 1 and 172800 give 2; a negative time of less than a day gives 0.
int WholeDaysLeft(double seconds) { return static_cast<int>(static_cast<float>(seconds) / 86400.0f); }

int NewcomerCounter(const std::string& gameCode) { return PlayerInfo::GetNewcomerWelfareData(gameCode); }

float NewcomerFill(double part, double whole) {
    // Written as a negated comparison so that a NaN whole also gives 0. The result has no upper
    // limit: 3 of 2 gives 1.5.
    if (!(whole > 0) || !std::isfinite(part)) return 0;
    return static_cast<float>(part / whole);
}

}  // namespace catmerge
