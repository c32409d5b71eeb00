// SPDX-License-Identifier: MIT
// The model base of the reward layer's mini-games and boxes.
//
// Every mini-game and box (lucky wheel, slot machine, scratch card, sign-in,
// the four boxes) has one model that talks to the back end and opens the
// activity's view. ZOZIV::ViewModel<T> gives each model class T its single
// instance, made on first use and dropped by the process reset (so a restarted
// app starts with fresh models); MiniGameModel, its base, holds what they share:
// the common part of the latest reply, the opener's listener, the view key, the
// last show time and the callbacks of the request in flight, and the shared
// steps (gates, loading overlay, reward result, coin sync, analytics).
//
// The show gate (ShowView) keeps a model at its play limit from opening its
// view when the model says so (the boxes do; ShowAtLimit); the box gate
// (IsTimeToShow) refuses the first `firstTimes` asks of a process and any ask
// within the lock interval of the last show.
//
// Requests follow one pattern (SendGameRequest): POST the body to the game
// service, keep the caller's callbacks, show the loading overlay while a start
// request runs; a refusal, a transport failure and a reply that cannot be read
// all end the same way (overlay hidden, listener told when asked, fail
// callback). Callbacks that may outlive the model hold a weak token and do
// nothing once the model is gone. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/process_state.h"
#include "engine/result.h"
#include "reward/core/scene_type.h"
#include "reward/core/time_mgr.h"
#include "reward/core/zoziv.h"
#include "reward/view/kd_records.h"
#include "reward/view/sdk_view_life_listener.h"

namespace catmerge {

class MiniGameModel {
public:
    using Action = std::function<void()>;

    static constexpr std::string_view kStartPath = "/api/game/start";
    static constexpr std::string_view kFinishedPath = "/api/game/finished";

    virtual ~MiniGameModel();
    MiniGameModel(const MiniGameModel&) = delete;
    MiniGameModel& operator=(const MiniGameModel&) = delete;

    // The common part of the latest start or finished reply; nothing before the first.
    std::optional<KDDataCommon> commonData;
    ViewListener listener;
    SceneType sceneType = SceneType::None;
    // When the view was last shown or closed (set by the model or its view); zero until then.
    DateTime lastShowTime;
    Action reqSuccess;
    Action reqFail;

    virtual void Show(ViewListener listener) = 0;
    virtual void ReqStar(Action success, Action fail) = 0;
    virtual void ReqFinished(Action success, Action fail) = 0;
    // The ad gate is there and its plays are used up.
    virtual bool IsUpLimit() const;
    // The sign-in's check-in day; nothing for the other activities.
    virtual std::optional<std::string> GetSignCheckDay() const { return std::nullopt; }

    // {"data": {"gameCode": "LuckyWheel"}}: one blank after each colon, no other.
    std::string GetReqParam() const;
    static std::string ReqParamOf(GameCode code);

    void SetCommonData(std::optional<KDAds> ads, std::optional<KDAward> award, std::optional<KDUserCoin> userCoin);
    void Fail(const std::string& error);
    // The show gate, then "page_show" and the registry's ShowView.
    void ShowView();
    void DestroyView();
    void ShowLoading();
    void HideLoading();
    // The award sound, then the result view with the common data.
    void ShowSettlement();
    // Tells the balance cache the reply's balance; nothing when the reply had none.
    void SyncCoin();
    bool IsAdPlay() const;
    bool IsTimeToShow(const std::optional<KDBoxConfig>& config);
    bool IsAward() const;
    void SetReqCallBack(Action success, Action fail);
    void ReqSuccessCallback();
    void ReqFailCallback();
    // Whether the model's own view is on screen (`scene` is not used).
    bool ViewIsShow(SceneType scene) const;
    void ReportEvent_pageShow(SceneType scene);
    void ReportEvent_spinClick();
    // 3 at the limit, else 2 when an ad is required, else 1.
    int GetSpinStatus() const;

    // How the request pattern ends, for SendGameRequest.
    struct GameRequest {
        std::string_view path = kStartPath;
        // The body; GetReqParam() when empty.
        std::string body;
        // The loading overlay while the request runs.
        bool showLoading = true;
        // A failure also reaches listener.OnFail.
        bool tellListener = true;
        // A start request opens the view (ShowView) once the reply is kept.
        bool showView = true;
        // Keeps what the reply's data holds; a failure counts as a refused reply.
        // Unset: the data is read as KDDataCommon into commonData.
        std::function<engine::Status(const Json& data)> read;
        // After the overlay is hidden (and the view shown), before the success callback.
        Action then;
    };
    // Keeps `success` and `fail` (SetReqCallBack), then runs the request.
    void SendGameRequest(GameRequest request, Action success, Action fail);
    // A finished request as the mini-games send it: no loading overlay, no
    // listener told, no view opened.
    static GameRequest FinishedRequest();
    // Reads a reply's data as Record and keeps its common part; the record for the rest.
    template <class Record>
    engine::Result<Record> KeepReply(const Json& data, const char* what) {
        auto record = parseRecord<Record>(data, what);
        if (record) SetCommonData(record.value().ads, record.value().award, record.value().userCoin);
        return record;
    }

protected:
    MiniGameModel();

    // The show gate's answer for a model at its play limit: true shows the
    // view all the same (the mini-games), false holds it back (the boxes).
    virtual bool ShowAtLimit() { return true; }

    // The mini-games' Show: nothing while the view is up or the key's switch is
    // off; else keeps the listener and the key and runs ReqStar.
    void ShowIfAdmitted(SceneType key, ViewListener newListener);

    // A handle that reads as null once this model is gone.
    std::weak_ptr<MiniGameModel*> Weak() const { return m_token; }

private:
    void endRequest(const GameRequest& request, bool ok, const std::string& message);

    std::shared_ptr<MiniGameModel*> m_token;
};

// One lazily made instance per model class T, registered with the process
// reset under T::kModelName. Base is MiniGameModel or a family base made on it
// (the boxes share one).
template <class T, class Base>
class ZOZIV::ViewModel : public Base {
public:
    static T& Instance() { return NamedProcessSingleton<T, StateLayer::Reward>::Get(); }
    // The instance if one was made.
    static T* Peek() { return NamedProcessSingleton<T, StateLayer::Reward>::Peek(); }
};

}  // namespace catmerge
