// SPDX-License-Identifier: MIT
// The ad-control configuration: records filled from JSON by member name.
//
// Members a record does not know are ignored and members missing from the text
// keep the record's initial value; a section that is missing (or null) stays
// absent. A member of the wrong type (a text where a number goes, a fraction
// where a whole number goes) is an error: parseAbCtlCtg throws
// std::invalid_argument naming the member, and the caller decides what to do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace catmerge {

// One pacing scene.
struct SpecialAdCtg {
    std::int32_t firstNoRewardAd = 0;
    std::int32_t timeGapAd = 0;
    std::int32_t commonInterCtl = 1;
    std::int32_t triggerInterAdTimes = 0;
    std::int32_t firstFreeInterAdTimes = 0;
    std::int32_t minScoreAd = 0;
    std::int32_t minScoreAppear = 0;
};

struct FlyChestCtg : SpecialAdCtg {
    std::int32_t refreshSeconds = 0;
};

struct IconOnOffCtg {
    std::int32_t gameItemExchange = 0;
    std::int32_t coinExchange = 0;
    std::int32_t specialReward = 0;
};

struct StartupCtg {
    std::int32_t interAd = 0;
    std::int32_t firstInterAd = 0;
};

struct CommonAdCtg {
    std::int32_t timeGapAd = 0;
    std::optional<SpecialAdCtg> itemFragment;
    std::optional<SpecialAdCtg> boss;
    std::int32_t isUserSameFreeInterAdEnter = 0;
    std::int32_t commonFreeInterAdCount = 0;
    std::optional<SpecialAdCtg> qipan;
    std::optional<SpecialAdCtg> giftEgg;
    std::optional<FlyChestCtg> flyChest;
    std::optional<SpecialAdCtg> fail1;
    std::optional<SpecialAdCtg> fail2;
    std::optional<IconOnOffCtg> icon;
    std::optional<StartupCtg> startup;
};

struct AbCtlCtg {
    std::string userTag;
    float ratio = 0;
    std::optional<CommonAdCtg> ctl;
};

struct AbCtlsCtg {
    std::vector<AbCtlCtg> abCtls;
};

// The configuration used when the preferences hold none.
const std::string& builtInAbCtgText();

// Throws std::invalid_argument for text that is no JSON object or a member of
// the wrong type.
AbCtlCtg parseAbCtlCtg(std::string_view text);

}  // namespace catmerge
