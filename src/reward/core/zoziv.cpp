// SPDX-License-Identifier: MIT
#include "reward/core/zoziv.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "engine/log.h"
#include "engine/prefs.h"
#include "platform/bridge/bridge_text.h"
#include "platform/bridge/platform_util.h"
#include "reward/boxes/box_models.h"
#include "reward/core/config_manager.h"
#include "reward/core/frame_const.h"
#include "reward/core/number_text.h"
#include "reward/core/player_info.h"
#include "reward/core/sdk_config.h"
#include "reward/core/sdk_report.h"
#include "reward/core/time_mgr.h"
#include "reward/games/sign_in.h"

namespace catmerge {

namespace {

// Takes login answers apart and turns a readable success into state for the rest of the reward
// code. SDKInit sets the clock and asks the bridge to log in; the answer goes to
// HandleLoginAnswer, which stores the reply in FrameConst::loginInfo, fills in the currency, opens
// what may pop up by itself and then calls the caller's success. SceneEntrance answers from that
// stored reply, so without one it is false for every scene. LoginAgain hands its reply to the
// caller and stores nothing.
std::string upper(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

bool on(std::int32_t value) { return value == 1; }

// The log line of an answer whose status is neither "0" nor "1". A long status
// is not shown: it may be a reply that lost its status and holds a token.
std::string unknownStatusLine(const std::string& status) {
    // A status of "2" is shown as it is; one of nine characters, or with a sign that is not a
    // letter or digit, is given by its length only.
    constexpr std::size_t kShownStatus = 8;
    const bool shown = status.size() <= kShownStatus &&
                       std::all_of(status.begin(), status.end(), [](unsigned char c) { return std::isalnum(c); });
    return "ZOZIV: login failed: the answer's status " +
           (shown ? "is \"" + status + "\"" : "has " + std::to_string(status.size()) + " characters") +
           ", neither \"0\" nor \"1\"";
}

}  // namespace

// A country that is not in the table leaves the account's currency and symbol as parseLoginInfo
// set them.
const std::map<std::string, std::pair<std::string, std::string>>& ZOZIV::Currencys() {
    static const std::map<std::string, std::pair<std::string, std::string>> table = {
        {"ID", {"IDR", "Rp"}},  {"TH", {"THB", "฿"}},  {"GB", {"GBP", "￡"}}, {"BR", {"BRL", "R$"}},
        {"JP", {"JPY", "¥"}},   {"AU", {"AUD", "A$"}}, {"NZ", {"NZD", "NZ"}}, {"DE", {"EUR", "€"}},
        {"RU", {"RUB", "₽"}}, {"SG", {"SGD", "S$"}}, {"MY", {"MYR", "RM"}}, {"VN", {"VND", "₫"}},
        {"IN", {"INR", "Rs"}},  {"PH", {"PHP", "₱"}},  {"NG", {"NGN", "₦"}},
    };
    return table;
}

void ZOZIV::SDKInit(Success success, Fail fail, bool isAutoInitScoreInfo) {
    // After this, NowTime gives Local readings that advance with the engine's counter, until
    // another SyncTime.
    TimeMgr::Instance().SyncTime(DateTime::LocalNow());
    DateTime callTime = DateTime::LocalNow();
    auto& prefs = engine::Prefs::current();
    // Written only while the key is absent, so later calls keep the day number of the first one.
    if (!prefs.HasKey(kInstallDayKey)) prefs.SetInt(kInstallDayKey, callTime.DayOfYear());
    // The callbacks move into the handler because the answer may come after this call has
    // returned; the start time goes along to measure the wait.
    PlatformUtil::GetInstance().SDKInit([success = std::move(success), fail = std::move(fail), isAutoInitScoreInfo,
                                         start = callTime.seconds](const std::string& answer) {
        HandleLoginAnswer(answer, start, success, fail, isAutoInitScoreInfo);
    });
}

void ZOZIV::HandleLoginAnswer(const std::string& answer, double callTime, const Success& success, const Fail& fail,
                              bool isAutoInitScoreInfo) {
    auto parts = splitAnswer(answer);
    // Both readings are local, so the offset cancels out: called at 100 and answered at 102.5, the
    // interval is 2.5 seconds.
    double interval = DateTime::LocalNow().seconds - callTime;
    // An answer with no pieces gives an empty status, which is then handled as an unknown one.
    const std::string status = parts.empty() ? std::string() : parts[0];

    // Shared by the three failure paths; the caller's callback runs before the report.
    auto failed = [&] {
        if (fail) fail();
        SDKReport::TrackLogin(interval, false);
    };

    if (status == "0") {
        failed();
        return;
    }
    // Any other status is no login either; the caller offers its retry.
    if (status != "1") {
        engine::Log::error(unknownStatusLine(status));
        failed();
        return;
    }

    // A success whose login JSON cannot be read is no login: nothing of it is
    // kept, and it is reported as the failure it is.
    auto parsed = parts.size() >= 2 ? parseLoginInfo(parts[1])
                                    : engine::Result<LoginInfo>(engine::Error{"the login answer has no login JSON"});
    if (!parsed.ok()) {
        engine::Log::error("ZOZIV: login failed: " + parsed.error());
        failed();
        return;
    }

    SDKReport::TrackLogin(interval, true);
    // Stored before the steps below, because SceneEntrance reads it from here. Each successful
    // login makes a new object, so a holder of the earlier pointer keeps its reply unchanged.
    FrameConst::loginInfo = std::make_shared<LoginInfo>(std::move(parsed).value());
    // An answer of two pieces leaves the header of an earlier login in place.
    if (parts.size() >= 3) FrameConst::AdHeader = parts[2];

    AccountDto& account = FrameConst::loginInfo->accountDto;
    auto currency = Currencys().find(upper(account.countryCode));
    if (currency != Currencys().end()) {
        account.currency = currency->second.first;
        account.symbol = currency->second.second;
    }

    if (isAutoInitScoreInfo) PlayerInfo::InitUserScoreInfo();

    // CanPopOfflineBox stands last because it can write to the prefs through GetOfflineTime; that
    // happens only once the switch and the config allow the box.
    if (SceneEntrance(SceneType::OfflineBox) && SDKConfig::Instance().sceneCfg.isAutoPopOfflineBox &&
        CanPopOfflineBox())
        OfflineBoxModel::Instance().AutoShow(nullptr);

    if (SceneEntrance(SceneType::SignIn) && SDKConfig::Instance().sceneCfg.isAutoPopSignIn)
        SignInModel::Instance().AutoShow(nullptr);

    if (on(FrameConst::loginInfo->configDto.gameScenesMap.client_json)) ConfigManager::Instance().GetConfig();

    // The reply handed on is the one kept, so a success callback that
    // triggers another login cannot see it change under it.
    auto kept = FrameConst::loginInfo;
    if (success) success(*kept);
}

void ZOZIV::LoginAgain(Success success, Fail fail) {
    PlatformUtil::GetInstance().LoginAgain(
        [success = std::move(success), fail = std::move(fail)](const std::string& answer) {
            HandleLoginAgainAnswer(answer, success, fail);
        });
}

// Reads the answer as HandleLoginAnswer does but leaves FrameConst alone: no header is kept, no
// currency filled in and no login reported. The reply passed to success lives only until this
// method returns, so a callback that needs it later has to copy it.
void ZOZIV::HandleLoginAgainAnswer(const std::string& answer, const Success& success, const Fail& fail) {
    auto parts = splitAnswer(answer);
    const std::string status = parts.empty() ? std::string() : parts[0];
    if (status == "0") {
        if (fail) fail();
        return;
    }
    if (status != "1") {
        engine::Log::error(unknownStatusLine(status));
        if (fail) fail();
        return;
    }
    auto parsed = parts.size() >= 2 ? parseLoginInfo(parts[1])
                                    : engine::Result<LoginInfo>(engine::Error{"the login answer has no login JSON"});
    if (!parsed.ok()) {
        engine::Log::error("ZOZIV: login failed: " + parsed.error());
        if (fail) fail();
        return;
    }
    if (success) success(parsed.value());
}

void ZOZIV::RequestIDFA(std::function<void(const std::string&)> action) {
    PlatformUtil::GetInstance().RequestIDFA(std::move(action));
}

bool ZOZIV::SceneEntrance(SceneType type) {
    if (!FrameConst::loginInfo) return false;
    const GameScenesMap& s = FrameConst::loginInfo->configDto.gameScenesMap;
    switch (type) {
    case SceneType::FloatBox: return on(s.Openbox__float);
    case SceneType::BubbleBox: return on(s.Openbox__bubble);
    case SceneType::PopupBox: return on(s.Openbox__popup);
    case SceneType::OfflineBox: return on(s.Openbox__offline);
    case SceneType::Slot: return on(s.Slot);
    case SceneType::ScratchCard: return on(s.LuckyScratch);
    // The wheel and the sign-in follow their own switches, as the other views do.
    case SceneType::Turntable: return on(s.LuckyWheel);
    case SceneType::SignIn: return on(s.Checkin);
    case SceneType::Achievement: return on(s.Achievement);
    // 2 shows the balance button disabled; only 1 lets the balance features open.
    case SceneType::Balance: return on(s.Balance);
    // A scene type without a case above counts as off.
    default: return false;
    }
}

// Seconds from the stored pause to the stored start: 10:00:00 and 10:05:00 on one day give 300,
// and a start older than the pause gives a negative number.
double ZOZIV::GetOfflineTime() {
    auto& prefs = engine::Prefs::current();
    std::string pause = prefs.GetString(FrameConst::SDK_GAME_PAUSE_TIME);
    if (pause.empty()) {
        // With no pause on record the present moment is stored as one, so a later call has
        // something to measure from.
        prefs.SetString(FrameConst::SDK_GAME_PAUSE_TIME, DateTime::LocalNow().ToString());
        return 0;
    }
    auto pauseTime = DateTime::Parse(pause);
    auto startTime = DateTime::Parse(prefs.GetString(FrameConst::SDK_GAME_START_TIME));
    if (!pauseTime || !startTime) {
        engine::Log::warning("ZOZIV: the start or pause time is not a date and time; no offline time");
        return 0;
    }
    return startTime->seconds - pauseTime->seconds;
}

// Reaching the threshold is enough: with 300 configured, 300 seconds away gives true and 299 gives
// false.
bool ZOZIV::CanPopOfflineBox() {
    double offline = GetOfflineTime();
    double threshold = SDKConfig::Instance().sceneCfg.autoPopOfflineBoxInternalSeconds;
    engine::Log::info("the current internal time is " + number_text::plain(offline) + ", the config time is " +
                      number_text::plain(threshold));
    return offline >= threshold;
}

}  // namespace catmerge
