// SPDX-License-Identifier: MIT
// PlatformUtil: the library's only way into the platform's Java layer.
//
// One instance serves the whole run (GetInstance). The device form,
// PlatformUtilAndroid, turns each operation into one static Java call on the app
// shell's helper class; the off-device form, PlatformUtilDefault, answers
// locally. Asynchronous operations take a BridgeCallback that receives the
// Java layer's answer later, on the main thread, through the host object
// SDKGaming (see sdk_gaming.h and callback_registry.h for ids and time-outs);
// the answer forms are the ones the operations' comments give.
//
// The operations keep their slot order. Three have defaults here: StartVibrate
// does nothing, isVpnConnect and isWifiProxyConnect answer false.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/bridge/callback_registry.h"

namespace catmerge {

// Dictionaries the bridge sends as JSON objects of texts.
using BridgeValues = std::map<std::string, std::string>;

class PlatformUtil {
public:
    virtual ~PlatformUtil() = default;

    // The one bridge; makes the device form on first use, never the off-device one.
    static PlatformUtil& GetInstance();
    // Installs another bridge (the off-device form, a test double); null forgets
    // the current one, so that the next GetInstance makes the device form again.
    static void SetInstance(std::unique_ptr<PlatformUtil> bridge);
    static bool HasInstance();

    // 1
    virtual void CopyToClipBoard(const std::string& content) = 0;
    // 2: not available on this platform; the callback is never called.
    virtual void RequestIDFA(BridgeCallback callback) = 0;
    // 3: "0", or "1|" + the login reply JSON.
    virtual void LoginAgain(BridgeCallback callback) = 0;
    // 4: "0", or "1|" + the login reply JSON, then "|" + the signed header JSON when present.
    virtual void SDKInit(BridgeCallback callback) = 0;
    // 5: one answer per ad event, each the event's name ("loadShow", "close", ...).
    virtual void PlayAd(const std::string& adPlacement, const std::string& adType, const std::string& bannerType,
                        BridgeCallback callback) = 0;
    // 6 to 11: "1|" + JSON, or "0".
    virtual void GetCoinConfigList(BridgeCallback callback) = 0;
    virtual void GetUserCoinInfo(const std::string& sysCode, BridgeCallback callback) = 0;
    virtual void GetUserCoinInfoSysCode(const std::string& sysCode, const std::string& coinCode,
                                        BridgeCallback callback) = 0;
    virtual void GenerateCoinSysCode(const std::string& sysCode, BridgeCallback callback) = 0;
    virtual void AddUserScore(const std::string& sysCode, const std::string& coinCode, const std::string& backup,
                              const std::string& coinCount, BridgeCallback callback) = 0;
    virtual void SubUserScore(const std::string& sysCode, const std::string& coinCode, const std::string& backup,
                              const std::string& coinCount, BridgeCallback callback) = 0;
    // 12: "1" success, "0" failure.
    virtual void ReportEvent(const std::string& eventName, const BridgeValues& values, BridgeCallback callback) = 0;
    // 13
    virtual void ReportAFEvent(const std::string& eventName, const BridgeValues& values) = 0;
    // 14: "1" success, "0" failure.
    virtual void ReportUserProfile(const BridgeValues& userData, BridgeCallback callback) = 0;
    // 15: a status text when the player comes back from the withdraw page.
    virtual void OpenWithdraw(const std::string& sysCode, BridgeCallback callback) = 0;
    // 16: "language-COUNTRY" ("ms-PH").
    virtual void GetLanguagesAndCountry(BridgeCallback callback) = 0;
    // 17: the reward layer's rating prompt; no Java call.
    virtual void OpenRateGuide() = 0;
    // 18, 19
    virtual void ShowMediationDebugger() = 0;
    virtual void InitApplovinMax() = 0;
    // 20: 0 when the call fails.
    virtual int GetVersionCode() = 0;
    // 21
    virtual void SendEmail(const std::string& addresses, const std::string& title, const std::string& text) = 0;
    // 22 to 24
    virtual void StartVibrate(std::int64_t /*strength*/) {}
    virtual bool isVpnConnect() { return false; }
    virtual bool isWifiProxyConnect() { return false; }
    // 25: shares the invitation. shareSettings is the share record's JSON, which
    // the campaign pages own and ready for each share (SDKExtendsResConfig::
    // PrepareShare); it is sent as it is. A status text; callers use only its arrival.
    virtual void Invite(const std::string& shareSettings, BridgeCallback callback) = 0;
    // 26: "" for the all-zero id and when the call fails.
    virtual std::string GetAdId() = 0;
    // 27: "" when the call fails.
    virtual std::string GetLazadaMacro(const std::string& token, const std::string& eventId) = 0;
    // 28
    virtual void OpenLazada(const std::string& deeplink, const std::string& clickUrl) = 0;
    // 29: a status text, reported as the analytics parameter "isOpenGame".
    virtual void OpenGame(const std::string& pkgName, const std::string& clsName, const std::string& oneLinkUrl,
                          BridgeCallback callback) = 0;
    // 30: each ready placement is announced later by the message OnOkSpinReady.
    virtual void InitOKSpin(const std::string& okSpinAppKey, const std::vector<std::string>& placementIds) = 0;
    // 31: false when the call fails.
    virtual bool IsOKSpinReady(const std::string& placementId) = 0;
    // 32 to 34
    virtual void OpenOKSpin(const std::string& placementId) = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    // 35: false when the call fails.
    virtual bool IsInstalled(const std::string& packageName) = 0;
};

}  // namespace catmerge
