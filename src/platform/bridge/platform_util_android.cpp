// SPDX-License-Identifier: MIT
#include "platform/bridge/platform_util_android.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "common/process_state.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "platform/bridge/bridge_text.h"
#include "platform/bridge/sdk_gaming.h"
#include "reward/core/sdk_config.h"
#include "reward/guides/qz_rate_view.h"

#ifndef CATMERGE_JAVA_HELPER_CLASS
// Sends the bridge operations to the app shell by Java method name, through three private
// templates. call sends and drops the result, callTyped returns a value or a fallback, and
// callAsync first binds the callback to an id and then goes through call. All three use the helper
// class and activity handle taken in the constructor, so class names set later reach only bridges
// made afterwards. An exception from a Java call ends in a logged warning here and does not reach
// the caller.
#define CATMERGE_JAVA_HELPER_CLASS "com.catmerge.shell.GameHelper"
#endif
#ifndef CATMERGE_JAVA_PLAYER_CLASS
// The #ifndef guards let a definition from the build win over these texts. Both macros are read
// only in DefaultClassNames.
#define CATMERGE_JAVA_PLAYER_CLASS "com.catmerge.player.PlayerActivity"
#endif

namespace catmerge {

namespace {

// A string_view, so that GetAdId compares it with the returned text without building a second
// string.
constexpr std::string_view kZeroAdId = "00000000-0000-0000-0000-000000000000";

// An empty optional means that no names have been chosen yet, which differs from names set to
// empty texts. Being local to the function, the static is built on first use and needs no order
// among global objects.
std::optional<JavaClassNames>& configuredNames() {
    static std::optional<JavaClassNames> names;
    return names;
}

// The first function empties the names, the second fills them and the third tells whether they are
// empty. A bridge that already exists is untouched by the reset, because it owns copies of its
// names.
CATMERGE_PROCESS_STATE_PROBED(
    PlatformUtilAndroid, StateLayer::Platform, [] { configuredNames().reset(); },
    [] {
        // Any two texts would do: the check below looks only at whether names are present, not at
        // what they say.
        PlatformUtilAndroid::SetClassNames({"probe.Helper", "probe.Player"});
    },
    [] { return !configuredNames().has_value(); });

// Only the exception's message is masked; the method name is one of the literals in this file.
void warnCallFailed(std::string_view method, std::string_view message) {
    engine::Log::warning("调用java方法" + std::string(method) + "出现异常:" + maskForLog(message));
}

// BridgeValues is a sorted map and ordered_json keeps insertion order, so equal values give equal
// text: b=2 and a=1 become {"a":"1","b":"2"}. An empty map gives {}.
std::string valuesJson(const BridgeValues& values) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, value] : values) object[key] = value;
    // The replace handler turns invalid UTF-8 into the replacement character. The default handler
    // would throw, and this runs while the arguments are being built, before the try block in call
    // is entered.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

JavaClassNames PlatformUtilAndroid::DefaultClassNames() {
    return JavaClassNames{CATMERGE_JAVA_HELPER_CLASS, CATMERGE_JAVA_PLAYER_CLASS};
}

// The first call stores the defaults, so later calls see the same names until SetClassNames or a
// reset. The reference points into the stored optional and must not be kept across a reset; the
// constructor copies from it.
const JavaClassNames& PlatformUtilAndroid::ClassNames() {
    auto& names = configuredNames();
    if (!names) names = DefaultClassNames();
    return *names;
}

void PlatformUtilAndroid::SetClassNames(JavaClassNames names) { configuredNames() = std::move(names); }

// The other constructor takes its names by value, so the moves there empty a copy and leave the
// stored names whole.
PlatformUtilAndroid::PlatformUtilAndroid() : PlatformUtilAndroid(ClassNames()) {}

// _helperClass is built from the member UtilsClassName and not from the parameter, whose text has
// been moved out by then. This relies on the names being declared before _helperClass in the
// class, since members are initialised in declaration order.
PlatformUtilAndroid::PlatformUtilAndroid(JavaClassNames names)
    : UtilsClassName(std::move(names.UtilsClassName)),
      PlayerActivityClassName(std::move(names.PlayerActivityClassName)),
      _helperClass(UtilsClassName) {
    // A failed read leaves _currentActivity default-constructed and the bridge usable, so
    // operations that take no activity are unaffected.
    try {
        _currentActivity = engine::JavaClass(PlayerActivityClassName).GetStatic<engine::JavaObject>("currentActivity");
    } catch (const std::exception& e) {
        // Calls that take the activity then pass null; the Java side decides.
        engine::Log::warning("读取java字段" + PlayerActivityClassName +
                             ".currentActivity出现异常:" + maskForLog(e.what()));
    }
}

