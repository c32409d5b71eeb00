// SPDX-License-Identifier: MIT
#include "reward/testpanel/ad_controller.h"

#include <charconv>
#include <memory>
#include <utility>

#include "common/process_state.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/tween.h"
#include "engine/ugui/dropdown.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/input_field.h"
#include "engine/ugui/selectable.h"
#include "platform/bridge/platform_util.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/net/sdk_tool.h"
#include "reward/boxes/achievement_model.h"
#include "reward/boxes/box_models.h"
#include "reward/core/ad_model.h"
#include "reward/core/double_extensions.h"
#include "reward/core/frame_const.h"
#include "reward/core/languages_tool.h"
#include "reward/core/player_info.h"
#include "reward/core/score_sys.h"
#include "reward/core/sdk_config.h"
#include "reward/core/server_reply.h"
#include "reward/core/time_mgr.h"
#include "reward/core/track_model.h"
#include "reward/core/zoziv.h"
#include "reward/games/scratch_card.h"
#include "reward/games/sign_in.h"
#include "reward/games/slot.h"
#include "reward/games/turntable.h"
#include "reward/guides/qz_rate_view.h"
#include "reward/testpanel/dev_panel_campaigns.h"
#include "reward/view/overlays.h"
#include "reward/view/qz_entrance.h"
#include "reward/view/sdk_view_life_listener.h"
#include "reward/view/settlement.h"
#include "reward/view/view_helpers.h"
#include "reward/withdraw/qz_withdraw_utils.h"

