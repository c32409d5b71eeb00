// SPDX-License-Identifier: MIT
// Points-mall service: the offers the ad-rebate points buy, the daily
// clock-in, and the checks and effects of an `ad_rebate` application.
//
// Game service:
//   GET /api/ad_rebate/V1    the page: points (the balance of the ad-rebate coin
//                            kind `adRebate.sysCode`), cash = points / `rate`,
//                            the offers of `campaigns.pointsMall` with the
//                            caller's takes and task progress, clocked in today
//   GET /api/ad_rebate/sign  clocks in once per server day: {day, signResult},
//                            `day` the days clocked in; a repeat that day
//                            answers false and changes nothing
//
// An offer's tasks count: "sign" the days clocked in, "invite" the friends
// bound (pointsMallInvitesBound), "level" the player's game level, which only
// the game knows (the server leaves it to the client and does not check it);
// any other code has no progress here.
//
// The application of business code `ad_rebate` (the withdraw service's
// endpoint, its step id the offer's id) is checked and paid by apply() inside
// the withdraw service's transaction: an unknown offer, an amount that is not
// the offer's (103), an offer used up, a task not complete, or too few points
// unless the offer has `unCheck` 1, are refused with code 105 and change
// nothing; otherwise the points go down by amount × rate (an `unCheck` offer
// takes at most what is there: no balance goes negative) and the take is
// counted, in the same transaction as the application's record, so a repeated
// application pays once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/accounts.h"
#include "backend/api.h"
#include "backend/store.h"
#include "backend/withdraw.h"

namespace backend {

struct PointsMallTask {
    std::string gameCode;
    std::string title;
    std::int64_t levels = 1;
};

struct PointsMallOffer {
    std::int64_t id = 0;
    // 1 cash, 2 gift card, 3 goods.
    int type = 1;
    std::int64_t amount = 0;  // amount units (amount.h)
    std::int64_t maxWithdrawTimes = 1;
    std::string image;
    std::string title;
    std::int64_t goodsId = 0;
    // 3 marks a newcomer offer.
    int resetType = 0;
    // 1: paid without the points check.
    int unCheck = 0;
    std::vector<PointsMallTask> tasks;
};

// `campaigns.pointsMall` of the settings.
struct PointsMallSettings {
    // Points per unit of cash.
    std::int64_t rate = 100;
    std::vector<PointsMallOffer> offers;

    // Reads and checks `campaigns.pointsMall` (unknown members are errors).
    static Result<PointsMallSettings> read(const nlohmann::ordered_json& campaigns);
    const PointsMallOffer* find(std::int64_t id) const;
};

// The friends the account has bound by its invitation code. 0 until the
// invitation service keeps them; the "invite" tasks read their progress here.
std::int64_t pointsMallInvitesBound(Store::Session& session, const Account& account);

class PointsMallService {
public:
    static constexpr int kRefused = WithdrawService::kStepTaken;
    static constexpr int kWrongAmount = WithdrawService::kLimit;

    explicit PointsMallService(Store& store) : m_store(store) {}

    static void createSchema(Store::Session& session);
    void registerRoutes(Router& router);

    // The withdraw service's handler of business code `ad_rebate`.
    static Status apply(WithdrawCall& call);
    // The account's clock-in days and takes, for the host's campaign rows.
    static nlohmann::ordered_json rows(Store::Session& session, const Account& account);

private:
    ApiReply page(const ApiRequest& request);
    ApiReply sign(const ApiRequest& request);

    Store& m_store;
};

}  // namespace backend
