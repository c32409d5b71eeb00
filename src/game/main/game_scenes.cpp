// SPDX-License-Identifier: MIT
#include "game/main/game_scenes.h"

#include "engine/engine.h"
#include "engine/gui/panel.h"
#include "engine/object.h"
#include "framework/app/app_root.h"
#include "framework/app/loading_scene.h"
#include "framework/app/player.h"
#include "framework/ui/ui_layer.h"
#include "game/main/main_scene.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/glue/sdk_dialog.h"

namespace catmerge {

void buildKeptObjects(engine::Engine& engine) {
    // The host object first: the bridge's answers need it before any login.
    if (!SDKGaming::instance) SDKGaming::Create(engine);
    if (Player::getInstance()) return;
    if (Player* root = buildAppRoot()) {
        // The dialog queue lives beside the app root, so that it outlives the screen.
        root->gameObject().AddComponent<UILayer>();
        // From here on every reward view on screen has its mirror dialog in the queue.
        InstallSdkDialogOpener();
    }
}

void registerGameScenes(engine::Engine& engine) {
    engine.registerScene("Loading", [](engine::Engine& eng, engine::Scene&) {
        buildKeptObjects(eng);
        engine::GameObject* screen = engine::GameObject::create("LoadingScene");
        screen->AddComponent<engine::gui::UIPanel>();
        screen->AddComponent<LoadingScene>();
    });
    engine.registerScene("Main", buildMainScene);
}

}  // namespace catmerge
