// SPDX-License-Identifier: MIT
#include "game/dialogs/reward_ad_wait.h"

namespace catmerge {

// Tracks one ad request with a pending flag, a showing flag and a request number that together
// decide whether an overlay close ends the wait.
void RewardAdWait::listen() {
    m_owner.onEv(EventType::EV_CLOSE_LOAD, CallBack2([this](const std::any&) { overlayClosed(); }));
}

CallBack2 RewardAdWait::begin() {
    m_pending = true;
    m_showing = false;
    const std::uint64_t request = ++m_request;
    // The owner is tested first because this object is its member and goes away with it.
    return [owner = engine::Ref<GNode>(&m_owner), this, request](const std::any&) {
        if (owner.get() != nullptr && m_request == request) m_showing = true;
    };
}

void RewardAdWait::end() {
    m_pending = false;
    m_showing = false;
}

void RewardAdWait::overlayClosed() {
    if (!m_pending) return;
    if (m_showing) {
        end();
        return;
    }
    const std::uint64_t request = m_request;
    // A begin() during the delay changes m_request, so the old check leaves the new wait alone.
    GNode::doDelayCallBack(
        0.0f,
        [this, request](const std::any&) {
            if (m_request == request && m_pending && !m_showing) end();
        },
        m_timerName, &m_owner);
}

}  // namespace catmerge
