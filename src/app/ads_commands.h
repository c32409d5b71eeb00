// SPDX-License-Identifier: MIT
// Script commands of ad presentation and interstitial pacing:
//   `ads state`           the pacing store (configuration tag, common gap, and per
//                         scene the last interstitial time, run counter and total),
//                         whether an overlay time-out is pending, and what the
//                         plays asked by these commands have heard so far
//   `ads reward TAG`      a rewarded ad through the presenter
//   `ads inter TAG [SCENE]` an interstitial chance under the common rule, or the
//                         scene rule of SCENE (giftEgg, qipan, boss, itemFragment)
#pragma once

#include "app/driver.h"
#include "app/session.h"

namespace app {

void addAdsCommands(Driver& driver, Session& session);

}  // namespace app
