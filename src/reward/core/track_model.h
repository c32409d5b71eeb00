// SPDX-License-Identifier: MIT
// TrackModel: the one sink of analytics. The game's catalogue, the reward
// layer and the campaign pages hand their events here; they go to the Java
// layer (reportEvent, reportAFEvent, reportUserProfile) through the bridge.
//
// Reporting never fails toward the caller: an answer "0" reaches `fail` only
// when one was passed, and a failed Java call loses the event with a warning.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace catmerge {

// Parameters travel to the Java layer as one JSON object of string values.
using TrackValues = std::map<std::string, std::string>;

class TrackModel {
public:
    using Action = std::function<void()>;

    static void ReportEvent(const std::string& eventName, const TrackValues& values, Action success = {},
                            Action fail = {});
    // ReportEvent whose success writes a grey developer log line with the
    // event's name and its values as JSON (the reward views' own events).
    static void ReportEventLogged(const std::string& eventName, const TrackValues& values);
    // Attribution event; `success` and `fail` are never called (the Java
    // method does not answer).
    static void ReportAFEvent(const std::string& eventName, const TrackValues& values, Action success = {},
                              Action fail = {});
    static void ReportUserProfile(const TrackValues& userData, Action success = {}, Action fail = {});

    // The answer handling of reportEvent and reportUserProfile: first piece
    // "0" calls fail, "1" calls success, anything else nothing.
    static void HandleAnswer(const std::string& answer, const Action& success, const Action& fail);
};

}  // namespace catmerge