namespace catmerge {

namespace {

using Json = nlohmann::ordered_json;

// Sample values of the panel's test calls.
constexpr const char* kScoreCoinCode = "10220";
constexpr const char* kSubScoreCoinCode = "10074";
// Shared by AddUserScore and SubUserScore, so a press of each moves the balance by the same amount
// in opposite directions.
constexpr double kScoreAmount = 1000;
constexpr const char* kSampleInviteCode = "CATMERGEDEV";
constexpr const char* kSampleProfileName = "cm";
// Used both to open the achievement view (scale 1) and to close it (scale 0).
constexpr float kAchievementScaleSeconds = 0.1f;
constexpr double kChangeFontSeconds = 3;

// Holds the panel that started last. Being a function-local static, it is built on first use and
// does not depend on the order in which globals are initialised.
engine::Ref<ADController>& liveSlot() {
    static engine::Ref<ADController> panel;
    return panel;
}

// Clears the slot with the other reward state, so Live() does not carry a panel over a reset.
CATMERGE_PROCESS_STATE(ADController, StateLayer::Reward, [] { liveSlot().reset(); });

// The type is the label that tells one view's listener from another's; each call makes a new
// listener.
std::shared_ptr<SDKDemoLifeListener> demoListener(std::string type) {
    return std::make_shared<SDKDemoLifeListener>(std::move(type));
}

void logLine(const std::string& line) { engine::Log::info(line); }

// Starts a request on the reward layer's host object; false (logged) without one.
bool startOnHost(engine::Routine routine, std::string_view what) {
    // The host must exist and be active before it is given a coroutine. When it is not, the
    // routine is never handed over, so neither callback of the request runs and the warning is the
    // only trace.
    SDKGaming* host = SDKGaming::instance;
    if (!host || !host->gameObject().activeInHierarchy()) {
        engine::Log::warning(std::string(what) + ": no reward host object for the request");
        return false;
    }
    host->StartCoroutine(std::move(routine));
    return true;
}

// A reply of one of the panel's own requests: logged as a success on code 0,
// else as a refusal with its message. Returns the reply when it is a success.
std::optional<ServerReply> readReply(std::string_view label, const std::string& text) {
    // There are two ways to fail: text that does not parse logs the parser's error, while a parsed
    // reply with another code logs the server's own message.
    auto reply = parseServerReply(text);
    if (!reply) {
        logRefusal(label, reply.error());
        return std::nullopt;
    }
    if (!reply->ok()) {
        logRefusal(label, reply->msg);
        return std::nullopt;
    }
    // Moves the reply out of the result, which is not used again.
    return std::move(reply.value());
}

// Starts a short tween and returns at once. A view that is not bound or has gone is skipped.
void scaleView(const engine::Ref<engine::GameObject>& view, float to) {
    if (engine::GameObject* o = view.get()) engine::tween::scale(o->transform(), to, kAchievementScaleSeconds);
}

// The hooks through which the panel reaches the campaign pages. Each may be empty, so callers test
// a hook before they call it.
const DevPanelCampaigns& campaigns() { return devPanelCampaigns(); }

void flushCampaignEntrance(const engine::Ref<engine::GameObject>& icon) {
    engine::GameObject* o = icon.get();
    if (!o) return;
    // An empty hook and a hook that returns false, because the object holds no entrance, end in
    // the same warning. The empty test has to come first, since calling an empty hook is an error.
    const auto& flush = campaigns().flushEntrance;
    if (!flush || !flush(*o)) engine::Log::warning("ADController: " + o->name() + " holds no campaign entrance");
}

// The listener is moved into the hook, so it is gone after the call whether or not the page was
// shown.
void showCampaignPage(std::string_view page, ViewListener listener) {
    const auto& show = campaigns().showPage;
    if (!show || !show(page, std::move(listener)))
        engine::Log::warning("ADController: the campaign page " + std::string(page) + " is not part of this build");
}

}  // namespace

// The position in this list is the language index: the dropdown passes it to ChangeLanguages and
// restores it from the prefs. Keep the order and the repeated entries; dropping one of the three
// Spanish entries at 8 to 10 would shift every index behind it.
const std::vector<std::string>& ADController::languagesTips() {
    static const std::vector<std::string> tips = {"默认",     "俄语",   "菲律宾语", "韩语",     "马来语",
                                                  "葡萄牙语", "日语",   "泰语",     "西班牙语", "西班牙语",
                                                  "西班牙语", "印尼语", "越南语",   "中文",     "英文"};
    return tips;
}

ADController* ADController::Live() { return liveSlot().get(); }

// ---------------------------------------------------------------- start-up

void ADController::Start() {
    // The panel started last becomes the live one, replacing an earlier panel that still exists.
    liveSlot() = engine::Ref<ADController>(this);
    engine::Ref<ADController> self(this);
    // The two signals are static and can outlive the panel. The handles are kept so that OnDestroy
    // can remove the listeners, and the Ref covers a call that comes when the panel has gone.
    m_currencyListener = ScoreInfoSys::scoreSyncListener.add([self](const std::string& sysCode, double amount) {
        if (ADController* p = self.get()) p->CurrencyUpdate(sysCode, amount);
    });
    m_diamondListener = PlayerInfo::scoreSyncListener.add([self](double amount, double bonus) {
        if (ADController* p = self.get()) p->DiamondCurrencyUpdate(amount, bonus);
    });
    bindInputs();
    bindButtons();
    StartCoroutine(ChangeFont());
}

void ADController::OnDestroy() {
    ScoreInfoSys::scoreSyncListener.remove(m_currencyListener);
    PlayerInfo::scoreSyncListener.remove(m_diamondListener);
    // Clears the slot only if it still names this panel. If a second panel has started since,
    // destroying the first must leave the second one live.
    if (liveSlot().get() == this) liveSlot().reset();
}

// Fills each field from the current configuration and then listens for edits. The values are set
// without notifying, so showing them does not count as an edit. A control the template leaves out
// is skipped.
void ADController::bindInputs() {
    engine::Ref<ADController> self(this);
    LoginConfig& login = SDKConfig::Instance().loginConfig;
    if (auto* field = offlineInternal.get()) {
        field->onEndEdit.AddListener([self](const std::string& value) {
            if (ADController* p = self.get()) p->OnOfflineIntervalEdited(value);
        });
    }
    if (auto* field = prdidInput.get()) {
        field->SetTextWithoutNotify(login.prdid);
        // Looks the configuration up again at each edit rather than holding the local reference,
        // and needs no panel, because the value goes straight into the shared login settings.
        field->onEndEdit.AddListener([](const std::string& value) { SDKConfig::Instance().loginConfig.prdid = value; });
    }
    if (auto* field = versionInput.get()) {
        // Limits typing to whole numbers, though the version is kept as the text that was typed.
        field->setContentType(engine::ugui::ContentType::IntegerNumber);
        field->SetTextWithoutNotify(login.cversion);
        field->onEndEdit.AddListener(
            [](const std::string& value) { SDKConfig::Instance().loginConfig.cversion = value; });
    }
    if (auto* field = countryInput.get()) {
        field->onEndEdit.AddListener([self](const std::string& value) {
            // The country stays in the panel and changes nothing by itself; ChangeCountryCode
            // sends it when its button is pressed.
            if (ADController* p = self.get()) p->countryCode = value;
        });
    }
    if (auto* toggle = debugToggle.get()) {
        toggle->SetIsOnWithoutNotify(login.isDebug);
        toggle->onValueChanged.AddListener([](bool on) { SDKConfig::Instance().loginConfig.isDebug = on; });
    }
    if (auto* list = languagesDropdown.get()) {
        list->ClearOptions();
        list->AddOptions(languagesTips());
        // Restores the saved index without notifying; otherwise opening the panel would run
        // ChangeLanguages for a choice the user did not make.
        list->SetValueWithoutNotify(engine::Prefs::current().GetInt(LanguagesTool::LanguagesKey, 0));
        list->onValueChanged.AddListener([](int index) { LanguagesTool::Ins().ChangeLanguages(index); });
    }
}

// Binds buttons by the names of their objects, so a new button needs no code here if its name is a
// known operation. "Withdraw 1" becomes the operation Withdraw with argument 1; "AdPlay" has no
// blank and so no argument.
void ADController::bindButtons() {
    engine::Ref<ADController> self(this);
    for (const auto& ref : buttons) {
        engine::ugui::Button* button = ref.get();
        if (!button) continue;
        std::string name = button->gameObject().name();
        std::optional<int> arg;
        if (auto blank = name.find(' '); blank != std::string::npos) {
            int value = 0;
            const std::string digits = name.substr(blank + 1);
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            // The whole rest of the name has to be a number. "AdPlay (1)" yields no argument but
            // still binds as AdPlay, since the text from the blank on is cut off either way.
            if (ec == std::errc() && end == digits.data() + digits.size()) arg = value;
            name.erase(blank);
        }
        const auto& names = OperationNames();
        // An unknown name gets a warning at start-up and no listener. The warning prints the
        // object's full name, because the local copy has been cut by now.
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            engine::Log::warning("ADController: the button " + button->gameObject().name() + " names no operation");
            continue;
        }
        // The name and the argument are captured by value, since both are locals of this loop pass
        // and the tap comes much later.
        button->onClick.AddListener([self, name, arg] {
            if (ADController* p = self.get()) p->Press(name, arg);
        });
    }
}

