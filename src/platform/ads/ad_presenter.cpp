// SPDX-License-Identifier: MIT
#include "platform/ads/ad_presenter.h"

#include "engine/log.h"
#include "framework/app/player.h"
#include "framework/ui/ui_layer.h"
#include "platform/ads/ab_presenter.h"
#include "platform/analytics/report.h"
#include "reward/core/ad_model.h"

namespace catmerge {

namespace {

// Runs rewarded and interstitial ads by handing the ad model a set of event actions that share one
// AdPlay record. A rewarded play shows a loading dialog, then waits for both a watched and a
// closed event before it pays. An interstitial first passes through its pacing rule and finishes
// on a single event. The finished flag in the record keeps either kind from reporting its result
// twice.
constexpr const char* kCloseLoadMethod = "CloseLoadDialog";

// What one play keeps while the ad model holds its event actions.
struct AdPlay {
    engine::Ref<ADPresenter> presenter;
    std::string adTag;
    CallBack2 callback;
    CallBack2 adSuccess;
    // Shared ownership keeps the rule alive until the last event action is gone. It stays null for
    // rewarded plays.
    std::shared_ptr<ABCtl> ab;
    bool watched = false;
    bool closed = false;
    bool finished = false;
};

// The timer belongs to the presenter, so there is nothing to cancel once that object is gone.
void cancelTimeout(const AdPlay& play) {
    if (ADPresenter* presenter = play.presenter.get()) presenter->CancelInvoke(kCloseLoadMethod);
}

// Runs once, after the ad was both watched and closed.
void payReward(AdPlay& play) {
    // Events may repeat or swap order. For playFinish, rewardFinish, close, the first two calls
    // return here because closed is false, and the third one pays.
    if (play.finished || !play.watched || !play.closed) return;
    // Set before the event and callback go out, so a further ad event raised from inside them
    // cannot pay again.
    play.finished = true;
    GNode::pushEv(EventType::EV_AD_FINISH, play.adTag);
    if (play.callback) play.callback(std::string("success"));
}

void completeInterstitial(AdPlay& play) {
    if (play.finished) return;
    play.finished = true;
    // Stamps the time a second time after loadShow, so the gap to the next ad runs from the end of
    // this one and not from its start.
    if (play.ab) play.ab->SetCurInterAdTime();
    Report::AdInsert(2);
    GNode::pushEv(EventType::EV_AD_FINISH, play.adTag);
    if (play.callback) play.callback(std::string("success"));
}

}  // namespace

ADPresenter::ADPresenter() {
    // Invoke and CancelInvoke refer to the method by name, so the name has to be registered before
    // the first play arms the time-out.
    exposeMethod(kCloseLoadMethod, [] { CloseLoadDialog(); });
}

void ADPresenter::CloseLoadDialog() { pushEv(EventType::EV_CLOSE_LOAD); }

void ADPresenter::PlayReward(const std::string& adTag, std::shared_ptr<ABCtl> adType, CallBack2 callback,
                             CallBack2 adReq, CallBack2 adSuccess) {
    (void)adType;
    // Each action captures this pointer, so the record outlives the call and the flags are common
    // to all of them.
    auto play = std::make_shared<AdPlay>();
    play->presenter = engine::Ref<ADPresenter>(this);
    play->adTag = adTag;
    play->callback = std::move(callback);
    play->adSuccess = std::move(adSuccess);

    if (adReq) adReq(std::any());
    openDialog<LoadingDialog>(std::any(), false, true, "default");
    Invoke(kCloseLoadMethod, kLoadDialogTimeout);
    // The ad_urge values follow the play: 0 when requested, 1 when shown and 2 when closed.
    Report::AdUrge(0);

    auto actions = std::make_shared<AdCallbacks>();
    (*actions)[adCallbackType::loadShow] = [play] {
        cancelTimeout(*play);
        CloseLoadDialog();
        if (play->adSuccess) play->adSuccess(std::any());
        Report::AdUrge(1);
    };
    (*actions)[adCallbackType::loadFail] = [play] {
        // A failed load only removes the dialog. Neither the callback nor adSuccess runs, so the
        // caller gets no reward.
        cancelTimeout(*play);
        CloseLoadDialog();
    };
    (*actions)[adCallbackType::close] = [play] {
        cancelTimeout(*play);
        CloseLoadDialog();
        Report::AdUrge(2);
        // Must be set before payReward, which tests it. If the watched event has already come,
        // this close pays; otherwise a later watched event does.
        play->closed = true;
        if (!play->watched) engine::Log::info("rewarded ad '" + play->adTag + "' closed before it was watched");
        payReward(*play);
    };
    const auto watched = [play] {
        play->watched = true;
        payReward(*play);
    };
    (*actions)[adCallbackType::playFinish] = watched;
    (*actions)[adCallbackType::rewardFinish] = watched;
    AdModel::Play(adTag, AdType::reward, BannerType::size_smart, std::move(actions), false);
}

// Returns true once the request is handed on, which does not mean that an ad was shown.
bool ADPresenter::PlayInters(const std::string& adTag, CallBack2 callback, CallBack2 adReq, CallBack2 adSuccess,
                             std::shared_ptr<ABCtl> ab) {
    if (!ab) ab = std::make_shared<ABCommonInterCtl>(abPresenter(), ABType::COMMON_INTER);
    ab->AddInterAdTimes();
    if (!ab->CanPlayInterAd()) {
        ab->ReportCanPlayInter(false);
        return false;
    }
    ab->ReportCanPlayInter(true);
    PlayInterAd(adTag, std::move(callback), std::move(adReq), std::move(adSuccess), std::move(ab));
    return true;
}

// Neither counts the chance nor asks the rule, so a direct call bypasses pacing but still updates
// the rule when the ad shows. No loadFail action is set here, so after a failed load the rule
// keeps its counter and time.
void ADPresenter::PlayInterAd(const std::string& adTag, CallBack2 callback, CallBack2 adReq, CallBack2 adSuccess,
                              std::shared_ptr<ABCtl> ab) {
    auto play = std::make_shared<AdPlay>();
    play->presenter = engine::Ref<ADPresenter>(this);
    play->adTag = adTag;
    play->callback = std::move(callback);
    play->adSuccess = std::move(adSuccess);
    play->ab = std::move(ab);

    if (adReq) adReq(std::any());
    Report::AdInsert(0);

    auto actions = std::make_shared<AdCallbacks>();
    (*actions)[adCallbackType::loadShow] = [play] {
        if (play->ab) {
            play->ab->SetCurInterAdTime();
            // Happens on show and not on request, so the chances towards the next ad count from an
            // ad that really appeared.
            play->ab->ResetInterAdTimes();
        }
        if (play->adSuccess) play->adSuccess(std::any());
        Report::AdInsert(1);
    };
    (*actions)[adCallbackType::close] = [play] { completeInterstitial(*play); };
    (*actions)[adCallbackType::playFinish] = [play] { completeInterstitial(*play); };
    AdModel::Play(adTag, AdType::Interstitial, BannerType::size_smart, std::move(actions), false);
}

void LoadingDialog::doInit(const std::any& param) {
    (void)param;
    loadModule(kPackagePath);
    boundUI("dialog", "LoadDialog");
    // The child is optional; a layout without it still works.
    if (engine::gui::GObject* n0 = getChild("n0")) n0->setVisible(false);
    onEv(EventType::EV_CLOSE_LOAD, CallBack2([this](const std::any&) { closeDialog(); }));
}

}  // namespace catmerge
