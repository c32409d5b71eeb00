// SPDX-License-Identifier: MIT
#include "reward/withdraw/qz_withdraw_utils.h"

#include <exception>

#include "common/json_fields.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "platform/bridge/bridge_text.h"
#include "platform/bridge/platform_util.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/net/sdk_tool.h"
#include "reward/core/double_extensions.h"
#include "reward/core/frame_const.h"
#include "reward/core/score_sys.h"
#include "reward/core/sdk_report.h"
#include "reward/view/overlays.h"

namespace catmerge {

namespace {

// Starts a request on the host object; without one the request cannot run and
// `unavailable` is told at once with the reason.
bool startOnHost(engine::Routine routine, const std::function<void(const std::string&)>& unavailable) {
    // Every request here runs as a coroutine of the SDKGaming object, which has to exist and be
    // active. If it is not, `unavailable` runs before this function returns, so a caller's failure
    // callback can fire while the caller is still inside its own call.
    SDKGaming* host = SDKGaming::instance;
    if (!host || !host->gameObject().activeInHierarchy()) {
        const std::string why = "no active SDKGaming host to run the request on";
        engine::Log::error("withdraw: " + why);
        if (unavailable) unavailable(why);
        return false;
    }
    host->StartCoroutine(std::move(routine));
    return true;
}

// Turns the reply's `data` into a record object or a list. Missing or null data counts as success
// with an empty result, which is how a player without bound accounts reaches the input panel. One
// bad entry fails the whole list: [{...}, 5] returns false, and `out` may already hold the first
// entry, so callers must drop it.
template <class T>
bool readData(const Json& data, T& out, std::string& error) {
    try {
        out = T{};
        if (data.is_null()) return true;
        if constexpr (std::is_same_v<T, QZInvitationAdWithdrawRecord>) {
            if (!data.is_object()) throw json_fields::JsonFieldError("data is not an object");
            fromJson(data, out);
        } else {
            if (!data.is_array()) throw json_fields::JsonFieldError("data is not an array");
            for (const Json& item : data) {
                typename T::value_type value{};
                if (!item.is_object()) throw json_fields::JsonFieldError("an entry of data is not an object");
                fromJson(item, value);
                out.push_back(std::move(value));
            }
        }
        return true;
    } catch (const json_fields::JsonFieldError& e) {
        error = std::string("the reply is unreadable: ") + e.what();
        return false;
    }
}

// Expects a non-null request, which Withdraw checks before starting it. The loading overlay raised
// by the form comes down on each outcome.
engine::Routine applyRoutine(WithdrawRequest info, std::function<void(bool)> finish) {
    co_await engine::WaitForSeconds(QZWithdrawUtils::kApplyDelaySeconds);
    // Copied once, after the delay, so the body sent and the success event carry the same values
    // even if the shared request changes while the reply is awaited.
    const QZWithdrawInfo sent = *info;
    auto onReply = [sent, finish](const std::string& text) {
        QZWithdrawUtils::Reply reply = QZWithdrawUtils::ReadReply(text);
        ZOZIVCommon::HideLoading();
        // Both tests are needed: ReadReply leaves early on a malformed reply, and its code then
        // says nothing about the payout.
        if (reply.readable && reply.code == 0) {
            if (finish) finish(true);
            QZToastView::ShowWithdrawSuccess();
            SDKReport::Report(SDKReportEvent::withdraw_success, QZWithdrawUtils::EventValues(sent));
            return;
        }
        QZWithdrawUtils::LogFailure(QZWithdrawUtils::kApplyLabel, reply.msg);
        // Three codes share the limit toast and 104 has the total-limit one. Any other code, and a
        // reply that could not be read, ends in the general failure toast.
        switch (reply.code) {
        case 103:
        case 105:
        case 106: QZToastView::ShowWithdrawLimit(); break;
        case 104: QZToastView::ShowWithdrawTotalLimit(); break;
        default: QZToastView::ShowWithdrawFailed(); break;
        }
        if (finish) finish(false);
    };
    // Only an answer of the back end pays: a transport failure is a failure
    // whatever its text says, so the page keeps its balance and the player
    // may try again.
    auto onFail = [finish](const std::string& error) {
        ZOZIVCommon::HideLoading();
        QZWithdrawUtils::LogFailure(QZWithdrawUtils::kApplyLabel, error);
        if (finish) finish(false);
        QZToastView::ShowNetworkError();
    };
    co_await SDKTool::SendPostRequest(FrameConst::ServerHost() + QZWithdrawUtils::kApplyPath,
                                      QZWithdrawUtils::ApplyBody(sent), onReply, onFail);
}

}  // namespace

// Parsing runs with exceptions off, so malformed text comes back as a discarded value and is
// reported through `msg`. The code must be a JSON integer: {"code":0} is readable, while
// {"code":"0"} is not. A `msg` that is not a string is ignored, and `data` is kept raw for
// readData to judge.
QZWithdrawUtils::Reply QZWithdrawUtils::ReadReply(const std::string& text) {
    Reply reply;
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        reply.msg = "the reply is not a JSON object";
        return reply;
    }
    auto code = json.find("code");
    if (code == json.end() || !code->is_number_integer()) {
        reply.msg = "the reply has no integer code";
        return reply;
    }
    reply.readable = true;
    reply.code = code->get<long long>();
    if (auto msg = json.find("msg"); msg != json.end() && msg->is_string()) reply.msg = msg->get<std::string>();
    if (auto data = json.find("data"); data != json.end()) reply.data = *data;
    return reply;
}

