// SPDX-License-Identifier: MIT
#include "reward_ext/frame/sdk_extends_report.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"

namespace catmerge {

// The line is logged before sending, so it shows an attempt and not a success, unlike the line of
// ReportExtendsPageEvent. Both steps use the same copy, so the log shows the values that are
// handed on.
void SDKExtendsReport::Report(const std::string& eventName, const std::optional<TrackValues>& values) {
    TrackValues sent = values.value_or(TrackValues{});
    engine::Log::info("<color=#808080>" + eventName + " " + nlohmann::ordered_json(sent).dump() + "</color>");
    TrackModel::ReportEvent(eventName, sent);
}

void SDKExtendsReport::TrackInviteEntranceClick() { Report(SDKExtendsReportEvent::invite_entrance_click); }
void SDKExtendsReport::TrackInviteEntranceShow() { Report(SDKExtendsReportEvent::invite_entrance_show); }
void SDKExtendsReport::TrackInvitePageShow() { Report(SDKExtendsReportEvent::invite_page_show); }
void SDKExtendsReport::TrackInviteClick() { Report(SDKExtendsReportEvent::invite_click); }

// Goes to ReportAFEvent and writes no log line here. Missing values become an empty map.
void SDKExtendsAFReport::Report(const std::string& eventName, const std::optional<TrackValues>& values) {
    TrackModel::ReportAFEvent(eventName, values.value_or(TrackValues{}));
}

}  // namespace catmerge
