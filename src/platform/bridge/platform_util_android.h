// SPDX-License-Identifier: MIT
// PlatformUtilAndroid: the bridge's device form.
//
// Each operation is one static call by method name on the app shell's helper
// class, through the engine's Java bridge runtime (engine/java.h). Calls that
// take the activity pass the handle read once, at construction, from the static
// field "currentActivity" of the player's activity class. Asynchronous
// operations bind their callback on the host object first (so an answer sent
// at once still finds it) and pass the id as the last argument.
//
// Every Java call is guarded: a failure is logged as a warning
// ("调用java方法<method>出现异常:<message>", masked) and a typed call then gives
// false, 0 or "". An asynchronous call whose Java call fails is answered with
// its failure text at the next frame; one made while no host exists is answered
// the same way, through the engine's queue, and makes no Java call.
//
// The two class names are build settings (CATMERGE_JAVA_HELPER_CLASS and
// CATMERGE_JAVA_PLAYER_CLASS, defaults below) that a host may replace before the
// first GetInstance with SetClassNames.
#pragma once

#include <string>
#include <string_view>

#include "engine/java.h"
#include "platform/bridge/platform_util.h"

namespace catmerge {

struct JavaClassNames {
    std::string UtilsClassName;
    std::string PlayerActivityClassName;
};

class PlatformUtilAndroid : public PlatformUtil {
public:
    // The names GetInstance's device form is made with.
    static const JavaClassNames& ClassNames();
    static void SetClassNames(JavaClassNames names);
    // The build settings.
    static JavaClassNames DefaultClassNames();

    PlatformUtilAndroid();
    explicit PlatformUtilAndroid(JavaClassNames names);

    const std::string UtilsClassName;
    const std::string PlayerActivityClassName;

    void CopyToClipBoard(const std::string& content) override;
    void RequestIDFA(BridgeCallback callback) override;
    void LoginAgain(BridgeCallback callback) override;
    void SDKInit(BridgeCallback callback) override;
    void PlayAd(const std::string& adPlacement, const std::string& adType, const std::string& bannerType,
                BridgeCallback callback) override;
    void GetCoinConfigList(BridgeCallback callback) override;
    void GetUserCoinInfo(const std::string& sysCode, BridgeCallback callback) override;
    void GetUserCoinInfoSysCode(const std::string& sysCode, const std::string& coinCode,
                                BridgeCallback callback) override;
    void GenerateCoinSysCode(const std::string& sysCode, BridgeCallback callback) override;
    void AddUserScore(const std::string& sysCode, const std::string& coinCode, const std::string& backup,
                      const std::string& coinCount, BridgeCallback callback) override;
    void SubUserScore(const std::string& sysCode, const std::string& coinCode, const std::string& backup,
                      const std::string& coinCount, BridgeCallback callback) override;
    void ReportEvent(const std::string& eventName, const BridgeValues& values, BridgeCallback callback) override;
    void ReportAFEvent(const std::string& eventName, const BridgeValues& values) override;
    void ReportUserProfile(const BridgeValues& userData, BridgeCallback callback) override;
    void OpenWithdraw(const std::string& sysCode, BridgeCallback callback) override;
    void GetLanguagesAndCountry(BridgeCallback callback) override;
    void OpenRateGuide() override;
    void ShowMediationDebugger() override;
    void InitApplovinMax() override;
    int GetVersionCode() override;
    void SendEmail(const std::string& addresses, const std::string& title, const std::string& text) override;
    void StartVibrate(std::int64_t strength) override;
    bool isVpnConnect() override;
    bool isWifiProxyConnect() override;
    void Invite(const std::string& shareSettings, BridgeCallback callback) override;
    std::string GetAdId() override;
    std::string GetLazadaMacro(const std::string& token, const std::string& eventId) override;
    void OpenLazada(const std::string& deeplink, const std::string& clickUrl) override;
    void OpenGame(const std::string& pkgName, const std::string& clsName, const std::string& oneLinkUrl,
                  BridgeCallback callback) override;
    void InitOKSpin(const std::string& okSpinAppKey, const std::vector<std::string>& placementIds) override;
    bool IsOKSpinReady(const std::string& placementId) override;
    void OpenOKSpin(const std::string& placementId) override;
    void ShowBanner() override;
    void HideBanner() override;
    bool IsInstalled(const std::string& packageName) override;

private:
    template <class... A>
    bool call(std::string_view method, A&&... args);
    template <class R, class... A>
    R callTyped(std::string_view method, R fallback, A&&... args);
    template <class... A>
    void callAsync(std::string_view method, BridgeCallback callback, A&&... args);

    engine::JavaClass _helperClass;
    engine::JavaObject _currentActivity;
};

}  // namespace catmerge