// The bool tells callAsync that no answer will come from Java; the other callers ignore it. The
// template can live in this source file because it is private and used only here.
template <class... A>
bool PlatformUtilAndroid::call(std::string_view method, A&&... args) {
    try {
        _helperClass.CallStatic<void>(method, std::forward<A>(args)...);
        return true;
    } catch (const std::exception& e) {
        warnCallFailed(method, e.what());
        return false;
    }
}

// Callers name R explicitly, so a literal fallback such as 0 is converted to the type asked of
// Java. A fallback cannot be told from a real answer of the same value, except by the warning in
// the log.
template <class R, class... A>
R PlatformUtilAndroid::callTyped(std::string_view method, R fallback, A&&... args) {
    try {
        return _helperClass.CallStatic<R>(method, std::forward<A>(args)...);
    } catch (const std::exception& e) {
        warnCallFailed(method, e.what());
        return fallback;
    }
}

// For PlayAd the Java side receives activity, placement, type, banner type and then the id. The
// method name also selects the call's spec, so renaming a Java method means changing it for
// callSpecFor as well.
template <class... A>
void PlatformUtilAndroid::callAsync(std::string_view method, BridgeCallback callback, A&&... args) {
    std::string id = bindOnHost(std::move(callback), callSpecFor(method));
    if (id.empty()) return;
    // The id is passed as an lvalue, so it is still intact for failCall. Without failCall a call
    // that never reached Java would leave its callback waiting.
    if (!call(method, std::forward<A>(args)..., id)) SDKGaming::instance->failCall(id);
}

void PlatformUtilAndroid::CopyToClipBoard(const std::string& content) {
    call("copyToClipBoard", _currentActivity, content);
}

// The callback is dropped unbound, so no id is left pending.
void PlatformUtilAndroid::RequestIDFA(BridgeCallback /*callback*/) {
    engine::Log::info("<color=#FF0000>Android暂不支持此接口调用</color>");
}

void PlatformUtilAndroid::LoginAgain(BridgeCallback callback) { callAsync("loginAgain", std::move(callback)); }

void PlatformUtilAndroid::SDKInit(BridgeCallback callback) {
    // Written at every call: the developer test panel may have changed the record.
    std::string config = toJson(SDKConfig::Instance().loginConfig)
                             .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    // The whole login configuration travels as one JSON text, followed only by the id.
    callAsync("sdkInit", std::move(callback), config);
}

void PlatformUtilAndroid::PlayAd(const std::string& adPlacement, const std::string& adType,
                                 const std::string& bannerType, BridgeCallback callback) {
    // The callback can run several times for one call, so it must not give up its captured state
    // on the first event.
    callAsync("playAd", std::move(callback), _currentActivity, adPlacement, adType, bannerType);
}

void PlatformUtilAndroid::GetCoinConfigList(BridgeCallback callback) {
    callAsync("getCoinConfigList", std::move(callback));
}

void PlatformUtilAndroid::GetUserCoinInfo(const std::string& sysCode, BridgeCallback callback) {
    callAsync("getUserCoinInfo", std::move(callback), sysCode);
}

void PlatformUtilAndroid::GetUserCoinInfoSysCode(const std::string& sysCode, const std::string& coinCode,
                                                 BridgeCallback callback) {
    callAsync("getUserCoinInfoSysCode", std::move(callback), sysCode, coinCode);
}

void PlatformUtilAndroid::GenerateCoinSysCode(const std::string& sysCode, BridgeCallback callback) {
    callAsync("generateCoinSysCode", std::move(callback), sysCode);
}

void PlatformUtilAndroid::AddUserScore(const std::string& sysCode, const std::string& coinCode,
                                       const std::string& backup, const std::string& coinCount,
                                       BridgeCallback callback) {
    // All four arguments are texts, so the compiler cannot catch a swap; keep the order sysCode,
    // coinCode, backup, coinCount.
    callAsync("addUserScore", std::move(callback), sysCode, coinCode, backup, coinCount);
}

void PlatformUtilAndroid::SubUserScore(const std::string& sysCode, const std::string& coinCode,
                                       const std::string& backup, const std::string& coinCount,
                                       BridgeCallback callback) {
    // The count is passed unchanged, with no sign added: only the method name tells a subtraction
    // from an addition.
    callAsync("subUserScore", std::move(callback), sysCode, coinCode, backup, coinCount);
}

