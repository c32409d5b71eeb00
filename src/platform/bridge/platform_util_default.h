// SPDX-License-Identifier: MIT
// PlatformUtilDefault: the bridge's off-device form, for runs without a Java layer.
//
// Nothing in the library makes it: a build or test that wants it installs it
// with PlatformUtil::SetInstance. It answers locally: an ad plays "loadShow",
// "playFinish", "close" at once, an analytics event succeeds at once, the coin
// queries go to the coin service over the web client, the share settings are
// prepared as on a device and logged.
//
// Asynchronous operations it cannot perform (login, score changes, the withdraw
// page, language and country, user profile) do not leave their callers waiting
// for ever: like a device call whose Java call failed, they answer their
// failure text ("0", or "" for language and country) at the next frame, through
// the host's registry (callback_registry.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/bridge/platform_util.h"

namespace catmerge {

class PlatformUtilDefault : public PlatformUtil {
public:
    // The developer test panel's new-account switch; this bridge does not read it.
    static inline bool IsNewUser = false;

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

    // The answer to a coin service reply: "1|" + the JSON of data.<member> (of
    // the whole data when `member` is empty), or "0" with the failure logged.
    static std::string CoinAnswer(const std::string& reply, std::string_view member);

private:
    // POSTs to the coin service on the host object and answers as a device would.
    static void coinRequest(const std::string& path, std::string body, std::string member, BridgeCallback callback);
};

}  // namespace catmerge
