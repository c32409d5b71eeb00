// SPDX-License-Identifier: MIT
// Daily-task service: the day's tasks of the daily-task page and its cash
// ladder.
//
//   POST /api/game/daily_task/start      the page: the day's tasks with their
//                                        progress and claims, the points total,
//                                        the ladder with the caller's states
//   POST /api/game/daily_task/finished   {"data": {"gameCode"}}: claims the
//                                        day's task of that code
//
// The tasks are `campaigns.daily_task.tasks`. A task's progress is read from
// the server day's records: the plays of that activity code (`game_plays`),
// the friends bound that day for "invitation", 1 for "login" (the caller is
// logged in); any other code has none. A task is claimed once a server day,
// only when its progress has reached its `levels`; each claim adds the task's
// points to the account's total, which is what the ladder reads. The total is
// answered as exact decimal text.
//
// The ladder is the `daily_task` ladder of `withdraw.ladders`: a step is
// withdrawable once the total has reached its amount, withdrawn after its one
// application (the withdraw service's step rule for `daily_task`).
// `remainDays` counts down `campaigns.daily_task.days` from the account's
// creation day.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "backend/accounts.h"
#include "backend/api.h"
#include "backend/store.h"
#include "backend/withdraw.h"

namespace backend {

class DailyTaskService {
public:
    static constexpr const char* kBusinessCode = "daily_task";

    explicit DailyTaskService(Store& store) : m_store(store) {}

    static void createSchema(Store::Session& session);
    // Sets the ladder's step rule on `withdraw`, whose step states the page
    // then answers.
    void registerRoutes(Router& router, WithdrawService& withdraw);

    // The account's claims and points total, for the host's campaign rows.
    static nlohmann::ordered_json rows(Store::Session& session, const Account& account);

private:
    ApiReply start(const ApiRequest& request);
    ApiReply finished(const ApiRequest& request);

    Store& m_store;
    const WithdrawService* m_withdraw = nullptr;
};

}  // namespace backend