engine::Routine ADController::ChangeFont() {
    // The font is set once, three seconds after the panel starts. The text is looked up after the
    // wait, as it may have gone in the meantime.
    co_await engine::WaitForSeconds(kChangeFontSeconds);
    if (engine::ugui::Text* t = text.get()) t->font = LanguagesTool::Ins().ThaiFont();
}

// ---------------------------------------------------------------- operations by name

const std::vector<std::string_view>& ADController::OperationNames() {
    // These are the names bindButtons accepts. Keep them in step with the table in Press plus
    // Withdraw: a name found only here would be bound, but Press would return false for it without
    // a log line.
    static const std::vector<std::string_view> names = {"SDKInit",
                                                        "InitExtends",
                                                        "RequireATT",
                                                        "AdPlay",
                                                        "ShowApplovinAdConfig",
                                                        "Withdraw",
                                                        "withdrawAccountTest",
                                                        "OpenRateGuide",
                                                        "GetCoinConfigList",
                                                        "GetUserCoinInfo",
                                                        "GenerateCoinSysCode",
                                                        "GetUserCoinInfoSysCode",
                                                        "AddUserScore",
                                                        "SubUserScore",
                                                        "ReportEvent",
                                                        "ReportUserProfile",
                                                        "UploadTransformInfo",
                                                        "OpenSignInView",
                                                        "OpenTurntable",
                                                        "OpenSlot",
                                                        "OpenScratchCard",
                                                        "OpenOfflineBox",
                                                        "OpenPopupBox",
                                                        "OpenFloatBox",
                                                        "OpenBubbleBox",
                                                        "OpenNewcomerGuide",
                                                        "AddLevel",
                                                        "OpenAchievement",
                                                        "ReachAchievement",
                                                        "OpenNoviceTask",
                                                        "WithdrawPageBtn",
                                                        "ChangeCountryCode"};
    return names;
}

