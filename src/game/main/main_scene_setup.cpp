// SPDX-License-Identifier: MIT
// The composition of the scene "Main". The screen's components share the
// scene object "MainScene" and are added in one batch, the screen first: each
// node's inited then runs in this order, so the panel that MainScene attaches
// exists when the board binds to it. The reward canvas with the mini-games'
// entrance icons ("Prefabs/SdkEntrances") lies over the screen as a root of
// its own.
#include "engine/engine.h"
#include "engine/gui/panel.h"
#include "engine/object.h"
#include "engine/template.h"
#include "game/board/game_module.h"
#include "game/cards/card.h"
#include "game/guide/new_people_guide.h"
#include "game/main/main_scene.h"
#include "platform/glue/registration.h"
#include "platform/glue/sdk_game_module.h"

namespace catmerge {

namespace {

constexpr const char* kSdkEntrances = "Prefabs/SdkEntrances";

}  // namespace

void buildMainScene(engine::Engine& engine, engine::Scene&) {
    engine::GameObject* screen = engine.createObject("MainScene");
    screen->AddComponent<engine::gui::UIPanel>();
    auto [mainScene, board, guide, glue] =
        screen->AddComponents<MainScene, GameModule, NewPeopleGuide, SdkGameModule>();
    (void)guide, (void)glue;
    mainScene->_gameModule = engine::Ref<GameModule>(board);
    Card::registerExtension();
    ensureGlueComponents(engine::ComponentRegistry::global());
    if (engine::GameObject* entrances = engine::InstantiateResource(kSdkEntrances)) entrances->setName("SdkEntrances");
}

}  // namespace catmerge
