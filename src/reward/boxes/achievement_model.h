// SPDX-License-Identifier: MIT
// The achievement activity's client: a reward box each time the player reaches
// the next score step of a server-side list.
//
// AchievementModel makes three requests of the game service and opens no view
// of its own (its caller shows the result, for example through the settlement):
//   GetData      "/api/game/achievement/start"     the steps and the claimed count
//   ReachReward  "/api/game/achievement/finished"  claims the next box
//   DoubleReward "/api/game/doubles"               doubles the last claim after an ad
// Unlike the mini-game models it is no ZOZIV::ViewModel: it keeps no reply, no
// listener and no view key, so a failed claim can simply be tried again. Its
// four ad operations only report the achievement ad's analytics events.
//
// Every request ends in exactly one callback. A refusal, a transport failure
// and a reply that cannot be read hide the loading overlay first, then call
// fail (a refusal's "msg", "" when it has none). A success syncs the balance
// the reply carries (a reply without one syncs nothing), calls success and
// then hides the overlay, also when the caller's handler throws. Callbacks of
// a request still in flight when the process state is reset do nothing.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reward/view/kd_records.h"

namespace catmerge {

struct KDAchievementConfig {
    // The score steps, one per box, in box order.
    std::vector<std::int32_t> scores;
};

struct KDData_Achievement : KDDataCommon {
    std::optional<KDAchievementConfig> config;

    // The number of the next box, counting from 1: (claimed mod steps) + 1;
    // 0 without steps.
    int nextBox() const;
    // The number of the box the last claim took, counting from 1 (claimed mod
    // steps, 0 read as the last box); 0 without steps or claims.
    int claimedBox() const;
};

void fromJson(const Json& json, KDAchievementConfig& out);
void fromJson(const Json& json, KDData_Achievement& out);
// For logs and the host: the record as JSON (an absent part is null).
Json toJson(const KDData_Achievement& data);

class AchievementModel {
public:
    using Success = std::function<void(const KDData_Achievement&)>;
    using Fail = std::function<void(const std::string&)>;

    static constexpr std::string_view kStartPath = "/api/game/achievement/start";
    static constexpr std::string_view kFinishedPath = "/api/game/achievement/finished";
    static constexpr std::string_view kDoublesPath = "/api/game/doubles";

    static AchievementModel& Instance();
    // The instance if one was made.
    static AchievementModel* Peek();

    AchievementModel();

    void GetData(bool showLoading, Success success, Fail fail);
    void ReachReward(bool showLoading, Success success, Fail fail);
    // Adds the doubling's award to `data`'s and hands `data` back with doubles 0
    // and the new balance.
    void DoubleReward(bool showLoading, KDData_Achievement data, Success success, Fail fail);

    void AdClick();
    void AdShow();
    void AdSuccess();
    void AdFailed();

    void ShowLoading();
    void HideLoading();

private:
    // How a successful reply's data becomes the record handed to success.
    using Read = std::function<engine::Result<KDData_Achievement>(const Json& data)>;

    void send(std::string_view path, std::string body, bool showLoading, Read read, Success success, Fail fail);

    // Reads as gone once this instance is.
    std::shared_ptr<AchievementModel*> m_token;
};

}  // namespace catmerge
