// SPDX-License-Identifier: MIT
#include "reward/view/view_model.h"

#include <cmath>

#include "engine/log.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/net/sdk_tool.h"
#include "reward/core/frame_const.h"
#include "reward/core/number_text.h"
#include "reward/core/score_sys.h"
#include "reward/core/server_reply.h"
#include "reward/core/track_model.h"
#include "reward/view/audio_manager.h"
#include "reward/view/overlays.h"
#include "reward/view/sdk_res_config.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/view/settlement.h"

namespace catmerge {

// Carries an activity from request to view: it builds the body, posts it through the SDKGaming
// host's coroutine, keeps the reply in commonData and ends success and failure alike in
// endRequest. The limit, ad and award checks and the coin sync read commonData, so they answer
// from the latest kept reply and read as "no" before one arrives. sceneType must be set before a
// request or a view call, because it picks the activity code, the view and the log label. The
// token made here lets late replies find out that the model is gone.
MiniGameModel::MiniGameModel() : m_token(std::make_shared<MiniGameModel*>(this)) {}

MiniGameModel::~MiniGameModel() = default;

bool MiniGameModel::IsUpLimit() const {
    // Reaching the limit already counts: with levelMax 10, level 10 is at the limit and level 9 is
    // not.
    return commonData && commonData->ads && commonData->ads->currentLevel >= commonData->ads->levelMax;
}

std::string MiniGameModel::ReqParamOf(GameCode code) {
    // Only the code goes through dump(), which adds its quotes; the rest is literal text, so the
    // blanks stay exactly as written.
    return std::string("{\"data\": {\"gameCode\": ") + Json(std::string(toString(code))).dump() + "}}";
}

std::string MiniGameModel::GetReqParam() const {
    GameCode code = FrameConst::gameCodeOf(sceneType);
    if (code == GameCode::None)
        engine::Log::error("the request of " + std::string(toString(sceneType)) + " names no activity code");
    return ReqParamOf(code);
}

void MiniGameModel::SetCommonData(std::optional<KDAds> ads, std::optional<KDAward> award,
                                  std::optional<KDUserCoin> userCoin) {
    // Builds a fresh record, so a part the new reply lacks is cleared and not carried over from
    // the previous reply.
    KDDataCommon data;
    data.ads = std::move(ads);
    data.award = std::move(award);
    data.userCoin = std::move(userCoin);
    commonData = std::move(data);
}

void MiniGameModel::Fail(const std::string& error) {
    if (!listener) return;
    // An exception from the listener stops here, so that endRequest still reaches the fail
    // callback after it.
    try {
        listener->OnFail(error);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("a view listener's OnFail threw: ") + e.what());
    }
}

void MiniGameModel::ShowView() {
    // The gate comes before the analytics, so a view that is held back reports no "page_show".
    if (IsUpLimit() && !ShowAtLimit()) return;
    ReportEvent_pageShow(sceneType);
    SDKUIManager::Instance().ShowView(sceneType, listener);
}

void MiniGameModel::DestroyView() { SDKUIManager::Instance().DestroyView(sceneType); }

void MiniGameModel::ShowLoading() { ZOZIVCommon::ShowLoading(); }

void MiniGameModel::HideLoading() { ZOZIVCommon::HideLoading(); }

void MiniGameModel::ShowSettlement() {
    AudioManager::Play(SoundName::GameAward, 1);
    SettlementModel::Show(commonData, sceneType, nullptr);
}

void MiniGameModel::SyncCoin() {
    if (!commonData || !commonData->userCoin) {
        engine::Log::info("no balance in the reply of " + std::string(toString(sceneType)) + "; nothing to sync");
        return;
    }
    ScoreInfoSys::UpdateScore(commonData->userCoin->sysCode, commonData->userCoin->coin);
}

bool MiniGameModel::IsAdPlay() const { return commonData && commonData->ads && commonData->ads->video == 1; }

bool MiniGameModel::IsTimeToShow(const std::optional<KDBoxConfig>& config) {
    const std::string key(toString(sceneType));
    const int n = SDKUIManager::Instance().GetViewShowTimes(sceneType);
    // The count is tested first, whatever the reply said. With firstTimes 2, a count of 2 is
    // refused and a count of 3 goes on to the interval test.
    if (config && n <= config->firstTimes) {
        engine::Log::info("<color=#FF0000>" + key + " firstTimes=" + std::to_string(config->firstTimes) +
                          ", showTimes=" + std::to_string(n) + "</color>");
        return false;
    }
    if (!commonData || !commonData->ads) return true;
    const double seconds = DateTime::LocalNow().seconds - lastShowTime.seconds;
    // The bound itself is refused: with a lockInterval of 30, exactly 30 seconds is too early and
    // 30.5 passes.
    if (seconds <= commonData->ads->lockInterval) {
        engine::Log::info("<color=#FF0000>" + key + " seconds since the last show=" +
                          std::to_string(static_cast<long long>(std::floor(seconds))) +
                          ", lockInterval=" + std::to_string(commonData->ads->lockInterval) + "</color>");
        return false;
    }
    return true;
}

