// SPDX-License-Identifier: MIT
// Coin-wall service: the offer wall's partner apps, their tasks and the wall cash.
//
// Game service:
//   POST /api/coin_wall                      the wall of `campaigns.coinWall` with
//                                            the caller's progress: each task's
//                                            currentLevel and taked, each offer's
//                                            invitedType (0 until its "install"
//                                            task is complete, then 1 until
//                                            that task is taken, then 2), the wall
//                                            cash (amount) and what was cashed
//                                            out of it (totalAmount)
//   POST /api/coin_wall/take                 {"prdId", "taskId"}: credits a
//                                            complete task's points to the coin
//                                            kind `sysCode`; {"addCoin", "coin"}
//   POST /api/coin_wall/take_withdraw_coin   the same in cash mode (rewardType 1):
//                                            adds the task's amount to the wall
//                                            cash; {"takeAmount", "amount"}
// Withdraw service: an application of business code "coin_wall" (step id 1)
// debits the wall cash in the application's transaction (applyCheck).
//
// Progress is what the partner's attribution reports; here the host reports it
// (setProgress, the driver's `backend wall progress`). A task pays once: the
// take marks it taken in the transaction that pays, so a repeat, or a second
// request racing the first, is refused with code 1 and pays nothing. A take of
// the other mode's kind is refused, and no cash-out can take the wall cash
// below zero. Amounts are exact (amount.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/accounts.h"
#include "backend/api.h"
#include "backend/store.h"

namespace backend {

struct CoinWallTask {
    std::int64_t id = 0;
    std::string gameCode;
    std::string title;
    std::int64_t levels = 1;
    int video = 0;
    std::int64_t amount = 0;  // in amount units
};

struct CoinWallOffer {
    std::int64_t id = 0;
    std::string prdId;
    std::int64_t index = 0;
    std::string image;
    std::string homeImage;
    std::string mediaSource;
    std::string pkgName;
    std::string clsName;
    std::string oneLinkUrl;
    std::vector<CoinWallTask> tasks;
};

struct CoinWallTile {
    std::int64_t index = 0;
    std::string type;  // "OkSpin" or "Velinth"
    std::string image;
    std::string url;
};

// "campaigns.coinWall".
struct CoinWallSettings {
    int rewardType = 0;  // 1: cash mode
    std::int64_t weight = 0;
    nlohmann::ordered_json prdIdAdNumMap = nlohmann::ordered_json::object();
    std::int64_t minAmount = 0;  // in amount units
    std::string sysCode;         // the coin kind points are credited to
    std::vector<CoinWallOffer> offers;
    std::vector<CoinWallTile> otherItems;

    const CoinWallOffer* findOffer(std::string_view prdId) const;
};

// Checks and reads "campaigns.coinWall" (`where` names it in messages); the
// coin kind must be one of `settings`.
Result<std::shared_ptr<const CoinWallSettings>> parseCoinWallSettings(const nlohmann::ordered_json& value,
                                                                      const Settings& settings);

class CoinWallService {
public:
    static constexpr std::string_view kBusinessCode = "coin_wall";
    static constexpr std::int64_t kWithdrawStepId = 1;

    explicit CoinWallService(Store& store) : m_store(store) {}

    static void createSchema(Store::Session& session);
    void registerRoutes(Router& router);

    // The withdraw service's check of a "coin_wall" application, inside its
    // transaction: step 1 only, at least `minAmount`, at most the wall cash;
    // then the cash is debited (and counted as cashed out).
    static Status applyCheck(Store::Session& session, const Account& account, const Settings& settings,
                             std::int64_t stepId, std::int64_t units);

    // For the host: sets a task's progress as the partner's attribution would
    // (an error for an unknown account, offer or task, or a negative level);
    // the task's state after it.
    Result<nlohmann::ordered_json> setProgress(std::int64_t userId, const Settings& settings, std::string_view prdId,
                                               std::int64_t taskId, std::int64_t level);
    // The account's stored rows (the host's campaign view).
    static nlohmann::ordered_json rows(Store::Session& session, const Account& account);

private:
    ApiReply wall(const ApiRequest& request);
    ApiReply take(const ApiRequest& request, bool cash);

    Store& m_store;
};

}  // namespace backend
