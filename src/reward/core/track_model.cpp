// SPDX-License-Identifier: MIT
#include "reward/core/track_model.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "platform/bridge/bridge_text.h"
#include "platform/bridge/platform_util.h"

namespace catmerge {

// Hands analytics events to the platform bridge and sorts the answers that come back. ReportEvent
// and ReportUserProfile wrap their two callbacks in a handler that ends in HandleAnswer, which
// looks at the first piece alone; an answer without pieces is judged whole. An empty callback is
// skipped.
void TrackModel::HandleAnswer(const std::string& answer, const Action& success, const Action& fail) {
    auto parts = splitAnswer(answer);
    const std::string& status = parts.empty() ? answer : parts.front();
    if (status == "0") {
        if (fail) fail();
    } else if (status == "1") {
        if (success) success();
    }
}

void TrackModel::ReportEventLogged(const std::string& eventName, const TrackValues& values) {
    // Name and values are copied into the callback, as the answer may arrive after the caller's
    // own are gone.
    ReportEvent(eventName, values, [eventName, values] {
        nlohmann::ordered_json json(values);
        engine::Log::info("<color=#808080>" + eventName + " " + json.dump() + "</color>");
    });
}

void TrackModel::ReportEvent(const std::string& eventName, const TrackValues& values, Action success, Action fail) {
    PlatformUtil::GetInstance().ReportEvent(
        eventName, values, [success = std::move(success), fail = std::move(fail)](const std::string& answer) {
            HandleAnswer(answer, success, fail);
        });
}

// The two actions are left unnamed and dropped here; the bridge call is given no answer handler.
void TrackModel::ReportAFEvent(const std::string& eventName, const TrackValues& values, Action, Action) {
    PlatformUtil::GetInstance().ReportAFEvent(eventName, values);
}

void TrackModel::ReportUserProfile(const TrackValues& userData, Action success, Action fail) {
    PlatformUtil::GetInstance().ReportUserProfile(
        userData, [success = std::move(success), fail = std::move(fail)](const std::string& answer) {
            HandleAnswer(answer, success, fail);
        });
}

}  // namespace catmerge
