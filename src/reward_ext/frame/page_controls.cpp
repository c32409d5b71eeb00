// SPDX-License-Identifier: MIT
#include "reward_ext/frame/page_controls.h"

#include <memory>

#include "reward/core/ad_model.h"

namespace catmerge {

// Gives the prize pages a gift box animation and a rewarded ad with a simple outcome. The
// callbacks of one ad play share a flag that playFinish or rewardFinish sets, and close passes it
// to closed, so a finish has to come before the close to count.
engine::tween::Sequence boxOpenSequence(engine::Transform& box) {
    namespace tween = engine::tween;
    auto seq = tween::sequence();
    // The steps run one after another, 0.8 s in all, and end at scale 1.2, which is where appended
    // steps begin.
    seq.append(tween::scale(box, 1.05f, 0.2f))
        .append(tween::scale(box, 0.7f, 0.3f))
        .append(tween::scale(box, 1.2f, 0.3f));
    return seq;
}

void playPageAd(const std::string& placement, std::function<void()> failed, std::function<void(bool)> closed) {
    // Shared ownership keeps the flag alive for callbacks that run after this function has
    // returned.
    auto watched = std::make_shared<bool>(false);
    auto callbacks = std::make_shared<AdCallbacks>();
    (*callbacks)[adCallbackType::loadFail] = failed;
    (*callbacks)[adCallbackType::willShowFail] = failed;
    (*callbacks)[adCallbackType::playFinish] = [watched] { *watched = true; };
    (*callbacks)[adCallbackType::rewardFinish] = [watched] { *watched = true; };
    (*callbacks)[adCallbackType::close] = [watched, closed = std::move(closed)] {
        const bool wasWatched = *watched;
        // A second close of the same play must not pay again.
        *watched = false;
        if (closed) closed(wasWatched);
    };
    AdModel::Play(placement, AdType::reward, BannerType::size_smart, callbacks, true);
}

}  // namespace catmerge
