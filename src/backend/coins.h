// SPDX-License-Identifier: MIT
// Coin service: the coin kinds and each player's balances.
//
// Coin kinds (sysCode, name, icon, withdrawable flag, conversion rate) come from
// the settings. Balances are exact fixed-point integers (see amount.h) in SQLite,
// one row per account and coin kind, and every change is written to a ledger with
// its coin code (the source of the change, e.g. "10220"), the caller's memo
// ("backup") and a request number. A debit larger than the balance is refused and
// changes nothing: balances never go negative. Other services credit and debit
// through change(), inside their own transaction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "backend/api.h"
#include "backend/store.h"

namespace backend {

struct Balance {
    std::int64_t coin = 0;      // in amount units
    std::int64_t totalAdd = 0;  // sum of all credits
};

struct CoinChange {
    std::int64_t before = 0;
    std::int64_t after = 0;
    std::int64_t amount = 0;  // signed: credits positive
    std::string requestNo;
};

class CoinService {
public:
    explicit CoinService(Store& store) : m_store(store) {}

    static void createSchema(Store::Session& session);
    void registerRoutes(Router& router);

    static Balance balance(Store::Session& session, std::int64_t accountId, std::string_view sysCode);

    // Adds `amount` units (negative to debit). Refuses a result below zero or beyond
    // the amount range; the caller owns the transaction.
    static Result<CoinChange> change(Store::Session& session, std::int64_t accountId, std::string_view sysCode,
                                     std::string_view coinCode, std::string_view backup, std::int64_t amount,
                                     std::int64_t nowMs);

    // The balance record of the coin replies.
    static nlohmann::ordered_json balanceJson(const CoinKind& kind, const Balance& balance);
    static nlohmann::ordered_json kindJson(const CoinKind& kind);

private:
    ApiReply configList(const ApiRequest& request);
    ApiReply coinConfig(const ApiRequest& request);
    ApiReply userCoinInfo(const ApiRequest& request);
    ApiReply generateCoin(const ApiRequest& request);
    ApiReply addOrSub(const ApiRequest& request, bool add);
    // The pay service's "/api/pointsWithdraw/page": one coin kind's balance and whether it may be withdrawn.
    ApiReply withdrawPage(const ApiRequest& request);

    Store& m_store;
};

}  // namespace backend
