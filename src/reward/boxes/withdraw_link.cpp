// SPDX-License-Identifier: MIT
// The reward popup's one call into the withdraw page: the payout it offered
// opens the withdraw page, whose own result toasts tell the player the rest.
#include <memory>

#include "reward/boxes/qz_reward_view.h"
#include "reward/withdraw/qz_withdraw_view.h"

namespace catmerge {

void OpenWithdrawPageForPayout(const QZWithdrawInfo& info) {
    QZWithdrawView::ShowView(std::make_shared<QZWithdrawInfo>(info), [] {});
}

}  // namespace catmerge
