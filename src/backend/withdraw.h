// SPDX-License-Identifier: MIT
// Withdraw service: ladders, payout accounts, applications, records, the
// virtual card and the e-mail of an account.
//
// Game service:
//   GET  /api/game/withdraw/list    the ladders of `withdraw.ladders` with the
//                                   caller's step states
//   POST /api/game/withdraw/apply   one application, checked and recorded
// Payment service:
//   POST /api/withdraw_account                   bound accounts, binding order
//   POST /api/withdraw_account/bind              binds one (a repeat adds nothing)
//   POST /api/withdraw_account/creditCardInfo    the card of a USD account
//   POST /api/pointsWithdraw/withdrawRecord      applications by business code
// Account service:
//   POST /api/account/bindEmail                  the address later logins return
//
// An application is checked in this order, each check with its code: the body
// (400: amount not a positive finite JSON number, unknown business code, id
// not a 32-bit integer, wallet not a text); the wallet (1: not bound; the empty
// wallet and "Paypal" need the account's e-mail, "CreditCard" a USD account); the ladder
// step when the business has a ladder (105: no such step, or not withdrawable,
// which an applied step no longer is; 103: not the step's amount); the single
// limit `withdraw.maxAmount` (103); the day's total `withdraw.dailyTotal` over
// the account's applications of the UTC day that have not failed (104). It is
// then recorded (transfer status 0, under review) and its step becomes 2
// (withdrawn), in one transaction, so two applications for one step cannot
// both pass. The back office moves a transfer on with setTransferStatus.
//
// Amounts are exact (amount.h). Payee accounts, e-mails and card details are
// stored and answered to their owner only; no log line holds them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "backend/accounts.h"
#include "backend/api.h"
#include "backend/store.h"

namespace backend {

// One application of a business code with rules of its own, inside the
// service's transaction, after the common checks and before it is recorded.
struct WithdrawCall {
    Store::Session& session;
    const ApiRequest& request;
    const Account& account;
    std::int64_t stepId = 0;
    std::int64_t amount = 0;  // amount units
};

// Refuses the application (nothing is recorded) or does what it pays for.
using WithdrawHandler = std::function<Status(WithdrawCall&)>;

class WithdrawService {
public:
    static constexpr int kBindLimit = 101;
    static constexpr int kLimit = 103;
    static constexpr int kTotalLimit = 104;
    static constexpr int kStepTaken = 105;

    explicit WithdrawService(Store& store) : m_store(store) {}

    // The state of a ladder step an account has not applied for, for a
    // business code whose campaign decides it (else the setting's state).
    using StepRule = std::function<int(Store::Session&, const Account&, const WithdrawStep&, const ApiRequest&)>;
    void setStepRule(std::string businessCode, StepRule rule);
    // The state of a ladder step for an account: what its application stored,
    // else the business code's rule, else the setting's state.
    int stepState(Store::Session& session, const Account& account, const std::string& code, const WithdrawStep& step,
                  const ApiRequest& request) const;

    static void createSchema(Store::Session& session);
    void registerRoutes(Router& router);
    // The units of the account's applications of `businessCode` that have not
    // failed, and their number.
    static std::int64_t appliedUnits(Store::Session& session, std::int64_t accountId, std::string_view businessCode);
    static std::int64_t appliedCount(Store::Session& session, std::int64_t accountId, std::string_view businessCode);

    // The checks and effects of one business code's applications.
    void setHandler(std::string businessCode, WithdrawHandler handler);

    // For the host (back office), not served over HTTP. The caller's
    // applications newest first, of the given business codes (none: all), with
    // their ids; the caller's bound accounts in binding order.
    Result<nlohmann::ordered_json> applications(std::string_view deviceId, const std::vector<std::string>& codes);
    Result<nlohmann::ordered_json> boundAccounts(std::string_view deviceId);
    // Transfer status 0 to 5 of one application (2 paid, 3 and 4 failed).
    Status setTransferStatus(std::int64_t applicationId, int status, std::int64_t nowMs);

private:
    ApiReply list(const ApiRequest& request);
    ApiReply apply(const ApiRequest& request);
    ApiReply accountList(const ApiRequest& request);
    ApiReply bind(const ApiRequest& request);
    ApiReply creditCard(const ApiRequest& request);
    ApiReply records(const ApiRequest& request);
    ApiReply bindEmail(const ApiRequest& request);

    Store& m_store;
    std::map<std::string, StepRule, std::less<>> m_stepRules;
    std::map<std::string, WithdrawHandler, std::less<>> m_handlers;
};

}  // namespace backend