bool ADController::Press(std::string_view name, std::optional<int> arg) {
    using Op = void (ADController::*)();
    // Operations without parameters, called through member pointers. Withdraw is not among them
    // because it takes the currency index; an argument given to any operation in the table is
    // ignored.
    static const std::pair<std::string_view, Op> plain[] = {
        {"SDKInit", &ADController::SDKInit},
        {"InitExtends", &ADController::InitExtends},
        {"RequireATT", &ADController::RequireATT},
        {"AdPlay", &ADController::AdPlay},
        {"ShowApplovinAdConfig", &ADController::ShowApplovinAdConfig},
        {"withdrawAccountTest", &ADController::withdrawAccountTest},
        {"OpenRateGuide", &ADController::OpenRateGuide},
        {"GetCoinConfigList", &ADController::GetCoinConfigList},
        {"GetUserCoinInfo", &ADController::GetUserCoinInfo},
        {"GenerateCoinSysCode", &ADController::GenerateCoinSysCode},
        {"GetUserCoinInfoSysCode", &ADController::GetUserCoinInfoSysCode},
        {"AddUserScore", &ADController::AddUserScore},
        {"SubUserScore", &ADController::SubUserScore},
        {"ReportEvent", &ADController::ReportEvent},
        {"ReportUserProfile", &ADController::ReportUserProfile},
        {"UploadTransformInfo", &ADController::UploadTransformInfo},
        {"OpenSignInView", &ADController::OpenSignInView},
        {"OpenTurntable", &ADController::OpenTurntable},
        {"OpenSlot", &ADController::OpenSlot},
        {"OpenScratchCard", &ADController::OpenScratchCard},
        {"OpenOfflineBox", &ADController::OpenOfflineBox},
        {"OpenPopupBox", &ADController::OpenPopupBox},
        {"OpenFloatBox", &ADController::OpenFloatBox},
        {"OpenBubbleBox", &ADController::OpenBubbleBox},
        {"OpenNewcomerGuide", &ADController::OpenNewcomerGuide},
        {"AddLevel", &ADController::AddLevel},
        {"OpenAchievement", &ADController::OpenAchievement},
        {"ReachAchievement", &ADController::ReachAchievement},
        {"OpenNoviceTask", &ADController::OpenNoviceTask},
        {"WithdrawPageBtn", &ADController::WithdrawPageBtn},
        {"ChangeCountryCode", &ADController::ChangeCountryCode},
    };
    // Handled before the table. A Withdraw without a number is refused, because no currency is
    // assumed as the default.
    if (name == "Withdraw") {
        if (!arg) {
            engine::Log::warning("ADController: Withdraw needs the index of a currency");
            return false;
        }
        Withdraw(*arg);
        return true;
    }
    for (const auto& [opName, op] : plain) {
        if (opName == name) {
            (this->*op)();
            return true;
        }
    }
    // No operation has that name; the caller learns it from the result alone.
    return false;
}

// ---------------------------------------------------------------- listeners

void ADController::CurrencyUpdate(const std::string& sysCode, double amount) {
    // The position in the currency configuration decides the label: index 0 is shown as cash,
    // index 1 as coins. Updates for other currencies change nothing, and a missing entry gives an
    // empty optional, which equals no code.
    const std::string shown = DoubleExtensions::ToCurrencyString(amount, true);
    if (sysCode == currencySysCode(0))
        setText(cashTxt, shown);
    else if (sysCode == currencySysCode(1))
        setText(coinTxt, shown);
}

// Shows the amount only; the second value of the signal is not displayed.
void ADController::DiamondCurrencyUpdate(double amount, double) {
    setText(diamondTxt, DoubleExtensions::ToCurrencyString(amount, true));
}

void ADController::OnOfflineIntervalEdited(const std::string& value) {
    int seconds = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    // The whole text must be one number that fits an int. "30" sets 30 seconds, while "30s" or an
    // empty field shows the toast and leaves the old interval in place.
    if (value.empty() || ec != std::errc() || end != value.data() + value.size()) {
        QZToastView::Show(kOfflineIntervalToast, false, 2);
        return;
    }
    SDKConfig::Instance().sceneCfg.autoPopOfflineBoxInternalSeconds = seconds;
}

