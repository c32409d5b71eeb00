// SPDX-License-Identifier: MIT
// AdModel: the one way the reward layer and the game play an ad and show or
// hide the banner.
//
// Play hands the request to the Java layer through the bridge, which answers
// once per ad event with the event's name. Each event runs the caller's action
// for it at most once (the action is taken out of the event map as it fires),
// and the first play-finished or reward-finished event of a play counts one
// watched ad for the newcomer tasks. Reward-layer callers pass sdkInvoke true:
// the ad-loading overlay then shows until the first event.
//
// The banner is counted and gated: nothing happens without a login reply,
// while the `daily_task` switch is not 1, or for the overlay views of
// BannerFilter. ShowBanner never raises the count above 1, HideBanner may take
// it below 0 (two hides need two shows before the banner returns).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace catmerge {

enum class AdType : int { reward = 0, Interstitial = 1 };
enum class BannerType : int { size_32050 = 0, size_32090 = 1, size_30050 = 2, size_smart = 3 };
enum class adCallbackType : int {
    loadShow = 0,
    loadFail = 1,
    close = 2,
    click = 3,
    willShow = 4,
    willShowFail = 5,
    playFinish = 6,
    rewardFinish = 7,
};

std::string_view toString(AdType type);
std::string_view toString(BannerType type);
std::string_view toString(adCallbackType type);
// The event of a name the Java layer sends; nullopt for any other text.
std::optional<adCallbackType> adCallbackTypeFromName(std::string_view name);

// A play's actions by event; shared with the caller and consumed by the play.
using AdCallbacks = std::map<adCallbackType, std::function<void()>>;

// What a reward view tells apart of a rewarded ad: it did not load, it did not
// show, or it closed, earned when a play-finished or reward-finished event
// came before the close. Each runs at most once per play; an empty one is skipped.
struct RewardedAdHandlers {
    std::function<void()> loadFail;
    std::function<void()> showFail;
    std::function<void(bool earned)> close;
};

class AdModel {
public:
    static inline bool isReward = false;
    static inline std::int32_t showBannerCount = 0;
    static const std::vector<std::string>& BannerFilter();

    static void Play(const std::string& adPlacement, AdType adType, BannerType bannerType,
                     std::shared_ptr<AdCallbacks> callbacks, bool sdkInvoke);
    // A rewarded ad of a reward view: smart banner size, the ad-loading overlay.
    static void PlayRewarded(const std::string& adPlacement, RewardedAdHandlers handlers);
    // What the bridge's answer handler of one play does with one event text.
    static void HandleAdEvent(const std::string& eventText, const std::shared_ptr<AdCallbacks>& callbacks,
                              bool sdkInvoke);

    static void ShowBanner(const std::string& entrance);
    static void HideBanner(const std::string& entrance);

    static void ResetForTests();

private:
    static bool bannerAllowed(const std::string& entrance);
};

}  // namespace catmerge
