// SPDX-License-Identifier: MIT
// SDKReport: the reward layer's catalogue of its own core events, one
// operation per event, each sent through TrackModel.
//
// Amounts and intervals are written in one fixed, culture-independent form
// (number_text.h): two decimals with a "." and no group separators, so that
// "interval" reads 1.50 on every device.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "reward/core/track_model.h"

namespace catmerge {

struct SDKReportEvent {
    static constexpr const char* login = "sdk_login";
    static constexpr const char* adRebate = "ad_rebate";
    static constexpr const char* double_reward = "sdk_double_reward";
    static constexpr const char* online_time = "online_time";
    static constexpr const char* achievement_ad_click = "achievement_ad_click";
    static constexpr const char* achievement_ad_show = "achievement_ad_show";
    static constexpr const char* achievement_ad_success = "achievement_ad_success";
    static constexpr const char* achievement_ad_failed = "achievement_ad_failed";
    static constexpr const char* game_pass = "game_pass";
    static constexpr const char* game_in = "game_in";
    static constexpr const char* key_event = "key_event";
    static constexpr const char* reward_get = "reward_get";
    static constexpr const char* page_take = "page_take";
    static constexpr const char* lucky_wheel_play = "lucky_wheel_play";
    // the withdraw page and its wallet forms
    static constexpr const char* withdraw_show = "withdraw_show";
    static constexpr const char* withdraw_quit = "withdraw_quit";
    static constexpr const char* withdraw_success = "withdraw_success";
    static constexpr const char* email_send = "email_send";
    static constexpr const char* PagBank_Tips_Show = "PagBank_Tips_Show";
    static constexpr const char* PagBank_Click = "PagBank_Click";
};

class SDKReport {
public:
    static constexpr const char* kAdRebateCountKey = "ad_rebate_count";

    // Logs the event in grey for the log view and sends it with no callbacks;
    // no values send an empty object.
    static void Report(const std::string& eventName, const std::optional<TrackValues>& values = std::nullopt);

    static void TrackLogin(double interval, bool isSuccessful);
    static void TrackOnlineTime(int time);
    // Counts a successful settlement first, then reports the stored count.
    static void TrackAdRebate(double interval, bool isSuccessful);
    static void TrackDoubleReward(double interval, const std::string& pageName);
    static void AchievementAdClick();
    static void AchievementAdShow();
    static void AchievementAdSuccess();
    static void AchievementAdFailed();
    // Puts "level" into `values` (the caller's map is changed), then reports.
    static void TrackGamePass(int level, TrackValues* values = nullptr);
    static void TrackGameIn(int level, TrackValues* values = nullptr);
    // "key_event<i>" with "key1" = entry i (1-based) for each non-empty entry,
    // as an analytics and as an attribution event.
    static void TrackKeyEvent(const std::vector<std::string>* values);

    static int AdRebateAddCount();
    static void SetAdRebateAddCount(int count);
};

}  // namespace catmerge