// Gives the currency's code by its position in the configuration, or nothing when no currencies
// are configured or the index is past the end. The operations on balances go through this, so they
// do nothing before a configuration is there.
std::optional<std::string> ADController::currencySysCode(std::size_t index) {
    const auto& currencies = SDKConfig::Instance().currencyConfig;
    if (!currencies || index >= currencies->size()) return std::nullopt;
    return (*currencies)[index].sysCode;
}

// ---------------------------------------------------------------- login and extends

void ADController::SDKInit() {
    // The overlay goes up before the login starts, and both the success and the failure callback
    // take it down.
    ZOZIVCommon::ShowLoading();
    engine::Ref<ADController> self(this);
    ZOZIV::SDKInit(
        [self](const LoginInfo& info) {
            // Comes before the panel is looked up, so the overlay also goes when the panel was
            // destroyed during the login.
            ZOZIVCommon::HideLoading();
            ADController* p = self.get();
            if (!p) return;
            // Delayed by a frame so that the rest of this callback, the user line and the
            // entrances included, is done before the campaign entrances are refreshed.
            p->StartCoroutine(p->InitExtendsNextFrame());
            // The entrance follows the login's answer in both directions: it is hidden again when
            // the scene is switched off for this user.
            if (engine::GameObject* o = p->AchievementEntrance.get())
                o->SetActive(ZOZIV::SceneEntrance(SceneType::Achievement));
            // {0} takes the user id and {1} the country code, in the order of the list.
            setText(p->userIdText,
                    LanguagesTool::Format("UserId: {0} 国家：{1}",
                                          {std::to_string(info.accountDto.userId), info.accountDto.countryCode}));
            for (const auto& entrance : p->entrances)
                if (QZEntrance* e = entrance.get()) e->FlushUI();
        },
        [] { ZOZIVCommon::HideLoading(); }, true);
}

engine::Routine ADController::InitExtendsNextFrame() {
    // Gives control back once; InitExtends runs when the routine resumes in the next frame.
    co_await engine::NextFrame{};
    InitExtends();
}

// Refreshes the entrances in the free list and then the five named ones, each skipped when it is
// not bound. Also available as an operation of its own, so it may run many times.
void ADController::InitExtends() {
    for (const auto& icon : extendsEntrances) flushCampaignEntrance(icon);
    // The list holds pointers to the members, so the Refs are not copied.
    for (const auto* icon : {&NewcomerWelfareEntrance, &ChristmasTaskEntrance, &BonusPoolEntrance, &DailyBonusEntrance,
                             &OldInvitedEntrance})
        flushCampaignEntrance(*icon);
    // Opens the sign-in with a listener, unlike OpenSignInView, which passes none.
    SignInModel::Instance().Show(std::make_shared<SDKDemoExtendsLifeListener>("sign_in"));
}

void ADController::RequireATT() {
    // The answer is dropped; the button only serves to bring up the request.
    ZOZIV::RequestIDFA([](const std::string&) {});
}

void ADController::AdPlay() {
    // Each press passes a new set of default callbacks, so nothing on the panel reacts to how the
    // ad ends.
    AdModel::Play("qzxx", AdType::Interstitial, BannerType::size_smart, std::make_shared<AdCallbacks>(), true);
}

void ADController::ShowApplovinAdConfig() {
    PlatformUtil::GetInstance().ShowMediationDebugger();
    // Read once, so both texts in the log line describe the same instant.
    const DateTime now = TimeMgr::Instance().NowTime();
    logLine("server time " + now.ToString() + ", local " + now.ToLocalTime().ToString());
}

// ---------------------------------------------------------------- withdraw

void ADController::Withdraw(int configIndex) {
    // Two cases end without a log line: the index set aside for refusal, and a balance scene that
    // is switched off.
    if (configIndex == kRefusedWithdrawIndex || !ZOZIV::SceneEntrance(SceneType::Balance)) return;
    // Tested before the cast below, which would turn a negative index into a huge unsigned one.
    if (configIndex < 0) {
        engine::Log::warning("ADController: no currency " + std::to_string(configIndex));
        return;
    }
    auto sysCode = currencySysCode(static_cast<std::size_t>(configIndex));
    if (!sysCode) {
        engine::Log::warning("ADController: no currency " + std::to_string(configIndex) + " is configured");
        return;
    }
    // The query only writes to the log. Opening the page does not wait for it and does not depend
    // on its result.
    withdrawTest(*sysCode);
    WithdrawModel::OpenWithdraw(*sysCode, [](const std::string&) {});
}

