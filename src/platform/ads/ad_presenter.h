// SPDX-License-Identifier: MIT
// ADPresenter: the game's only way to show an ad, on the app root's object.
//
// A rewarded play opens the LoadingDialog overlay at once (beside the dialog
// queue) and arms a 10 s time-out that closes it; the first loadShow, loadFail
// or close of the play closes it too. Cancelling the time-out cancels every
// pending one of the presenter, also one an earlier play started.
//
// A rewarded ad pays (EV_AD_FINISH with the tag, then callback("success"))
// only once the Java layer has reported it watched (playFinish or
// rewardFinish) and closed, in either order; an ad closed without being
// watched (skipped) reports "ad_urge" 2 and pays nothing. An interstitial
// completes once, on the first of close and playFinish.
//
// An interstitial chance is counted by its pacing rule before the rule
// decides; a refused chance calls none of the caller's callbacks. The play
// state is held by the event actions the ad model keeps, so a presenter that
// is gone by the time an event comes only skips its own steps (the time-out).
#pragma once

#include <memory>
#include <string>

#include "framework/node/gnode.h"
#include "framework/ui/gdialog.h"
#include "platform/ads/ab_ctl.h"
#include "platform/ads/ad_type.h"

namespace catmerge {

class ADPresenter : public GNode {
public:
    static constexpr float kLoadDialogTimeout = 10.0f;

    ADPresenter();

    // `adType` (the asker's pacing rule) is not used.
    void PlayReward(const std::string& adTag, std::shared_ptr<ABCtl> adType, CallBack2 callback, CallBack2 adReq,
                    CallBack2 adSuccess);
    // Null `ab`: the common rule on COMMON_INTER. True when an ad was requested.
    bool PlayInters(const std::string& adTag, CallBack2 callback, CallBack2 adReq, CallBack2 adSuccess,
                    std::shared_ptr<ABCtl> ab);
    void PlayInterAd(const std::string& adTag, CallBack2 callback, CallBack2 adReq, CallBack2 adSuccess,
                     std::shared_ptr<ABCtl> ab);
    // Pushes EV_CLOSE_LOAD: every open LoadingDialog closes.
    static void CloseLoadDialog();
};

// The overlay shown while a rewarded ad loads; closes only on EV_CLOSE_LOAD.
class LoadingDialog : public GDialog {
public:
    static constexpr const char* kPackagePath = "dialog/img/dialog";

    void doInit(const std::any& param) override;
};

}  // namespace catmerge
