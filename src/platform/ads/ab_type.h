// SPDX-License-Identifier: MIT
// Pacing scenes of interstitial ads. The pacing store keys each scene by its
// number written in decimal ("-1" for COMMON), so the numbers are stored data.
#pragma once

#include <string>

namespace catmerge {

enum class ABType : int {
    COMMON = -1,
    COMMON_INTER = 0,
    ITEM_FRAGMENT = 1,
    COMBINE = 2,
    ACHIEVEMENT = 3,
    FLY_CHEST = 4,
    FAIL1 = 5,
    FAIL2 = 6,
    ICON_ONOFF = 7,
    STARTUP = 8,
    GIFT_EGG = 9,
};

inline std::string abTypeKey(ABType type) { return std::to_string(static_cast<int>(type)); }

}  // namespace catmerge