bool MiniGameModel::IsAward() const { return commonData && commonData->award && commonData->award->amount > 0; }

void MiniGameModel::SetReqCallBack(Action success, Action fail) {
    reqSuccess = std::move(success);
    reqFail = std::move(fail);
}

void MiniGameModel::ReqSuccessCallback() {
    if (reqSuccess) reqSuccess();
}

void MiniGameModel::ReqFailCallback() {
    if (reqFail) reqFail();
}

bool MiniGameModel::ViewIsShow(SceneType) const { return SDKUIManager::Instance().IsShow(sceneType); }

void MiniGameModel::ReportEvent_pageShow(SceneType scene) {
    std::string page = FrameConst::pageNameOf(scene);
    if (page.empty()) return;
    TrackModel::ReportEventLogged("page_show", TrackValues{{"page_name", page}});
}

void MiniGameModel::ReportEvent_spinClick() {
    TrackValues values{{"page_name", FrameConst::pageNameOf(sceneType)},
                       {"buttom_stutas", number_text::integer(GetSpinStatus())},
                       {"check-day", GetSignCheckDay().value_or(std::string())}};
    TrackModel::ReportEventLogged("buttom_click", values);
}

int MiniGameModel::GetSpinStatus() const {
    // The limit wins over the ad: a model at its limit with video 1 reports 3, not 2.
    if (IsUpLimit()) return 3;
    if (IsAdPlay()) return 2;
    return 1;
}

MiniGameModel::GameRequest MiniGameModel::FinishedRequest() {
    GameRequest request;
    request.path = kFinishedPath;
    request.showLoading = false;
    request.tellListener = false;
    request.showView = false;
    return request;
}

void MiniGameModel::ShowIfAdmitted(SceneType key, ViewListener newListener) {
    if (ViewIsShow(key) || !ZOZIV::SceneEntrance(key)) return;
    // Listener and key are set before ReqStar, since the request reads the key for its body and
    // the view opened by the reply needs both.
    listener = std::move(newListener);
    sceneType = key;
    ReqStar({}, {});
}

void MiniGameModel::SendGameRequest(GameRequest request, Action success, Action fail) {
    // Stored before anything can fail, because the early exit below already calls them. The model
    // holds one pair, so a new request replaces the pair of the previous one.
    SetReqCallBack(std::move(success), std::move(fail));
    if (request.body.empty()) request.body = GetReqParam();
    if (request.showLoading) ShowLoading();
    SDKGaming* host = SDKGaming::instance;
    // Without an active host the request fails at once, so the fail callback runs before this
    // method returns.
    if (!host || !host->gameObject().activeInHierarchy()) {
        endRequest(request, false, "no host object for the request");
        return;
    }
    auto weak = Weak();
    // Both callbacks share one copy of the request, which keeps its read and then steps alive
    // until the answer comes.
    auto shared = std::make_shared<GameRequest>(std::move(request));
    auto onReply = [weak, shared](const std::string& text) {
        // The token holds only a pointer to the model: locking it shows that the model still
        // exists but does not prolong its life.
        auto token = weak.lock();
        if (!token) return;
        MiniGameModel& self = **token;
        auto reply = parseServerReply(text);
        if (!reply) return self.endRequest(*shared, false, reply.error());
        if (!reply->ok()) return self.endRequest(*shared, false, reply->msg);
        // A custom read replaces the default one, so commonData changes only if that function
        // stores it, as KeepReply does.
        engine::Status kept = shared->read ? shared->read(reply->data) : engine::Status{};
        if (!shared->read) {
            auto data = parseRecord<KDDataCommon>(reply->data, "the reply's data");
            if (data)
                self.SetCommonData(data.value().ads, data.value().award, data.value().userCoin);
            else
                kept = engine::Error{data.error()};
        }
        // Success is reported only once the data is kept, since ShowView and the callbacks work
        // from it.
        if (!kept) return self.endRequest(*shared, false, kept.error());
        self.endRequest(*shared, true, {});
    };
    auto onFail = [weak, shared](const std::string& error) {
        auto token = weak.lock();
        if (!token) return;
        (*token)->endRequest(*shared, false, error);
    };
    std::string url = FrameConst::ServerHost() + std::string(shared->path);
    host->StartCoroutine(SDKTool::SendPostRequest(std::move(url), shared->body, onReply, onFail));
}

void MiniGameModel::endRequest(const GameRequest& request, bool ok, const std::string& message) {
    if (request.showLoading) HideLoading();
    if (!ok) {
        logRefusal(std::string(toString(sceneType)) + " " + std::string(request.path), message);
        if (request.tellListener) Fail(message);
        ReqFailCallback();
        return;
    }
    // The limit gate here sees the new data. Even when it holds the view back, the then step and
    // the success callback still run.
    if (request.showView) ShowView();
    if (request.then) request.then();
    ReqSuccessCallback();
}

}  // namespace catmerge
