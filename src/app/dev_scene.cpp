// SPDX-License-Identifier: MIT
#include "app/dev_scene.h"

#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/template.h"
#include "game/judge/judge_panel.h"
#include "game/main/game_scenes.h"
#include "reward/view/registration.h"

namespace app {

// Registers a builder for the developer scene and tells whether that scene is the active one. The
// builder makes the kept objects and component kinds before the panel's prefab, and loading the
// scene is left to the caller. A second registration does nothing.
void registerDevScene(engine::Engine& engine) {
    if (engine.hasScene(kDevSceneName)) return;
    engine.registerScene(kDevSceneName, [](engine::Engine& eng, engine::Scene&) {
        catmerge::buildKeptObjects(eng);
        engine::ComponentRegistry& registry = engine::ComponentRegistry::global();
        catmerge::ensureRewardViewComponents(registry);
        catmerge::registerJudgePanelComponent(registry);
        engine::GameObject* canvas = engine::InstantiateResource(kDevPanelResource);
        if (!canvas) {
            engine::Log::error(std::string("the developer scene has no panel (") + kDevPanelResource + ")");
            return;
        }
        std::string name = canvas->name();
        // Everything from the marker on is dropped, so "DevPanel(Clone)" becomes "DevPanel"; a
        // name without the marker stays whole.
        if (auto at = name.find("(Clone)"); at != std::string::npos) name.erase(at);
        canvas->setName(std::move(name));
    });
}

bool devSceneLoaded(engine::Engine& engine) {
    const engine::Scene* scene = engine.activeScene();
    return scene && scene->name() == kDevSceneName;
}

}  // namespace app
