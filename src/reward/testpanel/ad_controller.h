// SPDX-License-Identifier: MIT
// ADController: the developer panel that drives the reward layer without the
// game.
//
// It lives on the canvas of the developer scene ("Prefabs/DevPanel"), which
// the shipped start-up never loads. Its controls are bound in the scene data;
// each button carries the name of the operation it runs ("SDKInit",
// "Withdraw 1": the operation, a blank and its argument), and Press runs an
// operation by that name, for the buttons and for the script driver alike.
// Every operation forwards to the reward layer's own service; the panel's own
// requests are the withdraw page data, the attribution upload and the
// administrative country change, whose access code comes from the panel's
// settings file (settingsFile, a JSON resource with "updateCountryPw"), never
// from code. Failures are developer log lines; the one user text is the
// toast for an offline-box interval that is no integer.
//
// Callbacks of requests and views that end after the panel is gone hold a
// weak handle and do nothing then. Campaign pages are reached through
// DevPanelCampaigns, which the campaign layer registers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "reward/core/multicast.h"

namespace engine::ugui {
class Button;
class Dropdown;
class InputField;
class Text;
class Toggle;
}  // namespace engine::ugui

namespace catmerge {

class QZEntrance;

class ADController : public engine::Component {
public:
    static constexpr const char* kUploadTransformInfoPath = "/api/appsflyer/uploadTransformInfo";
    static constexpr const char* kUpdateCountryPath = "/api/assist/update_country";
    static constexpr const char* kPointsWithdrawPagePath = "/api/pointsWithdraw/page";
    static constexpr const char* kWithdrawAccountPath = "/api/withdraw_account";
    static constexpr const char* kOfflineIntervalToast = "输入的离线宝箱时间格式有错，\n请输入整数！";
    static constexpr const char* kSettingsPwKey = "updateCountryPw";
    // The one index no withdraw button may pass.
    static constexpr int kRefusedWithdrawIndex = 3;

    // The labels of the language list, in the language tool's index order.
    static const std::vector<std::string>& languagesTips();

    // ---- bound in the scene data ----
    engine::Ref<engine::ugui::InputField> offlineInternal;
    engine::Ref<engine::ugui::InputField> prdidInput;
    engine::Ref<engine::ugui::InputField> versionInput;
    engine::Ref<engine::ugui::InputField> countryInput;
    engine::Ref<engine::ugui::Toggle> debugToggle;
    engine::Ref<engine::ugui::Dropdown> languagesDropdown;
    engine::Ref<engine::ugui::Text> text;
    engine::Ref<engine::ugui::Text> userIdText;
    engine::Ref<engine::ugui::Text> cashTxt;
    engine::Ref<engine::ugui::Text> coinTxt;
    engine::Ref<engine::ugui::Text> diamondTxt;
    engine::Ref<engine::GameObject> AchievementEntrance;
    engine::Ref<engine::GameObject> AchievementView;
    std::vector<engine::Ref<QZEntrance>> entrances;
    // Campaign entrance icons (any campaign entrance component).
    std::vector<engine::Ref<engine::GameObject>> extendsEntrances;
    engine::Ref<engine::GameObject> NewcomerWelfareEntrance;
    engine::Ref<engine::GameObject> ChristmasTaskEntrance;
    engine::Ref<engine::GameObject> BonusPoolEntrance;
    engine::Ref<engine::GameObject> DailyBonusEntrance;
    engine::Ref<engine::GameObject> OldInvitedEntrance;
    // The operation buttons; each object's name is its operation.
    std::vector<engine::Ref<engine::ugui::Button>> buttons;
    // Resource path of the panel's settings.
    std::string settingsFile = "devpanel/settings";

    // ---- state ----
    std::string countryCode;

    // The panel on screen, if any.
    static ADController* Live();

    // Runs the operation `name` ("Withdraw" takes the index as `arg`). False for
    // a name the panel has no operation of (nothing runs).
    bool Press(std::string_view name, std::optional<int> arg = std::nullopt);
    static const std::vector<std::string_view>& OperationNames();

    // ---- the operations ----
    void SDKInit();
    void InitExtends();
    void RequireATT();
    void AdPlay();
    void ShowApplovinAdConfig();
    void Withdraw(int configIndex);
    void withdrawTest(const std::string& sysCode);
    void withdrawAccountTest();
    void OpenRateGuide();
    void GetCoinConfigList();
    void GetUserCoinInfo();
    void GenerateCoinSysCode();
    void GetUserCoinInfoSysCode();
    void AddUserScore();
    void SubUserScore();
    void ReportEvent();
    void ReportUserProfile();
    void UploadTransformInfo();
    void OpenSignInView();
    void OpenTurntable();
    void OpenSlot();
    void OpenScratchCard();
    void OpenOfflineBox();
    void OpenPopupBox();
    void OpenFloatBox();
    void OpenBubbleBox();
    void OpenNewcomerGuide();
    void AddLevel();
    void OpenAchievement();
    void ReachAchievement();
    void OpenNoviceTask();
    void WithdrawPageBtn();
    void ChangeCountryCode();

    // ---- listeners ----
    void CurrencyUpdate(const std::string& sysCode, double amount);
    void DiamondCurrencyUpdate(double amount, double bonus);
    void OnOfflineIntervalEdited(const std::string& value);

    // The sample conversion record of the attribution upload, as JSON text.
    static std::string SampleConversionInfo();
    // The access code of the country change from the settings file; nullopt
    // (and the reason logged) when the file or its member is missing.
    std::optional<std::string> UpdateCountryPw() const;

    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine ChangeFont();
    engine::Routine InitExtendsNextFrame();
    void bindInputs();
    void bindButtons();
    // The sysCode of the configured currency at `index`; nullopt when there is none.
    static std::optional<std::string> currencySysCode(std::size_t index);

    Multicast<const std::string&, double>::Id m_currencyListener = 0;
    Multicast<double, double>::Id m_diamondListener = 0;
};

}  // namespace catmerge
