// SPDX-License-Identifier: MIT
// The developer scene "Dev": the developer panel (ADController) with the
// login-switch panel (JudgePanel, hidden until enabled) on one canvas, over
// the objects every scene keeps (the reward host object, the app root). The
// library's own start-up never names it: only `--dev` and the driver's
// `devpanel open` register and load it.
#pragma once

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace app {

inline constexpr const char* kDevSceneName = "Dev";
inline constexpr const char* kDevPanelResource = "Prefabs/DevPanel";

// Registers the scene unless the engine has it.
void registerDevScene(engine::Engine& engine);
// Whether the developer scene is the active scene.
bool devSceneLoaded(engine::Engine& engine);

}  // namespace app
