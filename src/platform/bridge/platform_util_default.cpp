// SPDX-License-Identifier: MIT
#include "platform/bridge/platform_util_default.h"

#include <charconv>
#include <cstdint>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>

#include "common/process_state.h"
#include "engine/browser.h"
#include "engine/clipboard.h"
#include "engine/log.h"
#include "platform/bridge/bridge_text.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/net/sdk_tool.h"
#include "reward/core/frame_const.h"
#include "reward/core/sdk_config.h"
#include "reward/guides/qz_rate_view.h"

namespace catmerge {

// Answers the bridge operations without Java, using fixed values, log lines, the engine's
// clipboard and browser, and web requests for coin queries. Callbacks are answered in three ways:
// answerNow runs them before the operation returns, answerUnsupported fails them through the
// SDKGaming host, and coinRequest posts to the coin server and passes the reply through
// CoinAnswer. Callers must therefore cope with an answer that arrives during the call as well as
// later. The hooks here keep the static IsNewUser at false between runs.
CATMERGE_PROCESS_STATE_PROBED(
    PlatformUtilDefault, StateLayer::Platform, [] { PlatformUtilDefault::IsNewUser = false; },
    [] { PlatformUtilDefault::IsNewUser = true; }, [] { return !PlatformUtilDefault::IsNewUser; });

namespace {

constexpr const char* kUnsupported = "<color=#FF0000>编辑器暂不支持此接口调用</color>";

void logUnsupported() { engine::Log::info(kUnsupported); }

// An operation this form cannot perform: answered with its failure text at the
// next frame, as a device call whose Java call failed.
void answerUnsupported(std::string_view javaMethod, BridgeCallback callback) {
    // Logged before binding, so the note appears even when there is no host.
    logUnsupported();
    // The name must be the one the device form uses, since it selects the same call spec. An empty
    // id leaves nothing for failCall to act on.
    std::string id = bindOnHost(std::move(callback), callSpecFor(javaMethod));
    if (!id.empty()) SDKGaming::instance->failCall(id);
}

// Runs the callback on the caller's own stack and accepts an empty one. The exception stops here
// so that a sequence goes on: a callback that throws on "loadShow" still gets "playFinish" and
// "close" from PlayAd.
void answerNow(const BridgeCallback& callback, const std::string& answer) {
    if (!callback) return;
    try {
        callback(answer);
    } catch (const std::exception& e) {
        engine::Log::error("callback of the off-device bridge threw: " + maskForLog(e.what()));
    }
}

// Keys come out in the map's sorted order, so the logged text is stable for equal values.
std::string valuesJson(const BridgeValues& values) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, value] : values) object[key] = value;
    // Invalid UTF-8 is replaced instead of making dump throw.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Shared by the coin failures: the caller sees only "0", and the reason is found in the log after
// this prefix.
constexpr const char* kCoinFailure = "<color=#FF0000>查询积分失败</color> 返回结果=";