// Asks the pay server for the withdraw page of one currency and logs a refusal; a good reply is
// read and dropped.
void ADController::withdrawTest(const std::string& sysCode) {
    // Static, so the callbacks can use it without a capture and it still exists when they run
    // after this function has returned.
    static constexpr std::string_view kLabel = "查询提现页失败";
    // Gives {"data":{"sysCode":"..."}}. The inner double braces matter: with a single pair, the
    // key and the value would become an array of two strings.
    Json body = {{"data", {{"sysCode", sysCode}}}};
    startOnHost(SDKTool::SendPostRequest(
                    FrameConst::PayServerHost() + kPointsWithdrawPagePath, body.dump(),
                    [](const std::string& text) { readReply(kLabel, text); },
                    [](const std::string& error) { logRefusal(kLabel, error); }),
                "withdrawTest");
}

// Works like withdrawTest but sends an empty body, as no currency is chosen here.
void ADController::withdrawAccountTest() {
    static constexpr std::string_view kLabel = "获取账号信息失败";
    startOnHost(SDKTool::SendPostRequest(
                    FrameConst::PayServerHost() + kWithdrawAccountPath, "",
                    [](const std::string& text) { readReply(kLabel, text); },
                    [](const std::string& error) { logRefusal(kLabel, error); }),
                "withdrawAccountTest");
}

// Goes through the platform bridge instead of calling the rating view directly, so the button
// takes the same way as the game.
void ADController::OpenRateGuide() { RateGuideModel::OpenRateGuide(); }

// ---------------------------------------------------------------- balances and analytics

void ADController::GetCoinConfigList() {
    // Writes one log line for each coin configuration; an empty list writes none.
    ScoreSysModel::GetCoinConfigList([](const std::vector<SceneAdSdkCoinConfig>& configs) {
        for (const auto& c : configs) logLine("coin " + c.sysCode + " " + c.configName);
    });
}

void ADController::GetUserCoinInfo() {
    engine::Ref<ADController> self(this);
    // Builds the callback for one label. The label is passed as a pointer to the member and read
    // only when the answer arrives, after the check that the panel is still there.
    auto show = [self](engine::Ref<engine::ugui::Text> ADController::*target) {
        return [self, target](const SceneAdSdkCoinModel& model) {
            if (ADController* p = self.get()) setText(p->*target, DoubleExtensions::ToCurrencyString(model.coin, true));
        };
    };
    // Two separate requests whose answers may come in either order. A currency that is not
    // configured is not asked for, and its label keeps its text.
    if (auto first = currencySysCode(0)) ScoreSysModel::GetUserCoinInfo(*first, show(&ADController::cashTxt));
    if (auto second = currencySysCode(1)) ScoreSysModel::GetUserCoinInfo(*second, show(&ADController::coinTxt));
}

void ADController::GenerateCoinSysCode() {
    // This and the three operations below work on the first configured currency and do nothing
    // when there is none.
    if (auto first = currencySysCode(0)) ScoreSysModel::GenerateCoinSysCode(*first);
}

void ADController::GetUserCoinInfoSysCode() {
    if (auto first = currencySysCode(0))
        ScoreSysModel::GetUserCoinInfoSysCode(
            *first, kScoreCoinCode, [](const std::string& answer) { logLine("GetUserCoinInfoSysCode " + answer); });
}

void ADController::AddUserScore() {
    // The amount is positive here and in SubUserScore; the direction lies in the function called
    // and in the coin code that goes with it.
    if (auto first = currencySysCode(0)) ScoreSysModel::AddUserScore(*first, kScoreCoinCode, "add score", kScoreAmount);
}

void ADController::SubUserScore() {
    if (auto first = currencySysCode(0))
        ScoreSysModel::SubUserScore(*first, kSubScoreCoinCode, "sub score", kScoreAmount);
}

void ADController::ReportEvent() {
    // Sends a fixed sample event; the outcome is visible only in the log.
    TrackModel::ReportEvent(
        "test", {{"test", "0000"}}, [] { logLine("ReportEvent success"); }, [] { logLine("ReportEvent fail"); });
}

