// SPDX-License-Identifier: MIT
// RewardAdWait: whether a rewarded ad that a dialog asked for is still under way.
//
// A dialog that pays for a watched ad must not take a second choice while the ad
// runs, or it would pay twice (once for the ad, once for the other button). The
// wait starts with the request and ends when the ad pays (end()) or ends
// without paying: it failed to load, the loading overlay timed out, or it was
// closed unwatched; then the player may choose again.
//
// The ad presenter reports none of the unpaid endings directly; the loading
// overlay's close (EV_CLOSE_LOAD) marks them. The overlay also closes just
// before an ad starts showing, so a close that comes before the show notice is
// taken for a failure only if the notice has not followed by the next frame;
// a close that comes after it is the ad's own close, and a payment, when the ad
// was watched, follows at once.
//
//   m_adWait.listen();                                   // once, in doInit
//   CallBack2 shown = m_adWait.begin();                  // at the request
//   PlayAdReward(tag, ab, paid, nullptr, shown);         // paid calls m_adWait.end()
#pragma once

#include <cstdint>
#include <string>

#include "framework/node/gnode.h"

namespace catmerge {

class RewardAdWait {
public:
    // `owner` keeps this wait as a member; a callback that finds the owner gone
    // does nothing. `timerName` names the owner's one-frame check.
    RewardAdWait(GNode& owner, std::string timerName) : m_owner(owner), m_timerName(std::move(timerName)) {}

    // Listens to the overlay's close on the owner's bus registration for
    // EV_CLOSE_LOAD (which it takes).
    void listen();
    // A request is under way from now; the returned callback is its show notice
    // (the adSuccess of PlayAdReward). A notice of an earlier request is ignored.
    CallBack2 begin();
    // The ad paid, or the dialog no longer waits for it.
    void end();

    bool pending() const { return m_pending; }

private:
    void overlayClosed();

    GNode& m_owner;
    std::string m_timerName;
    bool m_pending = false;
    bool m_showing = false;
    // Numbers the requests, so that a late notice of an earlier one is told apart.
    std::uint64_t m_request = 0;
};

}  // namespace catmerge
