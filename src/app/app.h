// SPDX-License-Identifier: MIT
// The app as one process would run it: the stand-in engine and the services the
// game finds through them (preferences on the data folder, resources, files,
// screen, wall clock). Every part of the running app is made here and nowhere
// else, so a feature that adds a part (the game, the shell, the back end) adds it
// to App's constructor and destructor and to nothing else.
//
// Two ways to end: quit() is a clean quit (OnApplicationQuit on every component,
// preferences written); destroying an App without quit() is a kill: whatever the
// frame loop had not yet made durable is lost, as when the process is killed.
// Only one App exists at a time: the engine and the services are process-wide
// current objects, and the Java bridge's classes and records go with the App
// as they would with the process. The stand-in shell (the phone's Java side) is
// a part of the App; the back end lives outside it (see platform.h). With the
// shell the library runs as on a device (the bridge's device form, the device's
// language and notch); AppConfig::offDevice runs it as on a desktop instead, with
// no shell and the bridge's off-device form.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "engine/result.h"

namespace engine {
class Engine;
class Prefs;
class Resources;
class Files;
class WebSystem;
namespace gui {
class Stage;
}
namespace ugui {
class EventSystem;
}
namespace render {
class InputRouter;
}
}  // namespace engine
namespace shell {
class Shell;
}

namespace app {

class Platform;

// How the preferences store's writes are going. The store retries a failed
// write at the end of every frame; the app watches the outcome so that the host
// can say at once that progress is not being saved, instead of the reason
// showing only in the log.
struct StoreHealth {
    bool failing = false;
    // The last failure's reason, and the store it is about.
    std::string error;
    std::string store;
    // Engine time (unscaled seconds) of the first failure in the current spell.
    double failingSince = 0;
    std::uint64_t failedWrites = 0;
};

struct AppConfig {
    std::filesystem::path dataDir;
    std::filesystem::path resourcesDir;
    std::uint64_t seed = 1;
    int screenWidth = 1080;
    int screenHeight = 1920;
    // The app's name and version text as the platform reports them.
    std::string productName = "catmerge";
    std::string version = "1.0.0";
    // Unix time the wall clock starts at; the engine's default when not set.
    std::optional<double> startTime;
    int utcOffsetSeconds = 0;
    // Real-time play: the wall clock follows the system clock.
    bool realTime = false;
    // The back end and the shell's settings, shared by the copies of a
    // configuration so that a restart keeps them. None: the shell starts from the
    // resources' shell/config.json with no back end.
    std::shared_ptr<Platform> platform;
    // Every event bus the app makes keeps a log of its pushes from the start,
    // for the driver's `bus`.
    bool logBusPushes = false;
    // The game's scene loaded at start ("Loading": the start-up screen); none
    // when empty, for tests and scripts that build what they need themselves.
    std::string firstScene;
    // The developer scene (app/dev_scene.h) is registered beside the game's.
    bool devScene = false;
    // Told when the store starts failing to write and when it works again.
    std::function<void(const StoreHealth&)> onStoreHealth;
    // The library as on a desktop without a Java layer: no shell, the bridge's
    // off-device form, no device answers. Otherwise it runs as on a device, with
    // the stand-in shell as the phone's Java side.
    bool offDevice = false;
};

class App {
public:
    // Throws std::runtime_error when a part cannot start (say, the data folder
    // cannot hold a preferences store).
    explicit App(const AppConfig& config);
    // A kill when quit() was not called.
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // A clean quit; the App is done afterwards and only waits to be destroyed.
    // Fails when the last write of the preferences could not be made.
    engine::Status quit();
    bool quitting() const { return m_quit; }

    const AppConfig& config() const { return m_config; }
    engine::Engine& engine() { return *m_engine; }
    engine::Prefs& prefs() { return *m_prefs; }
    engine::Resources& resources() { return *m_resources; }
    engine::Files& files() { return *m_files; }
    engine::WebSystem& web() { return *m_web; }
    // The stand-in shell; throws std::runtime_error off the device, where there is none.
    shell::Shell& shell();
    bool onDevice() const { return m_shell != nullptr; }
    // The two UI toolkits' ties to the engine, and the router of injected touches.
    engine::gui::Stage& stage() { return *m_stage; }
    engine::ugui::EventSystem& eventSystem() { return *m_eventSystem; }
    engine::render::InputRouter& input() { return *m_input; }

    const StoreHealth& storeHealth() const { return m_storeHealth; }

    std::uint64_t seed() const { return m_config.seed; }
    // The app's random source, seeded with seed(): a run with the same seed and
    // script draws the same numbers.
    std::mt19937_64& random() { return m_random; }

private:
    class PrefsLink;

    void noteStoreWrite(const engine::Status& status);
    // Gives the library the device form (the shell's classes) or the off-device one.
    void installDeviceForm();

    AppConfig m_config;
    std::mt19937_64 m_random;
    StoreHealth m_storeHealth;
    bool m_quit = false;
    // Services outlive the engine: components may still use them while the
    // engine tears their objects down.
    std::unique_ptr<engine::Files> m_files;
    std::unique_ptr<engine::Resources> m_resources;
    PrefsLink* m_prefsLink = nullptr;  // owned by m_prefs's backend
    std::unique_ptr<engine::Prefs> m_prefs;
    std::unique_ptr<engine::Engine> m_engine;
    // Per-frame systems of the engine: made after it, gone before it.
    std::unique_ptr<engine::WebSystem> m_web;
    std::unique_ptr<engine::gui::Stage> m_stage;
    std::unique_ptr<engine::ugui::EventSystem> m_eventSystem;
    std::unique_ptr<engine::render::InputRouter> m_input;
    std::unique_ptr<shell::Shell> m_shell;
};

// Points the reward layer's service hosts (and header signing key) at the
// platform's back end; nothing without one. Every App does it when it starts.
void useRunBackendForRewards(const AppConfig& config);

}  // namespace app
