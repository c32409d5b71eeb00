// SPDX-License-Identifier: MIT
// QZWithdrawUtils: every cash-out of the reward layer ends here.
//
// A static service over the back end's game and payment services: the withdraw
// ladders, the bound payout accounts, binding an account, the application for
// a withdrawal (after a one-second pause) and the withdraw records. Each
// request is a routine on the host object SDKGaming through SDKTool; results
// come back through the callbacks, any of which may be absent.
//
// The application alone decides the outcome a player sees: code 0 pays
// (finish(true), the success toast, "withdraw_success"), any other code is a
// refusal with one toast chosen by the code, and every transport failure is a
// failure (finish(false), "NetworkError"), whatever text it holds, so a page
// never pays out on an answer the back end did not give. The record is read
// when the request is built, after the pause: what the form wrote into it by
// then is sent.
//
// A refusal or a transport failure writes a red developer log line of the
// request's label and the message, masked: payee accounts, e-mails and card
// details never reach the log.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "reward/core/track_model.h"
#include "reward/withdraw/withdraw_records.h"

namespace catmerge {

class QZWithdrawUtils {
public:
    using Action = std::function<void()>;
    using TextCallback = std::function<void(const std::string&)>;
    using ListCallback = std::function<void(const std::vector<KDData_WithdrawInfo>&)>;
    using AccountsCallback = std::function<void(const std::vector<QZAccountInfo>&)>;
    using RecordCallback = std::function<void(const QZInvitationAdWithdrawRecord&)>;
    // Payee details in the caller's order.
    using Exts = std::vector<std::pair<std::string, std::string>>;

    static constexpr const char* kListPath = "/api/game/withdraw/list";
    static constexpr const char* kApplyPath = "/api/game/withdraw/apply";
    static constexpr const char* kAccountsPath = "/api/withdraw_account";
    static constexpr const char* kBindPath = "/api/withdraw_account/bind";
    static constexpr const char* kRecordsPath = "/api/pointsWithdraw/withdrawRecord";

    static constexpr const char* kListLabel = "查询提现列表失败";
    static constexpr const char* kAccountsLabel = "获取账号信息失败";
    static constexpr const char* kBindLabel = "绑定提现信息失败";
    static constexpr const char* kApplyLabel = "提现失败";
    static constexpr const char* kRecordsLabel = "获取提现记录失败";

    static constexpr int kBindLimitCode = 101;
    static constexpr double kApplyDelaySeconds = 1;

    // Loading overlay on; success(ladders), or fail(the message or the failure text).
    static void GetWithDrawList(ListCallback success, TextCallback fail = {});
    // Loading overlay on; success(accounts in binding order). A refusal shows
    // "WithdrawFailedTips", a transport failure "NetworkError"; success is not called.
    static void GetAccountInfo(AccountsCallback success);
    // finish(the wallet sent) on code 0, the overlay left up for the application
    // that follows; code 101: the bind-limit toast and bindLimit(); another code:
    // "WithdrawFailedTips"; a transport failure: "NetworkError". The overlay is
    // hidden on every failure, and `fail` told of each but 101.
    static void BindAccount(const QZAccountInfo& account, TextCallback finish, Action bindLimit = {}, Action fail = {});
    static void BindAccount(const Exts& info, const std::string& withdrawType, TextCallback finish,
                            Action bindLimit = {}, Action fail = {});
    // The caller has shown the loading overlay; it is hidden when the answer comes.
    static void Withdraw(WithdrawRequest info, std::function<void(bool)> finish);
    // Loading overlay on; finish(record) on code 0, fail() otherwise.
    static void GetWithdrawRecord(QZWithdrawType sysCode, RecordCallback finish, Action fail = {});
    static void GetWithdrawRecords(const std::vector<QZWithdrawType>& sysCodes, RecordCallback finish,
                                   Action fail = {});

    // ---- pieces, public for tests ----
    static std::string ApplyBody(const QZWithdrawInfo& info);
    static std::string BindBody(const Exts& info, const std::string& withdrawType);
    // Member names joined by "," with no blanks; none: "".
    static std::string SysCodes(const std::vector<QZWithdrawType>& sysCodes);
    static std::string RecordsBody(const std::vector<QZWithdrawType>& sysCodes);

    struct Reply {
        // False when the text is no JSON object with an integer "code".
        bool readable = false;
        long long code = -1;
        std::string msg;
        Json data;
    };
    static Reply ReadReply(const std::string& text);
    // The red developer log line of a failed request (the message masked).
    static void LogFailure(const char* label, const std::string& message);
    // The four values of "withdraw_success", "withdraw_show" and "withdraw_quit".
    static TrackValues EventValues(const QZWithdrawInfo& info);
};

// The withdraw page of the platform's Java layer, for a coin code of the
// balance service: when it answers, every balance is refreshed, then the
// callback gets the answer.
class WithdrawModel {
public:
    static void OpenWithdraw(const std::string& sysCode, std::function<void(const std::string&)> callback);
};

}  // namespace catmerge
