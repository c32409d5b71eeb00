// SPDX-License-Identifier: MIT
#include "reward/core/sdk_report.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/prefs.h"
#include "platform/bridge/bridge_text.h"
#include "reward/core/number_text.h"

namespace catmerge {

namespace {

std::string flag(bool on) { return on ? "1" : "0"; }

}  // namespace

// Missing values become an empty map, so the log shows "{}" and TrackModel receives a map in
// either case.
void SDKReport::Report(const std::string& eventName, const std::optional<TrackValues>& values) {
    TrackValues params = values.value_or(TrackValues{});
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto& [k, v] : params) json[k] = v;
    // The replace handler substitutes invalid UTF-8 where dump would otherwise throw, so a bad
    // value cannot stop the event before it is sent. Masking covers the log line only; ReportEvent
    // below gets the values as they are.
    engine::Log::info(maskForLog("<color=#737373>上报事件：" + eventName + ", 属性：" +
                                 json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
                                 "</color>"));
    TrackModel::ReportEvent(eventName, params);
}

void SDKReport::TrackLogin(double interval, bool isSuccessful) {
    Report(SDKReportEvent::login,
           TrackValues{{"interval", number_text::fixed2(interval)}, {"is_successful", flag(isSuccessful)}});
}

void SDKReport::TrackOnlineTime(int time) {
    Report(SDKReportEvent::online_time, TrackValues{{"interval", number_text::integer(time)}});
}

void SDKReport::TrackAdRebate(double interval, bool isSuccessful) {
    // Has to come before the report, which reads the stored count again. With 4 stored, a success
    // reports 5 and a failure reports 4.
    if (isSuccessful) SetAdRebateAddCount(AdRebateAddCount() + 1);
    Report(SDKReportEvent::adRebate, TrackValues{{"interval", number_text::fixed2(interval)},
                                                 {"is_successful", flag(isSuccessful)},
                                                 {"ad_rebate_count", number_text::integer(AdRebateAddCount())}});
}

void SDKReport::TrackDoubleReward(double interval, const std::string& pageName) {
    Report(SDKReportEvent::double_reward,
           TrackValues{{"interval", number_text::fixed2(interval)}, {"page_name", pageName}});
}

void SDKReport::AchievementAdClick() { Report(SDKReportEvent::achievement_ad_click); }
void SDKReport::AchievementAdShow() { Report(SDKReportEvent::achievement_ad_show); }
void SDKReport::AchievementAdSuccess() { Report(SDKReportEvent::achievement_ad_success); }
void SDKReport::AchievementAdFailed() { Report(SDKReportEvent::achievement_ad_failed); }

// A null `values` is replaced by a local map, so the event then carries "level" alone. A "level"
// already in the caller's map is overwritten.
void SDKReport::TrackGamePass(int level, TrackValues* values) {
    TrackValues local;
    TrackValues& map = values ? *values : local;
    map["level"] = number_text::integer(level);
    Report(SDKReportEvent::game_pass, map);
}

void SDKReport::TrackGameIn(int level, TrackValues* values) {
    TrackValues local;
    TrackValues& map = values ? *values : local;
    map["level"] = number_text::integer(level);
    Report(SDKReportEvent::game_in, map);
}

// A null list sends nothing.
void SDKReport::TrackKeyEvent(const std::vector<std::string>* values) {
    if (!values) return;
    for (std::size_t i = 0; i < values->size(); ++i) {
        const std::string& entry = (*values)[i];
        if (entry.empty()) continue;
        // The number is the position in the list, and skipped entries still count: {"a", "", "c"}
        // sends key_event1 and key_event3, so a number keeps its meaning when an earlier entry is
        // empty.
        std::string name = std::string(SDKReportEvent::key_event) + std::to_string(i + 1);
        TrackValues params{{"key1", entry}};
        Report(name, params);
        TrackModel::ReportAFEvent(name, params);
    }
}

// Reads the stored preference on each call; 0 stands for a count never written.
int SDKReport::AdRebateAddCount() { return engine::Prefs::current().GetInt(kAdRebateCountKey, 0); }

void SDKReport::SetAdRebateAddCount(int count) { engine::Prefs::current().SetInt(kAdRebateCountKey, count); }

}  // namespace catmerge
