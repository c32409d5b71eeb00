// SPDX-License-Identifier: MIT
// The node base's ad operations: forwards to the app root's ad presenter.
#include "engine/log.h"
#include "framework/app/player.h"
#include "framework/node/gnode.h"
#include "platform/ads/ab_presenter.h"
#include "platform/ads/ad_presenter.h"

namespace catmerge {

// The raw pointer is not owned by the caller. The root is checked first because its member cannot
// be read without one.
ABPresenter* GNode::abPresenter() {
    Player* p = player();
    return p ? p->ABPstr.get() : nullptr;
}

ADPresenter* GNode::adPresenter() {
    Player* p = player();
    return p ? p->ADPstr.get() : nullptr;
}

// On success the presenter takes over the ad and all three callbacks, whose results therefore come
// from it. With no presenter none of the callbacks runs, so a caller that resumes its flow in
// `callback` gets no signal here beyond the log line.
void GNode::PlayAdReward(const std::string& adTag, std::shared_ptr<ABCtl> ad, CallBack2 callback, CallBack2 adReq,
                         CallBack2 adSuccess) {
    ADPresenter* presenter = adPresenter();
    if (presenter == nullptr) {
        engine::Log::error("PlayAdReward: no ad presenter on the app root; the ad '" + adTag + "' is not played");
        return;
    }
    presenter->PlayReward(adTag, std::move(ad), std::move(callback), std::move(adReq), std::move(adSuccess));
}

bool GNode::PlayAdInters(const std::string& adTag, CallBack2 callback, CallBack2 adReq, CallBack2 adSuccess,
                         std::shared_ptr<ABCtl> ab) {
    ADPresenter* presenter = adPresenter();
    if (presenter == nullptr) {
        engine::Log::error("PlayAdInters: no ad presenter on the app root; the ad '" + adTag + "' is not played");
        return false;
    }
    // The result is the presenter's own. Note that `ab` goes last here, whereas PlayReward takes
    // its ABCtl second.
    return presenter->PlayInters(adTag, std::move(callback), std::move(adReq), std::move(adSuccess), std::move(ab));
}

}  // namespace catmerge
