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
// The new-user envelope shows on the same page as its own service keeps it
// (setEnvelope): its cash, kind and ad, taken once its cash was paid or its
// coins taken, so the page's payout is the one that service pays. Without
// that service the settings' envelope fields show, taken once the account has
// an application of "new_user_envelope" that has not failed.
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

    struct Envelope {
        bool cash = true;  // else coins
        std::int64_t cashUnits = 0;
        int video = 0;
        bool taken = false;
    };
    using EnvelopeOf = std::function<Envelope(Store::Session& session, const Settings& settings, const Account&)>;

    explicit DailyBonusService(Store& store) : m_store(store) {}
    static void createSchema(Store::Session& session);
    void registerRoutes(Router& router, WithdrawService& withdraw, CampaignRows& rows, BonusPoolService::HostView host);
    // Set before the back end serves (no lock guards it).
    void setEnvelope(EnvelopeOf envelope) { m_envelope = std::move(envelope); }

private:
    ApiReply config(const ApiRequest& request);
    Status checkApply(WithdrawCall& call);
    nlohmann::ordered_json state(Store::Session& session, const Settings& settings, const Account& account,
                                 std::int64_t nowMs) const;

    Store& m_store;
    EnvelopeOf m_envelope;
};

}  // namespace backend
