// SPDX-License-Identifier: MIT
// The reward layer on a bare engine, for the benchmarks that measure one of its
// views: in-memory preferences, the resources, a 1080 x 1920 screen and the SDK
// host object, with one frame run. The view registry is reset before the engine
// goes, and the current preferences and resources are cleared after it.
#pragma once

#include <memory>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "platform/bridge/sdk_gaming.h"
#include "reward/view/sdk_ui_manager.h"

namespace bench {

inline constexpr float kFrame = 1.0f / 60;

class RewardStage {
public:
    RewardStage() {
        m_engine.screen().width = 1080;
        m_engine.screen().height = 1920;
        catmerge::SDKGaming::Create(m_engine);
        m_engine.tick(kFrame);
    }
    ~RewardStage() { catmerge::SDKUIManager::ResetForTests(); }
    RewardStage(const RewardStage&) = delete;
    RewardStage& operator=(const RewardStage&) = delete;

    engine::Engine& engine() { return m_engine; }
    catmerge::SDKUIManager& views() { return catmerge::SDKUIManager::Instance(); }

private:
    struct Currents {
        Currents() {
            engine::Log::setEcho(false);
            engine::Prefs::setCurrent(prefs.get());
            engine::Resources::setCurrent(&resources);
        }
        ~Currents() {
            engine::Resources::setCurrent(nullptr);
            engine::Prefs::setCurrent(nullptr);
        }
        std::unique_ptr<engine::Prefs> prefs = engine::Prefs::inMemory();
        engine::Resources resources;
    };
    Currents m_currents;  // made before the engine, gone after it
    engine::Engine m_engine;
};

}  // namespace bench