void ADController::ReportUserProfile() {
    TrackModel::ReportUserProfile(
        {{"name", kSampleProfileName}}, [] { logLine("ReportUserProfile success"); },
        [] { logLine("ReportUserProfile fail"); });
}

// Returns the sample as JSON text, not as a JSON object. The first-launch flag is the string
// "false" and not a boolean, and the members keep the order in which they are set.
std::string ADController::SampleConversionInfo() {
    Json info = Json::object();
    info["is_first_launch"] = "false";
    info["install_time"] = "2021-06-19 08:31:33.593";
    info["af_message"] = "organic install";
    info["af_status"] = "Organic";
    info["inviteCode"] = kSampleInviteCode;
    return info.dump();
}

void ADController::UploadTransformInfo() {
    static constexpr std::string_view kLabel = "上传归因信息失败";
    // The sample goes in as a string value, so its quotes are escaped when the body is dumped. The
    // receiver has to parse conversionInfo a second time.
    Json body = {{"data", {{"conversionInfo", SampleConversionInfo()}}}};
    startOnHost(SDKTool::SendPostRequest(
                    FrameConst::AccountServerHost() + kUploadTransformInfoPath, body.dump(),
                    [](const std::string& text) {
                        // readReply has already logged a refusal, so only the success needs a line
                        // here.
                        if (readReply(kLabel, text)) logLine("UploadTransformInfo success");
                    },
                    [](const std::string& error) { logRefusal(kLabel, error); }),
                "UploadTransformInfo");
}

// ---------------------------------------------------------------- views

void ADController::OpenSignInView() { SignInModel::Instance().Show(false, nullptr); }
// This and the other demo views pass a listener carrying the view's name. Those given nullptr run
// without one.
void ADController::OpenTurntable() { TurntableModel::Instance().Show(demoListener("Turntable")); }
void ADController::OpenSlot() { SlotModel::Instance().Show(demoListener("Slot")); }
void ADController::OpenScratchCard() { ScratchCardModel::Instance().Show(demoListener("ScratchCard")); }
void ADController::OpenOfflineBox() { OfflineBoxModel::Instance().Show(nullptr); }
// Uses the variant without loading, unlike the other boxes opened here.
void ADController::OpenPopupBox() { PopupBoxModel::Instance().ShowWithoutLoading(demoListener("PopupBox")); }

// Gives the model five spots for its boxes, spread from x = -4 to x = 4 at heights between 0 and
// 2.
void ADController::OpenFloatBox() {
    FloatModel::Instance().Show(
        std::vector<engine::Vec3>{{-4, 0, 0}, {-1.5f, 2, 0}, {0.5f, 0, 0}, {2.24f, 1, 0}, {4, 0, 0}}, nullptr);
}

// A single bubble spot, one unit above the origin.
void ADController::OpenBubbleBox() { BubbleModel::Instance().Show(engine::Vec3{0, 1, 0}, nullptr); }

void ADController::OpenNewcomerGuide() { showCampaignPage("NewcomerWelfare", demoListener("NewcomerWelfare")); }

// Imitates one finished game level for everything that counts levels: the tree task, the newcomer
// task and the stored game level.
void ADController::AddLevel() {
    // The tree task is optional. Without its hook only a warning is logged, and the two steps
    // below still run.
    if (const auto& add = campaigns().addChristmasTaskLevel)
        add();
    else
        engine::Log::warning("ADController: the christmas tree task is not part of this build");
    PlayerInfo::AddNewcomerWelfareData(NewcomerWelfareTaskType::game_level, 1);
    // Adds one to the stored level, so a level of 4 becomes 5; every press counts again.
    PlayerInfo::SetGameLevel(PlayerInfo::GameLevel() + 1);
}

void ADController::OpenAchievement() {
    engine::Ref<ADController> self(this);
    // The view is scaled up only when the data has arrived. On failure it keeps its size and
    // nothing is logged.
    AchievementModel::Instance().GetData(
        true,
        [self](const KDData_Achievement& data) {
            // Reported once the data is there, even if the panel has gone by then.
            AchievementModel::Instance().AdClick();
            logLine("next achievement box " + std::to_string(data.nextBox()));
            if (ADController* p = self.get()) scaleView(p->AchievementView, 1);
        },
        [](const std::string&) {});
}

