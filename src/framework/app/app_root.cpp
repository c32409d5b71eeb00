// SPDX-License-Identifier: MIT
#include "framework/app/app_root.h"

#include "engine/audio.h"
#include "framework/app/aircraft_generator.h"
#include "framework/app/audio_mgr.h"
#include "framework/app/config_mgr.h"
#include "framework/app/player.h"
#include "framework/app/res_mgr.h"
#include "framework/node/event_mgr.h"
#include "framework/state/data_presenter.h"
#include "framework/ui/ui_pool.h"
#include "platform/ads/ab_presenter.h"
#include "platform/ads/ad_presenter.h"

namespace catmerge {

// Assembles the root object and its services, then reports whether this root is the one in use.
// The two child audio sources are made first, with play on awake off, and the ten components
// follow in one batch.
Player* buildAppRoot(const char* name) {
    // The children the audio manager looks for exist before any component wakes.
    engine::GameObject* root = engine::GameObject::create(name);
    for (const char* child : {"Music", "Effect"})
        engine::GameObject::create(child, root)->AddComponent<engine::AudioSource>()->setPlayOnAwake(false);
    auto [config, res, store, ads, pacing, bus, pool, audio, aircraft, player] =
        root->AddComponents<ConfigMgr, ResMgr, DataPresenter, ADPresenter, ABPresenter, EventMgr, UIPool, AudioMgr,
                            AircraftGenerator, Player>();
    (void)config, (void)res, (void)store, (void)ads, (void)pacing, (void)bus, (void)pool, (void)audio, (void)aircraft;
    // The singleton is read after the batch is added; if an earlier root holds it, the pointers
    // differ and the caller gets null.
    Player* live = Player::getInstance();
    return live == player ? player : nullptr;
}

}  // namespace catmerge
