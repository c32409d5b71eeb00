// SPDX-License-Identifier: MIT
// The composition of the scene "Main". The screen's components share the
// scene object "MainScene" and are added in one batch, the screen first: each
// node's inited then runs in this order, so the panel that MainScene attaches
// exists when the board binds to it. The campaign entrance icons and the
// mini-games' entrance icons are on canvases of their own, root objects, which
// the reward glue is given.
#include "engine/engine.h"
#include "engine/gui/panel.h"
#include "engine/object.h"
#include "game/board/game_module.h"
#include "game/cards/card.h"
#include "game/guide/new_people_guide.h"
#include "game/main/main_scene.h"
#include "platform/glue/sdk_game_module.h"

namespace catmerge {

void buildMainScene(engine::Engine& engine, engine::Scene&) {
    engine::GameObject* screen = engine.createObject("MainScene");
    screen->AddComponent<engine::gui::UIPanel>();
    auto [mainScene, board, guide, glue] =
        screen->AddComponents<MainScene, GameModule, NewPeopleGuide, SdkGameModule>();
    (void)guide;
    mainScene->_gameModule = engine::Ref<GameModule>(board);
    glue->entranceCanvas = engine::Ref<engine::GameObject>(SdkGameModule::CreateEntranceCanvas());
    glue->gameEntranceCanvas = engine::Ref<engine::GameObject>(SdkGameModule::CreateGameEntranceCanvas());
    Card::registerExtension();
}

}  // namespace catmerge