void PlatformUtilAndroid::ReportEvent(const std::string& eventName, const BridgeValues& values,
                                      BridgeCallback callback) {
    // Unlike reportAFEvent, this Java method takes no activity.
    callAsync("reportEvent", std::move(callback), eventName, valuesJson(values));
}

void PlatformUtilAndroid::ReportAFEvent(const std::string& eventName, const BridgeValues& values) {
    call("reportAFEvent", _currentActivity, eventName, valuesJson(values));
}

void PlatformUtilAndroid::ReportUserProfile(const BridgeValues& userData, BridgeCallback callback) {
    callAsync("reportUserProfile", std::move(callback), valuesJson(userData));
}

void PlatformUtilAndroid::OpenWithdraw(const std::string& sysCode, BridgeCallback callback) {
    callAsync("openWithdraw", std::move(callback), _currentActivity, sysCode);
}

void PlatformUtilAndroid::GetLanguagesAndCountry(BridgeCallback callback) {
    callAsync("getLanguagesAndCountry", std::move(callback));
}

void PlatformUtilAndroid::OpenRateGuide() { QZRateView::ShowView(); }

void PlatformUtilAndroid::ShowMediationDebugger() { call("showMediationDebugger", _currentActivity); }

void PlatformUtilAndroid::InitApplovinMax() { call("initApplovinMax", _currentActivity); }

// 0 stands for failure here, so a caller should not read it as a very old version.
int PlatformUtilAndroid::GetVersionCode() { return callTyped<std::int32_t>("getVersionCode", 0, _currentActivity); }

void PlatformUtilAndroid::SendEmail(const std::string& addresses, const std::string& title, const std::string& text) {
    // The Java name differs from the operation's name, as it also does for isVpnConnect and
    // Invite.
    call("composeEmail", _currentActivity, addresses, title, text);
}

void PlatformUtilAndroid::StartVibrate(std::int64_t strength) { call("startVibrate", _currentActivity, strength); }

// false means either no VPN or a failed call. The Java method takes no activity, while the proxy
// check below does.
bool PlatformUtilAndroid::isVpnConnect() { return callTyped<bool>("isVpnConnected", false); }

bool PlatformUtilAndroid::isWifiProxyConnect() {
    return callTyped<bool>("isWifiProxyConnect", false, _currentActivity);
}

void PlatformUtilAndroid::Invite(const std::string& shareSettings, BridgeCallback callback) {
    callAsync("share", std::move(callback), _currentActivity, shareSettings);
}

std::string PlatformUtilAndroid::GetAdId() {
    std::string id = callTyped<std::string>("getAdId", std::string());
    // Only an exact match is mapped to empty; any other text is returned as Java gave it.
    return id == kZeroAdId ? std::string() : id;
}

std::string PlatformUtilAndroid::GetLazadaMacro(const std::string& token, const std::string& eventId) {
    return callTyped<std::string>("getLazadaMacro", std::string(), _currentActivity, token, eventId);
}

void PlatformUtilAndroid::OpenLazada(const std::string& deeplink, const std::string& clickUrl) {
    call("openLazada", _currentActivity, deeplink, clickUrl);
}

void PlatformUtilAndroid::OpenGame(const std::string& pkgName, const std::string& clsName,
                                   const std::string& oneLinkUrl, BridgeCallback callback) {
    // Three texts in a row again: package, class, then link, in that order.
    callAsync("openGame", std::move(callback), _currentActivity, pkgName, clsName, oneLinkUrl);
}

void PlatformUtilAndroid::InitOKSpin(const std::string& okSpinAppKey, const std::vector<std::string>& placementIds) {
    // The ids go over as one list in a single call, not as one call per placement.
    call("initOKSpin", _currentActivity, okSpinAppKey, placementIds);
}

bool PlatformUtilAndroid::IsOKSpinReady(const std::string& placementId) {
    return callTyped<bool>("isOKSpinReady", false, placementId);
}

void PlatformUtilAndroid::OpenOKSpin(const std::string& placementId) { call("openOKSpin", placementId); }

void PlatformUtilAndroid::ShowBanner() { call("showBanner"); }

void PlatformUtilAndroid::HideBanner() { call("hideBanner"); }

bool PlatformUtilAndroid::IsInstalled(const std::string& packageName) {
    // false covers both a missing package and a failed call.
    return callTyped<bool>("isInstalled", false, _currentActivity, packageName);
}

}  // namespace catmerge
