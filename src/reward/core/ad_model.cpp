// SPDX-License-Identifier: MIT
#include "reward/core/ad_model.h"

#include <algorithm>
#include <array>
#include <limits>

#include "common/process_state.h"
#include "engine/log.h"
#include "platform/bridge/platform_util.h"
#include "reward/core/frame_const.h"
#include "reward/core/player_info.h"
#include "reward/view/sdk_ui_manager.h"

namespace catmerge {

namespace {

// Starts ads through PlatformUtil and turns the event names that come back into callbacks that run
// at most once. Play clears the finished flag, puts up the AdLoad view if asked and routes every
// event to HandleAdEvent. PlayRewarded sits on top of it and reduces the events to a close handler
// that is told whether the ad was earned. The banner calls are separate: they keep a shared show
// count and ignore entrances that bannerAllowed refuses.
constexpr std::array<std::string_view, 8> kEventNames = {
    "loadShow", "loadFail", "close", "click", "willShow", "willShowFail", "playFinish", "rewardFinish",
};

}  // namespace

std::string_view toString(AdType type) {
    switch (type) {
    case AdType::reward: return "reward";
    case AdType::Interstitial: return "Interstitial";
    }
    // Reached only by a value outside the enum, which gives an empty name.
    return {};
}

std::string_view toString(BannerType type) {
    switch (type) {
    case BannerType::size_32050: return "size_32050";
    case BannerType::size_32090: return "size_32090";
    case BannerType::size_30050: return "size_30050";
    case BannerType::size_smart: return "size_smart";
    }
    return {};
}

// The enum value is the index into kEventNames, and adCallbackTypeFromName casts back the other
// way, so the table and the enum must keep the same order. Value 2, for example, is "close".
std::string_view toString(adCallbackType type) {
    auto i = static_cast<std::size_t>(type);
    return i < kEventNames.size() ? kEventNames[i] : std::string_view{};
}

std::optional<adCallbackType> adCallbackTypeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kEventNames.size(); ++i)
        if (kEventNames[i] == name) return static_cast<adCallbackType>(i);
    return std::nullopt;
}

const std::vector<std::string>& AdModel::BannerFilter() {
    static const std::vector<std::string> filter = {"Log", "Loading", "FloatBox", "BubbleBox", "AdLoad"};
    return filter;
}

void AdModel::Play(const std::string& adPlacement, AdType adType, BannerType bannerType,
                   std::shared_ptr<AdCallbacks> callbacks, bool sdkInvoke) {
    engine::Log::info("广告播放调用-> adPlacement = " + adPlacement + ", adType = " + std::string(toString(adType)));
    // The flag is shared by all plays, so it is cleared here to let the finish of this ad be
    // counted.
    isReward = false;
    // Shown before the platform is called, so that an event arriving straight away already finds
    // the view to hide.
    if (sdkInvoke) SDKUIManager::Instance().ShowView(SceneType::AdLoad, nullptr);
    PlatformUtil::GetInstance().PlayAd(adPlacement, std::to_string(static_cast<int>(adType)),
                                       std::string(toString(bannerType)),
                                       [callbacks = std::move(callbacks), sdkInvoke](const std::string& event) {
                                           HandleAdEvent(event, callbacks, sdkInvoke);
                                       });
}

void AdModel::PlayRewarded(const std::string& adPlacement, RewardedAdHandlers handlers) {
    auto shared = std::make_shared<RewardedAdHandlers>(std::move(handlers));
    // Belongs to this call alone, unlike the static isReward, so another play cannot change its
    // result.
    auto earned = std::make_shared<bool>(false);
    auto callbacks = std::make_shared<AdCallbacks>();
    (*callbacks)[adCallbackType::loadShow] = [] {};
    (*callbacks)[adCallbackType::loadFail] = [shared] {
        if (shared->loadFail) shared->loadFail();
    };
    (*callbacks)[adCallbackType::willShowFail] = [shared] {
        if (shared->showFail) shared->showFail();
    };
    (*callbacks)[adCallbackType::playFinish] = [earned] { *earned = true; };
    (*callbacks)[adCallbackType::rewardFinish] = [earned] { *earned = true; };
    (*callbacks)[adCallbackType::close] = [shared, earned] {
        // Reads the flag at the moment of closing: playFinish or rewardFinish followed by close
        // gives true, close alone gives false. A finish event that comes after close no longer
        // changes the answer.
        if (shared->close) shared->close(*earned);
    };
    Play(adPlacement, AdType::reward, BannerType::size_smart, std::move(callbacks), true);
}

void AdModel::HandleAdEvent(const std::string& eventText, const std::shared_ptr<AdCallbacks>& callbacks,
                            bool sdkInvoke) {
    // Done before the name is parsed, so even an unknown event takes the loading view down.
    if (sdkInvoke) SDKUIManager::Instance().HideView(SceneType::AdLoad);
    std::optional<adCallbackType> event = adCallbackTypeFromName(eventText);
    if (!event) {
        engine::Log::warning("ad event ignored, not a known event: " + eventText.substr(0, 64));
        return;
    }
    // One ad can send both finish events. The first adds 1 to the newcomer task and sets the flag;
    // the second finds it set and adds nothing. This happens even without callbacks.
    if ((*event == adCallbackType::playFinish || *event == adCallbackType::rewardFinish) && !isReward) {
        isReward = true;
        PlayerInfo::AddNewcomerWelfareData(NewcomerWelfareTaskType::ad_num, 1);
    }
    if (!callbacks) return;
    auto it = callbacks->find(*event);
    // A repeated event also ends here, because its entry was erased the first time.
    if (it == callbacks->end()) return;
    // Taken out before it runs, so an action that plays again or re-enters sees it gone.
    std::function<void()> action = std::move(it->second);
    callbacks->erase(it);
    if (action) action();
}

bool AdModel::bannerAllowed(const std::string& entrance) {
    // Both showing and hiding pass this check, so a refused entrance changes neither the banner
    // nor the count.
    const auto& login = FrameConst::loginInfo;
    if (!login || login->configDto.gameScenesMap.daily_task != 1) return false;
    const auto& filter = BannerFilter();
    return std::find(filter.begin(), filter.end(), entrance) == filter.end();
}

void AdModel::ShowBanner(const std::string& entrance) {
    if (!bannerAllowed(entrance)) return;
    // Raises the count only while it is 0 or less, so repeated shows do not go beyond 1. After two
    // hides from 0 the count is -2, and the banner shows again on the third call: -1, 0, 1.
    if (showBannerCount <= 0) ++showBannerCount;
    if (showBannerCount >= 1) PlatformUtil::GetInstance().ShowBanner();
}

void AdModel::HideBanner(const std::string& entrance) {
    if (!bannerAllowed(entrance)) return;
    // Stops at the smallest 32-bit value, since going below it would overflow a signed integer.
    // The platform is told to hide whatever the count is.
    if (showBannerCount > std::numeric_limits<std::int32_t>::min()) --showBannerCount;
    PlatformUtil::GetInstance().HideBanner();
}

void AdModel::ResetForTests() {
    isReward = false;
    showBannerCount = 0;
}

// The banner count and the paid flag of an old app's ads are not the new one's.
CATMERGE_PROCESS_STATE_PROBED(
    AdModel, StateLayer::Reward, [] { AdModel::ResetForTests(); },
    [] {
        // Sets both fields to values the reset must undo, and the check after it confirms that it
        // did. A new static field belongs in the reset, here and in the check.
        AdModel::isReward = true;
        AdModel::showBannerCount = 1;
    },
    [] { return !AdModel::isReward && AdModel::showBannerCount == 0; });

}  // namespace catmerge
