// SPDX-License-Identifier: MIT
// Ad placement tags of the game. A tag travels unchanged to the Java layer as
// the ad placement and comes back as the payload of EV_AD_FINISH.
#pragma once

namespace catmerge {

struct ADType {
    static constexpr const char* GET_REWARD = "get_reward";
    static constexpr const char* NO_THANKS = "no_thanks";
    static constexpr const char* INTER_CHEST = "inter_chest";
    static constexpr const char* CHEST_NO_THANKS = "chest_no_thanks";
    // Defined for the Java layer's placement table; the game never asks for them.
    static constexpr const char* ENTER_MAIN = "enter_main";
    static constexpr const char* SIGNIN = "signin";
    static constexpr const char* ACHIEVE = "achieve";
};

}  // namespace catmerge
