// SPDX-License-Identifier: MIT
// The reward popup's one call into the withdraw page.
//
// The withdraw page (QZWithdrawView::ShowView with the payout and a success
// callback that does nothing) is built apart from the reward popup; until it is
// part of the build, a payout the popup offers is logged as not opened.
#include "engine/log.h"
#include "reward/boxes/qz_reward_view.h"
#include "reward/core/number_text.h"

namespace catmerge {

void OpenWithdrawPageForPayout(const QZWithdrawInfo& info) {
    engine::Log::error("the withdraw page is not part of this build; the payout of " + number_text::plain(info.amount) +
                       " was not opened");
}

}  // namespace catmerge
