// SPDX-License-Identifier: MIT
#include "reward_ext/lucky_draw/qz_lucky_draw_phone_model.h"

#include <utility>

#include "engine/log.h"
#include "engine/prefs.h"
#include "platform/bridge/platform_util.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/net/sdk_tool.h"
#include "reward/core/frame_const.h"
#include "reward/core/server_reply.h"
#include "reward/view/sdk_ui_manager.h"

namespace catmerge {

CATMERGE_CAMPAIGN_PAGE_MODEL(QZLuckyDrawPhoneModel, ExtendsSceneType::LuckyDrawPhone);
CATMERGE_CAMPAIGN_PAGE_MODEL(QZLuckyDrawPhoneRuleModel, ExtendsSceneType::LuckyDrawPhoneRule);

namespace {

using lucky_draw::LocalDate;

engine::Prefs& prefs() { return engine::Prefs::current(); }

LocalDate readDate(const char* year, const char* month, const char* day) {
    return {prefs().GetInt(year, 0), prefs().GetInt(month, 0), prefs().GetInt(day, 0)};
}

void writeDate(const char* year, const char* month, const char* day, LocalDate date) {
    prefs().SetInt(year, date.year);
    prefs().SetInt(month, date.month);
    prefs().SetInt(day, date.day);
}

// Starts a request on the host object; false when there is no active host.
bool startOnHost(engine::Routine routine) {
    SDKGaming* host = SDKGaming::instance;
    if (!host || !host->gameObject().activeInHierarchy()) return false;
    host->StartCoroutine(std::move(routine));
    return true;
}

}  // namespace

QZLuckyDrawPhoneModel::QZLuckyDrawPhoneModel() : m_alive(std::make_shared<int>(0)) {}

void QZLuckyDrawPhoneModel::Show(ViewListener given) {
    if (!BeginShow(ExtendsSceneType::LuckyDrawPhone, std::move(given))) return;
    ReqStar([this] { ShowView(); }, {});
}

void QZLuckyDrawPhoneModel::ReqStar(Action success, Action fail) {
    ShowLoading();
    std::weak_ptr<int> alive = m_alive;
    auto failed = [alive, fail](const std::string& message, bool logFirst) {
        if (logFirst) logRefusal(kLoadFailLabel, message);
        ZOZIVExtends::HideLoading();
        if (!logFirst) logRefusal(kLoadFailLabel, message);
        if (fail && !alive.expired()) fail();
    };
    auto onReply = [this, alive, success, failed](const std::string& text) {
        if (alive.expired()) return ZOZIVExtends::HideLoading();
        auto reply = parseServerReply(text);
        if (!reply) return failed(reply.error(), false);
        if (!reply->ok()) return failed(reply->msg, false);
        auto data = readLuckyDrawData(reply->data);
        if (!data) return failed(data.error(), false);
        // A campaign the page cannot draw on is refused here, before anything is spent.
        if (auto campaign = readLuckyDrawPhone(data->config); !campaign) return failed(campaign.error(), false);
        auto kept = std::make_shared<LuckyDrawData>(std::move(data).value());
        Lazada(luckyDrawAsksPartner(kept->config), [this, alive, kept, success](const LazadaBean& bean) {
            if (alive.expired()) return ZOZIVExtends::HideLoading();
            kept->lazadaBean = bean;
            commonData = *kept;
            if (success) success();
            HideLoading();
        });
    };
    auto onFail = [failed](const std::string& error) { failed(error, true); };
    const std::string body = Json{{"data", {{"gameCode", "lucky_draw"}}}}.dump();
    if (!startOnHost(SDKTool::SendPostRequest(FrameConst::ServerHost() + kConfigPath, body, onReply, onFail)))
        onFail("no active SDKGaming host");
}

void QZLuckyDrawPhoneModel::Lazada(bool isShowLazada, std::function<void(const LazadaBean&)> finish) {
    const std::string adId = PlatformUtil::GetInstance().GetAdId();
    if (!isShowLazada || adId.empty() || lazadaCount() >= 1) {
        if (finish) finish(LazadaBean{});
        return;
    }
    const std::string country = FrameConst::loginInfo ? FrameConst::loginInfo->accountDto.countryCode : std::string();
    LazadaUtils::RatRequest(adId, country, [finish](const LazadaBean& answer) {
        LazadaBean bean = answer;
        if (bean.show) {
            const std::string macro = PlatformUtil::GetInstance().GetLazadaMacro(bean.token, bean.eventId);
            bean.impressionTrackingUrl += macro;
            bean.deeplink += macro;
            bean.clickUrl += macro;
            bean.clickTrackingUrl += macro;
            SDKTool::PingUrl(bean.impressionTrackingUrl);
        }
        if (finish) finish(bean);
    });
}

void QZLuckyDrawPhoneModel::QueryLazada(std::function<void()> done) {
    ShowLoading();
    std::weak_ptr<int> alive = m_alive;
    auto failed = [](const std::string& message) {
        logRefusal(kPartnerCheckFailLabel, message);
        ZOZIVExtends::HideLoading();
    };
    auto onReply = [alive, done, failed](const std::string& text) {
        auto reply = parseServerReply(text);
        if (!reply) return failed(reply.error());
        if (!reply->ok()) return failed(reply->msg);
        auto count = readPartnerDone(reply->data);
        if (!count) return failed("the reply's data is not a whole number");
        ZOZIVExtends::HideLoading();
        if (*count > 0 && done && !alive.expired()) done();
    };
    if (!startOnHost(
            SDKTool::SendGetRequest(FrameConst::ServerHost() + kPartnerCheckPath, std::nullopt, onReply, failed)))
        failed("no active SDKGaming host");
}

LuckyDrawData* QZLuckyDrawPhoneModel::Data() { return std::any_cast<LuckyDrawData>(&commonData); }
const LuckyDrawData* QZLuckyDrawPhoneModel::Data() const { return std::any_cast<LuckyDrawData>(&commonData); }

int QZLuckyDrawPhoneModel::phonekey() const { return prefs().GetInt(kPhoneKey, 0); }
void QZLuckyDrawPhoneModel::phonekey(int value) { prefs().SetInt(kPhoneKey, value); }
int QZLuckyDrawPhoneModel::lazadakey() const { return prefs().GetInt(kLazadaKey, 0); }
void QZLuckyDrawPhoneModel::lazadakey(int value) { prefs().SetInt(kLazadaKey, value); }
int QZLuckyDrawPhoneModel::keyCount() const { return prefs().GetInt(kKeyCountKey, 1); }
void QZLuckyDrawPhoneModel::keyCount(int value) { prefs().SetInt(kKeyCountKey, value); }
int QZLuckyDrawPhoneModel::signCount() const { return prefs().GetInt(kSignKey, 0); }
void QZLuckyDrawPhoneModel::signCount(int value) { prefs().SetInt(kSignKey, value); }
int QZLuckyDrawPhoneModel::lazadaCount() const { return prefs().GetInt(kLazadaTaskKey, 0); }
void QZLuckyDrawPhoneModel::lazadaCount(int value) { prefs().SetInt(kLazadaTaskKey, value); }
int QZLuckyDrawPhoneModel::EveryDayDrawCount() const { return prefs().GetInt(kDrawCountKey, lucky_draw::kDailySpins); }
void QZLuckyDrawPhoneModel::EveryDayDrawCount(int value) { prefs().SetInt(kDrawCountKey, value); }

LocalDate QZLuckyDrawPhoneModel::SignDate() const { return readDate("_Year", "_Month", "_Day"); }
void QZLuckyDrawPhoneModel::SignDate(LocalDate date) { writeDate("_Year", "_Month", "_Day", date); }
LocalDate QZLuckyDrawPhoneModel::ActivityStart() const {
    return readDate("ActivityStartYear", "ActivityStartMonth", "ActivityStartDay");
}
void QZLuckyDrawPhoneModel::ActivityStart(LocalDate date) {
    writeDate("ActivityStartYear", "ActivityStartMonth", "ActivityStartDay", date);
}
LocalDate QZLuckyDrawPhoneModel::ActivityOver() const {
    return readDate("ActivityOverYear", "ActivityOverMonth", "ActivityOverDay");
}
void QZLuckyDrawPhoneModel::ActivityOver(LocalDate date) {
    writeDate("ActivityOverYear", "ActivityOverMonth", "ActivityOverDay", date);
}

bool QZLuckyDrawPhoneModel::StartRunIfNew(const std::string& title, LocalDate today) {
    const bool newTitle = prefs().GetString(kTitleKey, "") != title;
    if (!newTitle && today != ActivityOver()) return false;
    prefs().SetString(kTitleKey, title);
    phonekey(0);
    lazadakey(0);
    keyCount(1);
    signCount(0);
    lazadaCount(0);
    SignDate(LocalDate{});
    ActivityOver(lucky_draw::addDays(today, lucky_draw::kRunDays));
    ActivityStart(today);
    return true;
}

QZLuckyDrawPhoneModel::DayRoll QZLuckyDrawPhoneModel::RollDay(LocalDate today) {
    const LocalDate stored = SignDate();
    if (stored.year == 0) {
        SaveSignTime(false, today);
        return DayRoll::First;
    }
    if (stored < today) {
        SaveSignTime(true, today);
        return DayRoll::NewDay;
    }
    return DayRoll::None;
}

void QZLuckyDrawPhoneModel::SaveSignTime(bool reset, LocalDate today) {
    SignDate(today);
    if (!reset) return;
    signCount(0);
    lazadaCount(0);
    EveryDayDrawCount(lucky_draw::kDailySpins);
}

void QZLuckyDrawPhoneRuleModel::Show(ViewListener given) {
    if (!BeginShow(ExtendsSceneType::LuckyDrawPhoneRule, std::move(given))) return;
    ShowView();
}

void QZLuckyDrawPhoneRuleModel::ReqStar(Action, Action) {}

}  // namespace catmerge