void QZWithdrawUtils::LogFailure(const char* label, const std::string& message) {
    // The mask is applied to the finished line, so it also covers text that came from the server
    // or the transport.
    engine::Log::info(maskForLog(std::string("<color=#FF0000>") + label + "</color> 返回结果=" + message));
}

TrackValues QZWithdrawUtils::EventValues(const QZWithdrawInfo& info) {
    return TrackValues{{"pageName", std::string(toString(info.type))},
                       {"withdrawAmount", DoubleExtensions::ToCurrencyString(info.amount, true)},
                       {"withdrawNum", std::to_string(info.id)},
                       {"withdrawType", info.withdrawType}};
}

std::string QZWithdrawUtils::ApplyBody(const QZWithdrawInfo& info) {
    Json body = Json::object();
    body["amount"] = info.amount;
    body["businessCode"] = std::string(toString(info.type));
    body["id"] = info.id;
    body["withdrawType"] = info.withdrawType;
    // The `replace` handler matters because the default one throws on invalid UTF-8; here a bad
    // byte becomes the replacement character and the request still goes out.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Builds {"exts":{"payeeAccount":"...","payeeName":"..."},"withdrawType":"DANA"} for an account of
// the IDR form. Broken UTF-8 in a typed name is replaced, as in ApplyBody.
std::string QZWithdrawUtils::BindBody(const Exts& info, const std::string& withdrawType) {
    Json exts = Json::object();
    for (const auto& [key, value] : info) exts[key] = value;
    Json body = Json::object();
    body["exts"] = std::move(exts);
    body["withdrawType"] = withdrawType;
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string QZWithdrawUtils::SysCodes(const std::vector<QZWithdrawType>& sysCodes) {
    std::string joined;
    for (QZWithdrawType code : sysCodes) {
        // The comma goes in front of every code but the first: invitation and daily_task give
        // "invitation,daily_task", and an empty list gives an empty string.
        if (!joined.empty()) joined.push_back(',');
        joined += toString(code);
    }
    return joined;
}

std::string QZWithdrawUtils::RecordsBody(const std::vector<QZWithdrawType>& sysCodes) {
    Json body{{"data", {{"sysCode", SysCodes(sysCodes)}}}};
    return body.dump();
}

void QZWithdrawUtils::GetWithDrawList(ListCallback success, TextCallback fail) {
    ZOZIVCommon::ShowLoading();
    // All failures meet here: no host, transport, refusal and unreadable data. Each hides the
    // overlay once, logs, and then tells the caller; no toast is shown, so that is left to `fail`.
    auto failWith = [fail](const std::string& message) {
        ZOZIVCommon::HideLoading();
        LogFailure(kListLabel, message);
        if (fail) fail(message);
    };
    auto onReply = [success, failWith](const std::string& text) {
        Reply reply = ReadReply(text);
        if (!reply.readable || reply.code != 0) return failWith(reply.msg);
        std::vector<KDData_WithdrawInfo> list;
        std::string error;
        // Read before success is announced, so a reply with code 0 but unreadable entries still
        // counts as a failure.
        if (!readData(reply.data, list, error)) return failWith(error);
        ZOZIVCommon::HideLoading();
        if (success) success(list);
    };
    startOnHost(SDKTool::SendGetRequest(FrameConst::ServerHost() + kListPath, std::nullopt, onReply, failWith),
                failWith);
}

// The caller hears of success only; failures are shown to the player here, as a network toast when
// no answer came and as the general failure toast when the answer was a refusal or unreadable.
void QZWithdrawUtils::GetAccountInfo(AccountsCallback success) {
    ZOZIVCommon::ShowLoading();
    auto onFail = [](const std::string& error) {
        ZOZIVCommon::HideLoading();
        LogFailure(kAccountsLabel, error);
        QZToastView::ShowNetworkError();
    };
    auto onReply = [success](const std::string& text) {
        Reply reply = ReadReply(text);
        std::vector<QZAccountInfo> accounts;
        std::string error;
        // The order of the tests matters: `data` is read only after code 0. `error` is therefore
        // filled only when the data was at fault, and otherwise the log takes the server's `msg`.
        bool ok = reply.readable && reply.code == 0 && readData(reply.data, accounts, error);
        ZOZIVCommon::HideLoading();
        if (!ok) {
            LogFailure(kAccountsLabel, error.empty() ? reply.msg : error);
            QZToastView::ShowWithdrawFailed();
            return;
        }
        if (success) success(accounts);
    };
    startOnHost(SDKTool::SendPostRequest(FrameConst::PayServerHost() + kAccountsPath, "", onReply, onFail), onFail);
}

void QZWithdrawUtils::BindAccount(const QZAccountInfo& account, TextCallback finish, Action bindLimit, Action fail) {
    // Both keys are sent for every wallet; the single-field forms leave payeeName unset, so theirs
    // goes out as it stands in the account.
    Exts exts{{"payeeAccount", account.exts.payeeAccount}, {"payeeName", account.exts.payeeName}};
    BindAccount(exts, account.withdrawType, std::move(finish), std::move(bindLimit), std::move(fail));
}

// Each outcome calls one of the three callbacks: `finish` on code 0, `bindLimit` on
// kBindLimitCode, `fail` on everything else, including a missing host.
void QZWithdrawUtils::BindAccount(const Exts& info, const std::string& withdrawType, TextCallback finish,
                                  Action bindLimit, Action fail) {
    auto onFail = [fail](const std::string& error) {
        ZOZIVCommon::HideLoading();
        QZToastView::ShowNetworkError();
        LogFailure(kBindLabel, error);
        if (fail) fail();
    };
    auto onReply = [withdrawType, finish, bindLimit, fail](const std::string& text) {
        Reply reply = ReadReply(text);
        if (reply.readable && reply.code == 0) {
            // The overlay is deliberately still up here, unlike on the failing paths: the forms go
            // on to Apply, and whoever supplies `finish` must see that it is hidden. The wallet
            // name is handed back just as it was passed in.
            if (finish) finish(withdrawType);
            return;
        }
        ZOZIVCommon::HideLoading();
        LogFailure(kBindLabel, reply.msg);
        if (reply.readable && reply.code == kBindLimitCode) {
            QZToastView::ShowBindLimit();
            if (bindLimit) bindLimit();
            return;
        }
        QZToastView::ShowWithdrawFailed();
        if (fail) fail();
    };
    startOnHost(SDKTool::SendPostRequest(FrameConst::PayServerHost() + kBindPath, BindBody(info, withdrawType), onReply,
                                         onFail),
                onFail);
}

void QZWithdrawUtils::Withdraw(WithdrawRequest info, std::function<void(bool)> finish) {
    // Takes its own copy of `finish`, which has to happen before the callback is moved into the
    // routine below. Without it a missing host could not report the failure to the page.
    auto unavailable = [finish](const std::string& why) {
        ZOZIVCommon::HideLoading();
        LogFailure(kApplyLabel, why);
        if (finish) finish(false);
        QZToastView::ShowNetworkError();
    };
    if (!info) return unavailable("no withdraw request");
    startOnHost(applyRoutine(std::move(info), std::move(finish)), unavailable);
}

void QZWithdrawUtils::GetWithdrawRecord(QZWithdrawType sysCode, RecordCallback finish, Action fail) {
    // A list of one code; SysCodes then yields the bare name without a comma.
    GetWithdrawRecords({sysCode}, std::move(finish), std::move(fail));
}

void QZWithdrawUtils::GetWithdrawRecords(const std::vector<QZWithdrawType>& sysCodes, RecordCallback finish,
                                         Action fail) {
    ZOZIVCommon::ShowLoading();
    // The message goes to the log alone, as `fail` takes no argument and no toast is shown. A
    // caller that wants to tell the player has to do it in `fail`.
    auto failWith = [fail](const std::string& message) {
        ZOZIVCommon::HideLoading();
        LogFailure(kRecordsLabel, message);
        if (fail) fail();
    };
    auto onReply = [finish, failWith](const std::string& text) {
        Reply reply = ReadReply(text);
        if (!reply.readable || reply.code != 0) return failWith(reply.msg);
        QZInvitationAdWithdrawRecord record;
        std::string error;
        if (!readData(reply.data, record, error)) return failWith(error);
        ZOZIVCommon::HideLoading();
        if (finish) finish(record);
    };
    startOnHost(
        SDKTool::SendPostRequest(FrameConst::PayServerHost() + kRecordsPath, RecordsBody(sysCodes), onReply, failWith),
        failWith);
}

void WithdrawModel::OpenWithdraw(const std::string& sysCode, std::function<void(const std::string&)> callback) {
    PlatformUtil::GetInstance().OpenWithdraw(sysCode, [callback](const std::string& answer) {
        // The score update is called whatever the answer says, and before the callback, which
        // receives the answer unchanged.
        ScoreInfoSys::UpdateUserAllScoreInfo();
        if (callback) callback(answer);
    });
}

}  // namespace catmerge