// {"data": {"sysCode": S}} or, with a coin code, {"data": {"sysCode": S, "coinCode": C}},
// written by the JSON writer so that a quote in a code cannot change the body.
std::string coinBody(const std::string& sysCode, const std::string* coinCode) {
    // A null coinCode leaves the member out, while a pointer to an empty text still writes
    // "coinCode":"". With S as A and C as B the body is {"data":{"sysCode":"A","coinCode":"B"}}.
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    data["sysCode"] = sysCode;
    if (coinCode) data["coinCode"] = *coinCode;
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["data"] = std::move(data);
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

// Turns a server reply into the bridge's answer form. For {"code":0,"data":{"userCoin":{"n":5}}}
// and member userCoin, the result is "1|" followed by answerJson's text for {"n":5}. An empty
// member selects data as a whole.
std::string PlatformUtilDefault::CoinAnswer(const std::string& reply, std::string_view member) {
    // With exceptions switched off, text that is not JSON gives a discarded value, which fails
    // is_object below like any other wrong shape.
    auto envelope = nlohmann::ordered_json::parse(reply, nullptr, false);
    // The order matters: operator[] would throw on an array or a number, and would insert a null
    // for a missing code. A code written as text or as 0.0 is rejected too.
    if (!envelope.is_object() || !envelope.contains("code") || !envelope["code"].is_number_integer()) {
        engine::Log::info(std::string(kCoinFailure) + "the reply is not a reply envelope");
        return "0";
    }
    if (envelope["code"].get<std::int64_t>() != 0) {
        // find is used because operator[] would add the member when it is missing. A msg that is
        // absent or not a text is logged as empty.
        auto msg = envelope.find("msg");
        engine::Log::info(std::string(kCoinFailure) +
                          maskForLog(msg != envelope.end() && msg->is_string() ? msg->get<std::string>() : ""));
        return "0";
    }
    // Points into envelope, so nothing is copied and it must not outlive this function. It stays
    // null when data is missing, when data is not an object although a member is wanted, or when
    // the member is absent.
    const nlohmann::ordered_json* value = nullptr;
    if (auto data = envelope.find("data"); data != envelope.end()) {
        if (member.empty()) {
            value = &*data;
        } else if (data->is_object()) {
            if (auto it = data->find(std::string(member)); it != data->end()) value = &*it;
        }
    }
    // A JSON null counts as no data, but 0, false, [] and {} are real values and give a "1|"
    // answer.
    if (!value || value->is_null()) {
        engine::Log::info(std::string(kCoinFailure) + "the reply has no data" +
                          (member.empty() ? std::string() : "." + std::string(member)));
        return "0";
    }
    return "1|" + answerJson(*value);
}

// The strings are taken by value because the request runs on after this method, and often its
// caller, has returned.
void PlatformUtilDefault::coinRequest(const std::string& path, std::string body, std::string member,
                                      BridgeCallback callback) {
    SDKGaming* host = SDKGaming::instance;
    // The request is a coroutine and needs the host to run it. Without one the callback gets "0"
    // before this method returns.
    if (!host) {
        engine::Log::info(std::string(kCoinFailure) + "no SDKGaming host to run the request on");
        answerNow(callback, "0");
        return;
    }
    // Both lambdas need the callback and it can be moved into only one, so they share it; it lives
    // as long as either lambda does.
    auto shared = std::make_shared<BridgeCallback>(std::move(callback));
    // Neither lambda captures this, so the bridge may be replaced while a request is under way.
    // member is captured as its own string, which keeps the view passed to CoinAnswer valid.
    host->StartCoroutine(SDKTool::SendPostRequest(
        FrameConst::CoinServerHost() + path, std::move(body),
        [shared, member](const std::string& reply) { answerNow(*shared, CoinAnswer(reply, member)); },
        [shared](const std::string& error) {
            engine::Log::info(std::string(kCoinFailure) + maskForLog(error));
            // The same answer as for a refused or malformed reply, so callers have one failure
            // case to handle.
            answerNow(*shared, "0");
        }));
}

void PlatformUtilDefault::CopyToClipBoard(const std::string& content) { engine::Clipboard::set(content); }

void PlatformUtilDefault::RequestIDFA(BridgeCallback /*callback*/) { logUnsupported(); }

void PlatformUtilDefault::LoginAgain(BridgeCallback callback) { answerUnsupported("loginAgain", std::move(callback)); }

void PlatformUtilDefault::SDKInit(BridgeCallback callback) { answerUnsupported("sdkInit", std::move(callback)); }

void PlatformUtilDefault::PlayAd(const std::string& /*adPlacement*/, const std::string& /*adType*/,
                                 const std::string& /*bannerType*/, BridgeCallback callback) {
    // No ad is shown; the three events run in this order before PlayAd returns, so the caller's
    // state must be ready before the call.
    answerNow(callback, "loadShow");
    answerNow(callback, "playFinish");
    answerNow(callback, "close");
}

void PlatformUtilDefault::GetCoinConfigList(BridgeCallback callback) {
    coinRequest("/api/coin/config/getCoinConfigList", "", "configList", std::move(callback));
}

void PlatformUtilDefault::GetUserCoinInfo(const std::string& sysCode, BridgeCallback callback) {
    // The null coin code makes the body carry sysCode alone.
    coinRequest("/api/user/coin/getUserCoinInfo", coinBody(sysCode, nullptr), "userCoin", std::move(callback));
}

void PlatformUtilDefault::GetUserCoinInfoSysCode(const std::string& sysCode, const std::string& coinCode,
                                                 BridgeCallback callback) {
    coinRequest("/api/user/coin/generateCoin", coinBody(sysCode, &coinCode), "", std::move(callback));
}

void PlatformUtilDefault::GenerateCoinSysCode(const std::string& sysCode, BridgeCallback callback) {
    coinRequest("/api/coin/config/getCoinConfig", coinBody(sysCode, nullptr), "coinConfig", std::move(callback));
}

void PlatformUtilDefault::AddUserScore(const std::string&, const std::string&, const std::string&, const std::string&,
                                       BridgeCallback callback) {
    // No score changes, and the caller goes down its failure path, as with SubUserScore.
    answerUnsupported("addUserScore", std::move(callback));
}

void PlatformUtilDefault::SubUserScore(const std::string&, const std::string&, const std::string&, const std::string&,
                                       BridgeCallback callback) {
    answerUnsupported("subUserScore", std::move(callback));
}

void PlatformUtilDefault::ReportEvent(const std::string& /*eventName*/, const BridgeValues& /*values*/,
                                      BridgeCallback callback) {
    // Reports success although nothing is sent or logged.
    answerNow(callback, "1");
}

void PlatformUtilDefault::ReportAFEvent(const std::string& eventName, const BridgeValues& values) {
    // The whole line is masked, names and values included.
    engine::Log::info(
        maskForLog("<color=#737373>上报事件到AF：" + eventName + ", 属性：" + valuesJson(values) + "</color>"));
}

void PlatformUtilDefault::ReportUserProfile(const BridgeValues& /*userData*/, BridgeCallback callback) {
    // Unlike ReportEvent, this answers with a failure, so code that waits for success does not
    // proceed.
    answerUnsupported("reportUserProfile", std::move(callback));
}

void PlatformUtilDefault::OpenWithdraw(const std::string& /*sysCode*/, BridgeCallback callback) {
    answerUnsupported("openWithdraw", std::move(callback));
}

void PlatformUtilDefault::GetLanguagesAndCountry(BridgeCallback callback) {
    answerUnsupported("getLanguagesAndCountry", std::move(callback));
}

void PlatformUtilDefault::OpenRateGuide() { QZRateView::ShowView(); }

void PlatformUtilDefault::ShowMediationDebugger() { logUnsupported(); }

// Silent on purpose of use: unlike the debugger call above, it does not even log.
void PlatformUtilDefault::InitApplovinMax() {}

int PlatformUtilDefault::GetVersionCode() {
    const std::string& text = SDKConfig::Instance().loginConfig.cversion;
    int value = 0;
    // from_chars does not throw, ignores the locale and accepts neither leading spaces nor a plus
    // sign.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: "12a" parses as 12 without an error but stops before the end, while
    // an empty text or 99999999999 sets ec. All of these give version 0.
    if (ec != std::errc() || end != text.data() + text.size()) {
        engine::Log::warning("the login configuration's cversion \"" + text + "\" is not a decimal integer: version 0");
        return 0;
    }
    return value;
}

void PlatformUtilDefault::SendEmail(const std::string& addresses, const std::string& title, const std::string& text) {
    engine::Log::info(maskForLog("<color=#FF0000>发送邮件</color>" + addresses + " " + title + " " + text));
}

void PlatformUtilDefault::Invite(const std::string& shareSettings, BridgeCallback callback) {
    engine::Log::info(maskForLog(shareSettings));
    // The callback runs before Invite returns, with no share page in between.
    answerNow(callback, "");
}

// A fixed non-empty text, so callers that test for an empty id take the path of a known one.
std::string PlatformUtilDefault::GetAdId() { return "1"; }

std::string PlatformUtilDefault::GetLazadaMacro(const std::string& token, const std::string& eventId) {
    // Token T and event 7 give &rta_token=T&rta_event_id=7, a piece to append to a query and not a
    // complete address.
    return "&rta_token=" + token + "&rta_event_id=" + eventId;
}

void PlatformUtilDefault::OpenLazada(const std::string& /*deeplink*/, const std::string& clickUrl) {
    // The deeplink is ignored; only the web address is opened.
    engine::Browser::open(clickUrl);
}

void PlatformUtilDefault::OpenGame(const std::string& /*pkgName*/, const std::string& /*clsName*/,
                                   const std::string& oneLinkUrl, BridgeCallback callback) {
    engine::Browser::open(oneLinkUrl);
    // Sent right after the browser call, without waiting for the page.
    answerNow(callback, "0");
}

void PlatformUtilDefault::InitOKSpin(const std::string& okSpinAppKey, const std::vector<std::string>& placementIds) {
    std::string ids;
    for (const auto& id : placementIds) {
        // The separator goes only between entries: a and b become a,b with no trailing comma.
        if (!ids.empty()) ids += ',';
        ids += id;
    }
    // The app key is the partner's credential: the log shows only whether one was given.
    engine::Log::info(std::string("初始化OKSpin AppKey:") + (okSpinAppKey.empty() ? "" : "***") + " Placement:" + ids);
}

// Every placement counts as ready, even one never passed to InitOKSpin, so the code behind this
// check can be run.
bool PlatformUtilDefault::IsOKSpinReady(const std::string& /*placementId*/) { return true; }

void PlatformUtilDefault::OpenOKSpin(const std::string& /*placementId*/) { engine::Log::info("点击了OKSpin Banner"); }

void PlatformUtilDefault::ShowBanner() { engine::Log::info("showBanner"); }

void PlatformUtilDefault::HideBanner() { engine::Log::info("hideBanner"); }

// true for every name, so callers take their installed-app path here.
bool PlatformUtilDefault::IsInstalled(const std::string& /*packageName*/) { return true; }

}  // namespace catmerge
