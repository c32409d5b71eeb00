// SPDX-License-Identifier: MIT
// Newcomer task service: the seven-day cash campaign of a new account.
//
//   GET  /api/newcomer_task        the campaign: balance, time left, every task
//                                  with its claim, whether it was cashed out
//   POST /api/newcomer_task/take   {"id"} (bare or in "data"): claims one task
//
// The campaign runs `campaigns.newcomer_task.days` days from the account's
// creation; day N is open from (N - 1) whole days after it. Once it has run
// out both endpoints answer code 100. The balance is `initAmount` plus the
// amounts of the claimed tasks; a task is claimed once (the claim and its
// check are one transaction). What counts toward a task is the game's own
// counters (merges, installs, ads), which the server cannot see, except for
// "invite": the friends the account's invitation code bound, answered as the
// task's `currentLevel`.
//
// The one cash-out is the withdraw service's application of `newcomer_task`
// (withdrawCheck): exactly `withdrawAmount`, once the balance reaches it, once
// per account.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "backend/accounts.h"
#include "backend/api.h"
#include "backend/store.h"
#include "backend/withdraw.h"

namespace backend {

class NewcomerTaskService {
public:
    static constexpr int kOver = 100;
    static constexpr const char* kBusinessCode = "newcomer_task";

    explicit NewcomerTaskService(Store& store) : m_store(store) {}

    static void createSchema(Store::Session& session);
    void registerRoutes(Router& router);
    // The withdraw service's check of a `newcomer_task` application.
    static Status withdrawCheck(WithdrawCall& call);

    // The account's claims and balance, for the host's campaign rows.
    static nlohmann::ordered_json rows(Store::Session& session, const Account& account, const Settings& settings);

private:
    ApiReply campaign(const ApiRequest& request);
    ApiReply take(const ApiRequest& request);

    Store& m_store;
};

}  // namespace backend
