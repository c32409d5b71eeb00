// SPDX-License-Identifier: MIT
// Prize campaigns: the new-user envelope, the new lucky wheel and the
// christmas tree's gift box.
//
// Game service:
//   POST /api/new_user_envelope            the account's envelope; its kind and
//                                          amount are fixed at the first request
//   POST /api/new_user_envelope/take_coin  credits a coin envelope's coins, once
//   GET  /api/ad_rebate/wheel_info         the wheel's slices (no weights' effect
//                                          on the client: the server draws)
//   POST /api/ad_rebate/finished           gameCode "new_lucky_wheel": draws a
//                                          slice by weight, pays its coins and
//                                          holds its cash; gameCode "christmas":
//                                          the gift box's coins
// Withdraw: applications of `new_user_envelope` pay the cash envelope once, for
// exactly its amount; those of `new_lucky_wheel` pay one held win, once, for
// exactly its amount. Anything else is refused (105 nothing owed, 103 not the
// amount owed), inside the application's transaction, so a payout cannot be
// applied for twice.
//
// Settings `campaigns.newUserEnvelope`, `campaigns.newLuckyWheel` and
// `campaigns.christmas` (checkSettings lists their members). Amounts are exact
// (amount.h); a slice weighs 0 or more, and one of weight 0 is never drawn.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/ad_rebate.h"
#include "backend/api.h"
#include "backend/campaign_rows.h"
#include "backend/daily_bonus.h"
#include "backend/store.h"
#include "backend/withdraw.h"

namespace backend {

struct PrizeSettings {
    struct Envelope {
        int rewardType = 1;  // 1 cash, anything else coins
        std::int64_t cash = 0;
        // Upper-case currency code -> the cash envelope's amount in it; `cash` for the others.
        std::map<std::string, std::int64_t> cashByCurrency;
        std::int64_t coin = 0;
        std::string sysCode;
        int video = 0;
        std::string withdrawType;
        std::string withdrawTypeIcon;
    } envelope;
    struct Slice {
        std::int64_t id = 0;
        std::string title;
        double rate = 0;
        std::int64_t type = 1;
        std::int64_t weight = 0;
        std::int64_t coin = 0;
        std::int64_t cash = 0;
    };
    struct Wheel {
        std::int64_t id = 0;
        std::string sysCode;
        std::int64_t dailyLimit = 0;
        std::vector<Slice> slices;
    } wheel;
    struct Christmas {
        std::string sysCode;
        std::int64_t addCoin = 0;
        std::int64_t dailyLimit = 0;
    } christmas;
};

// Reads the three sections of `campaigns` (other members are other services').
Result<PrizeSettings> readPrizeSettings(const nlohmann::ordered_json& campaigns);

class PrizeCampaignService {
public:
    static constexpr const char* kEnvelopeCode = "new_user_envelope";
    static constexpr const char* kWheelCode = "new_lucky_wheel";
    static constexpr const char* kChristmasCode = "christmas";

    explicit PrizeCampaignService(Store& store) : m_store(store) {}

    static void createSchema(Store::Session& session);
    void registerRoutes(Router& router);
    // The settle handlers, the payout claims and the host's rows.
    void connect(AdRebateService& adRebate, WithdrawService& withdraw, CampaignRows& rows);

    // The account's new-user envelope as the daily-bonus page shows it: the one
    // fixed at its first request, else the one the settings would make now
    // (nothing is made here).
    static DailyBonusService::Envelope envelopeState(Store::Session& session, const Settings& settings,
                                                     const Account& account);

    // The index of the slice `r` (0 <= r < the sum of the weights) draws: the
    // first whose running sum is above r. -1 when no slice weighs anything.
    static int pick(const std::vector<PrizeSettings::Slice>& slices, std::int64_t r);

private:
    ApiReply envelope(const ApiRequest& request);
    ApiReply takeCoin(const ApiRequest& request);
    ApiReply wheelInfo(const ApiRequest& request);

    Store& m_store;
};

}  // namespace backend
