// SPDX-License-Identifier: MIT
// Daily-bonus service: a money bonus credited once a server day, ranked.
//
//   POST /api/daily_bonus   {"isTakeEnvelope", "envelopeVideo", "newUserEnvelopeAmount",
//                            "isTakeBonus", "bonusVideo", "dailyBonusAmount",
//                            "dailyBonusTotalAmount", "minWithdrawAmount", "myRank",
//                            "rankList": [{"dailyBonusTotalAmount", "name", "rank"}],
//                            "curTime", "isLocalZone", "envelopeRewardType"}
//
// The first request of a server day credits `campaigns.dailyBonus.amount` to
// the account (`daily_bonus_days`, one row per account and day; later requests
// of the day credit nothing). The bonus is withdrawn through the withdraw
// service's application with the business code "daily_bonus": its rule pays
// at most the day's credit, at least `minWithdrawAmount`, once a day. The
// total is what the account has withdrawn (applications that have not
// failed); players are the accounts with a credit, ranked by total (ties by
// user id), `myRank` the share of the other players with a lower total (0
// without others), the leaders named by their user id.
//
// The new-user envelope shows on the same page: its amount, kind and ad come
// from the settings, and it counts as taken once the account has an
// application of "new_user_envelope" that has not failed, or when the
// envelope's own service says so (setEnvelopeTaken).
#pragma once

#include <cstdint>
#include <functional>

#include <nlohmann/json.hpp>

#include "backend/api.h"
#include "backend/bonus_pool.h"
#include "backend/campaign_rows.h"
#include "backend/store.h"
#include "backend/withdraw.h"

namespace backend {

class DailyBonusService {
public:
    static constexpr const char* kBusinessCode = "daily_bonus";
    static constexpr const char* kEnvelopeCode = "new_user_envelope";

    using EnvelopeTaken = std::function<bool(Store::Session& session, const Account& account)>;

    explicit DailyBonusService(Store& store) : m_store(store) {}
    static void createSchema(Store::Session& session);
    void registerRoutes(Router& router, WithdrawService& withdraw, CampaignRows& rows, BonusPoolService::HostView host);
    // Set before the back end serves (no lock guards it).
    void setEnvelopeTaken(EnvelopeTaken taken) { m_envelopeTaken = std::move(taken); }

private:
    ApiReply config(const ApiRequest& request);
    Status checkApply(WithdrawCall& call);
    nlohmann::ordered_json state(Store::Session& session, const Settings& settings, const Account& account,
                                 std::int64_t nowMs) const;

    Store& m_store;
    EnvelopeTaken m_envelopeTaken;
};

}  // namespace backend
