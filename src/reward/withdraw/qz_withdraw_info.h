// SPDX-License-Identifier: MIT
// One cash-out request: what a paying page hands to the withdraw page.
//
// `type` is the payout's business code, sent to the back end by member name;
// the wallet forms fill `withdrawType` on the way (callers pass it empty).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace catmerge {

enum class QZWithdrawType : int {
    invitation = 0,
    daily_task = 1,
    new_user_envelope = 2,
    ad_rebate = 3,
    bonus_pool = 4,
    newcomer_task = 5,
    daily_bonus = 6,
    old_invited = 7,
    new_lucky_wheel = 8,
    coin_wall = 9,
};

struct QZWithdrawInfo {
    // Cash amount in the account's currency.
    double amount = 0;
    QZWithdrawType type = QZWithdrawType::invitation;
    // The withdraw step claimed; pages without steps pass 1.
    std::int32_t id = 1;
    std::string withdrawType;
    std::string payIcon;
};

}  // namespace catmerge
