// SPDX-License-Identifier: MIT
#include "reward/guides/qz_rate_view.h"

#include <cmath>

#include "common/civil_date.h"
#include "common/json_fields.h"
#include "common/process_state.h"
#include "common/wall_time.h"
#include "engine/browser.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "platform/bridge/platform_util.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/net/sdk_tool.h"
#include "reward/core/frame_const.h"
#include "reward/view/overlays.h"
#include "reward/view/sdk_res_config.h"
#include "reward/view/sdk_ui_manager.h"

namespace catmerge {

namespace {

using Json = nlohmann::ordered_json;

// Shared by the request failure and the refused replies of OnConfigReply, so they reach the log in
// one form. The message may be empty, as when a refusal carries no text.
void logFailure(const std::string& message) {
    engine::Log::info("<color=#FF0000>获取评分引导配置失败</color> 返回结果=" + message);
}

}  // namespace

// Turns a reader's exception into an error result, so callers never have to catch. The half-filled
// model is dropped when one member has the wrong type.
engine::Result<QZRateModel> parseRateModel(const Json& data) {
    if (!data.is_object()) return engine::Error{"the rating configuration is not an object"};
    QZRateModel model;
    try {
        json_fields::read(data, "prdId", model.prdId);
        json_fields::read(data, "appleId", model.appleId);
        json_fields::read(data, "title", model.title);
        json_fields::read(data, "content", model.content);
        json_fields::read(data, "versionLimit", model.versionLimit);
        json_fields::read(data, "dayLimit", model.dayLimit);
        json_fields::read(data, "totalLimit", model.totalLimit);
        json_fields::read(data, "status", model.status);
    } catch (const json_fields::JsonFieldError& e) {
        return engine::Error{std::string("the rating configuration is unreadable: ") + e.what()};
    }
    return model;
}

void RateGuideModel::OpenRateGuide() { PlatformUtil::GetInstance().OpenRateGuide(); }

void QZRateView::ResetForTests() {
    rateModel.reset();
    dayCount = 0;
    totalCount = 0;
}

// The first function restores the defaults, the second moves all three statics away from them, and
// the third tells whether they are back. A new static of this class needs a line in each.
CATMERGE_PROCESS_STATE_PROBED(
    QZRateView, StateLayer::Reward, [] { QZRateView::ResetForTests(); },
    [] {
        QZRateView::rateModel.emplace();
        QZRateView::dayCount = 1;
        QZRateView::totalCount = 1;
    },
    [] { return !QZRateView::rateModel && QZRateView::dayCount == 0 && QZRateView::totalCount == 0; });

// Only starts the check; the prompt itself opens from OnConfigReply once the configuration has
// arrived. A player who has already rated costs no request.
void QZRateView::ShowView() {
    auto& prefs = engine::Prefs::current();
    if (prefs.GetInt(kRatedKey, -1) == 1) {
        engine::Log::info("<color=#0000FF>评分引导</color> 用户已经评论过了");
        return;
    }
    SDKGaming* host = SDKGaming::instance;
    // The request runs as a coroutine of the host, so this test comes before ShowLoading:
    // returning after it would leave the overlay up with no reply to hide it.
    if (!host || !host->gameObject().activeInHierarchy()) {
        engine::Log::error("the rating prompt is not checked: no active SDKGaming host to run its request on");
        return;
    }
    ZOZIVCommon::ShowLoading();
    host->StartCoroutine(
        SDKTool::SendPostRequest(FrameConst::CommonServerHost() + kPath, "", OnConfigReply, OnConfigFail));
}

void QZRateView::OnConfigFail(const std::string& error) {
    ZOZIVCommon::HideLoading();
    logFailure(error);
}

// Passes the reply through its gates in order: valid JSON, code 0, data present, readable model,
// status on, version listed, then the two limits. The first gate that fails ends the check without
// opening the view.
void QZRateView::OnConfigReply(const std::string& reply) {
    ZOZIVCommon::HideLoading();
    // The last argument turns exceptions off, so bad text comes back as a discarded value that the
    // next line tests.
    Json json = Json::parse(reply, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        logFailure("the reply is not a JSON object");
        return;
    }
    auto code = json.find("code");
    if (code == json.end() || !code->is_number_integer()) {
        logFailure("the reply has no integer code");
        return;
    }
    if (code->get<std::int64_t>() != 0) {
        auto msg = json.find("msg");
        logFailure(msg != json.end() && msg->is_string() ? msg->get<std::string>() : std::string());
        return;
    }
    auto data = json.find("data");
    // Code 0 without data is not a failure: there is simply nothing to show, so nothing is logged.
    if (data == json.end() || data->is_null()) return;
    auto model = parseRateModel(*data);
    if (!model) {
        logFailure(model.error());
        return;
    }
    // Kept in the static because the view reads its texts and app id from here after it opens.
    rateModel = model.value();
    if (rateModel->status != 1) return;

    int version = PlatformUtil::GetInstance().GetVersionCode();
    if (!VersionAllowed(rateModel->versionLimit, version)) {
        engine::Log::info("当前版本<color=#00FF00>" + std::to_string(version) + "</color>不展示评分引导");
        return;
    }

    auto& prefs = engine::Prefs::current();
    int today = TodayOfYear();
    // A day other than the stored one clears the day count in the prefs before it is read below.
    // The total count is left alone.
    if (prefs.GetInt(kLastOpenDayKey, -1) != today) {
        prefs.SetInt(kLastOpenDayKey, today);
        dayCount = 0;
        prefs.SetInt(kOpenCountKey, 0);
    }
    dayCount = prefs.GetInt(kOpenCountKey, 0);
    totalCount = prefs.GetInt(kOpenTotalCountKey, 0);
    engine::Log::info("<color=#0000FF>评分引导</color> 今日展示次数：" + std::to_string(dayCount) + "，总展示次数：" +
                      std::to_string(totalCount));

    // The counts are those before this showing. With a dayLimit of 2, counts 0 and 1 pass and 2
    // stops; a limit of 0 blocks the prompt, and -1 skips the test.
    if (rateModel->totalLimit != -1 && totalCount >= rateModel->totalLimit) return;
    if (rateModel->dayLimit != -1 && dayCount >= rateModel->dayLimit) return;
    SDKUIManager::Instance().ShowView(SceneCommonType::RateView, nullptr);
}

// Compares whole comma-separated parts as text. For "101,102" and version 102 the first part "101"
// fails, start moves to 4, and "102" matches; version 10 matches neither. Blanks are not trimmed,
// so " 102" is no match.
bool QZRateView::VersionAllowed(const std::string& versionLimit, int versionCode) {
    if (versionLimit.empty()) return true;
    const std::string code = std::to_string(versionCode);
    std::size_t start = 0;
    while (true) {
        std::size_t comma = versionLimit.find(',', start);
        std::string part = versionLimit.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (part == code) return true;
        if (comma == std::string::npos) return false;
        start = comma + 1;
    }
}

int QZRateView::TodayOfYear() {
    // The offset is added before the split into a date, so the day changes at local midnight. At
    // an offset of 28800 seconds, 20:00 UTC on 31 December already gives day 1.
    return civilFromSeconds(static_cast<std::int64_t>(std::floor(utcNow())) + utcOffsetNow()).dayOfYear;
}

void QZRateView::Awake() {
    // The listeners hold a Ref and look the view up at each tap, so a tap after the view has gone
    // does nothing.
    engine::Ref<QZRateView> self(this);
    if (auto* b = btn_close.get())
        b->onClick.AddListener([self] {
            if (QZRateView* v = self.get()) v->Close();
        });
    if (auto* b = btn_ok.get())
        b->onClick.AddListener([self] {
            if (QZRateView* v = self.get()) v->Confirm();
        });
    for (std::size_t i = 0; i < img_stars.size(); ++i) {
        engine::ugui::Image* star = img_stars[i].get();
        if (!star) continue;
        if (auto* b = star->gameObject().GetComponent<engine::ugui::Button>()) {
            // Star numbers start at 1 while the list starts at 0, so the first image reports 1.
            int number = static_cast<int>(i) + 1;
            b->onClick.AddListener([self, number] {
                if (QZRateView* v = self.get()) v->OnStartClick(number);
            });
        }
    }
}

void QZRateView::Start() {
    auto& prefs = engine::Prefs::current();
    // Counting happens here and not in the check, so a check that ends without a view uses up no
    // showing.
    ++dayCount;
    ++totalCount;
    prefs.SetInt(kOpenCountKey, dayCount);
    prefs.SetInt(kOpenTotalCountKey, totalCount);
    if (!rateModel) return;
    if (auto* t = titleText.get()) t->setText(rateModel->title);
    if (auto* t = contentText.get()) t->setText(rateModel->content);
}

void QZRateView::OnStartClick(int num) {
    if (num < 1 || num > 5) {
        engine::Log::error("rating prompt: no star " + std::to_string(num));
        return;
    }
    // Tapping the chosen star again changes nothing. The rating starts at 5, so confirming without
    // a tap counts as five stars.
    if (num == rateStar) return;
    rateStar = num;
    // Lights the stars up to the chosen one: for 3, indexes 0 to 2 get img_star and the others
    // img_star_grey.
    for (std::size_t i = 0; i < img_stars.size(); ++i)
        if (engine::ugui::Image* star = img_stars[i].get())
            star->setSprite(static_cast<int>(i) < num ? img_star : img_star_grey);
}

void QZRateView::Confirm() {
    // Four and five stars lead to the store page. A missing app id is only logged, and the rating
    // still counts as given.
    if (rateStar > 3) {
        std::string appId = rateModel ? rateModel->appleId : std::string();
        if (appId.empty())
            engine::Log::error("rating prompt: no app id to open the store page with");
        else
            engine::Browser::open(SDKCommonResConfig::Instance().storeDetailsUrl + appId);
    }
    QZToastView::Show(kThanks, false, 2);
    if (!isLockView) Destroy();
    // Written for any number of stars and also when the view is locked; ShowView stops at this key
    // from then on.
    engine::Prefs::current().SetInt(kRatedKey, 1);
}

void QZRateView::Close() {
    if (!isLockView) Destroy();
}

}  // namespace catmerge
