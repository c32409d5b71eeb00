// SPDX-License-Identifier: MIT
#include "framework/app/aircraft_generator.h"

#include "engine/log.h"
#include "engine/tween.h"
#include "framework/app/res_mgr.h"

namespace catmerge {

// Reuses scene objects by filing them in queues under a path. A new object comes from
// ResMgr::generate and gets its path stamped on its GAircraft; recovery reads that stamp back to
// choose the queue, and pop takes from the front of the same queue. A popped object leaves the
// pool entirely, so it has to come back through recovery to be reused.
void GAircraft::onRecovery() {
    engine::tween::killTweensOf(&gameObject());
    engine::tween::killTweensOf(&transform());
}

engine::GameObject* AircraftGenerator::pop(const std::string& path) {
    if (auto it = m_pool.find(path); it != m_pool.end()) {
        auto& list = it->second;
        while (!list.empty()) {
            engine::GameObject* obj = list.front().get();
            list.pop_front();
            // The entry is already off the list here, so handles to dead objects, or to ones whose
            // destruction is under way, are weeded out as they are met.
            if (!obj || obj->isDestroying()) continue;
            obj->SetActive(true);
            return obj;
        }
    }
    engine::GameObject* obj = ResMgr::generate(path);
    if (!obj) return nullptr;
    auto* aircraft = obj->GetComponent<GAircraft>();
    if (!aircraft) {
        engine::Log::error("AircraftGenerator: the template \"" + path + "\" carries no GAircraft");
        engine::Destroy(obj);
        return nullptr;
    }
    aircraft->setPath(path);
    return obj;
}

void AircraftGenerator::recovery(engine::GameObject* obj) {
    if (!obj) {
        engine::Log::error("AircraftGenerator: recovery of no object");
        return;
    }
    auto* aircraft = obj->GetComponent<GAircraft>();
    if (!aircraft) {
        engine::Log::error("AircraftGenerator: \"" + obj->name() + "\" carries no GAircraft and is not pooled");
        return;
    }
    obj->setParent(nullptr);
    obj->SetActive(false);
    aircraft->onRecovery();
    m_pool[aircraft->getPath()].push_back(engine::Ref<engine::GameObject>(obj));
}

std::size_t AircraftGenerator::pooled(const std::string& path) const {
    auto it = m_pool.find(path);
    if (it == m_pool.end()) return 0;
    std::size_t n = 0;
    for (const auto& ref : it->second)
        if (ref && !ref->isDestroying()) ++n;
    return n;
}

}  // namespace catmerge