void ADController::ReachAchievement() {
    // The ad success is reported before the reward is claimed, standing in for an ad that was
    // watched to its end.
    AchievementModel::Instance().AdSuccess();
    engine::Ref<ADController> self(this);
    AchievementModel::Instance().ReachReward(
        true,
        [self](const KDData_Achievement& data) {
            logLine("claimed achievement box " + std::to_string(data.claimedBox()));
            // Shrinks the achievement view as the settlement opens. The settlement does not need
            // the panel and is shown even when the panel has gone.
            if (ADController* p = self.get()) scaleView(p->AchievementView, 0);
            // The settlement takes the common part of the reward data, so the achievement data is
            // passed as its base type.
            SettlementModel::Show(static_cast<const KDDataCommon&>(data), SceneType::Achievement,
                                  demoListener("Achievement"));
        },
        [](const std::string&) {});
}

void ADController::OpenNoviceTask() {
    // Uses the listener type of the extended pages, as the sign-in in InitExtends does.
    showCampaignPage("NoviceTask", std::make_shared<SDKDemoExtendsLifeListener>("NoviceTask"));
}

// Opens the page without a listener, so nothing is told about its course.
void ADController::WithdrawPageBtn() { showCampaignPage("LuckyDrawPhone", nullptr); }

// ---------------------------------------------------------------- country change

std::optional<std::string> ADController::UpdateCountryPw() const {
    // Reads the value ChangeCountryCode needs from the panel's settings file, so it is not written
    // in the code. Both a missing file and a missing value give nothing, each with its own
    // warning.
    engine::JsonDocument doc = engine::Resources::current().loadJson(settingsFile);
    if (!doc) {
        engine::Log::warning("ADController: no panel settings " + settingsFile);
        return std::nullopt;
    }
    auto it = doc->find(kSettingsPwKey);
    // The end test must come first, since the iterator may not be read there. A value that is not
    // a string or is empty counts as missing.
    if (it == doc->end() || !it->is_string() || it->get<std::string>().empty()) {
        engine::Log::warning("ADController: the panel settings " + settingsFile + " hold no " + kSettingsPwKey);
        return std::nullopt;
    }
    return it->get<std::string>();
}

// Checks the login, the typed country and the panel setting in that order, and sends nothing
// unless all three are there. On success it stores the new country and logs in again.
void ADController::ChangeCountryCode() {
    static constexpr std::string_view kLabel = "修改国家失败";
    // Without login data the id is 0, which the test below treats as not logged in, like any other
    // id under 1.
    const std::int64_t userId = FrameConst::loginInfo ? FrameConst::loginInfo->accountDto.userId : 0;
    if (userId < 1) {
        logLine("ChangeCountryCode: not logged in");
        return;
    }
    if (countryCode.empty()) {
        logLine("ChangeCountryCode: no country code typed");
        return;
    }
    auto pw = UpdateCountryPw();
    if (!pw) return;
    SDKTool::Query query = {{"pw", *pw}, {"userId", userId}, {"country", countryCode}};
    engine::Ref<ADController> self(this);
    startOnHost(SDKTool::SendGetRequest(
                    FrameConst::AccountServerHost() + kUpdateCountryPath, std::move(query),
                    [self, code = countryCode](const std::string& text) {
                        auto reply = parseServerReply(text);
                        if (!reply || !reply->ok()) {
                            ZOZIVCommon::HideLoading();
                            // A reply that did not parse has no message, so the parser's error is
                            // logged in its place.
                            logRefusal(kLabel, reply ? reply->msg : reply.error());
                            return;
                        }
                        // Tested again because the login data may have been cleared while the
                        // request was under way.
                        if (FrameConst::loginInfo) FrameConst::loginInfo->accountDto.countryCode = code;
                        logLine("ChangeCountryCode success: " + code);
                        // The new login refreshes the user line and the entrances for the new
                        // country. If the panel has gone, the country is still stored but no login
                        // follows.
                        if (ADController* p = self.get()) p->SDKInit();
                    },
                    [](const std::string& error) { logRefusal(kLabel, error); }),
                "ChangeCountryCode");
}

}  // namespace catmerge
