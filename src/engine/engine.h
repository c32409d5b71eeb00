// SPDX-License-Identifier: MIT
// The engine: frame loop, clocks, scenes, the main-thread queue.
//
// The clock is virtual: tick(dt) runs exactly one frame that advances engine time
// by dt (times the time scale); tests and the script driver step it by hand, and
// real-time play paces the same loop with the wall clock. One frame, in order:
//   1. Input           (FrameStage::Input systems: injected taps and drags)
//   2. Fixed steps     (0.02 s each, accumulated from scaled time: FixedUpdate;
//                       components not yet started start first)
//   3. Start + Update  (components that have not started start first)
//   4. Named calls and routines that are due
//   5. Tweens and timers (FrameStage::Tweens systems)
//   6. LateUpdate
//   7. Posted work and web completions (FrameStage::Completions systems, then the
//      queue filled by post() from any thread)
//   8. End of frame: routines waiting for it, FrameStage::EndOfFrame systems
//      (preferences flush), deferred destroys, held scene activations.
// Everything runs on the thread that calls tick(); other threads only post().
//
// One Engine is current per process (Engine::current()); a test makes a fresh
// one per test. Engine-wide services live on it (time, wall clock, scenes).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"

namespace engine {

namespace detail {
struct EngineImpl;
}

struct Time {
    double time = 0;      // scaled engine time since start
    float deltaTime = 0;  // scaled delta of this frame (fixedDeltaTime inside FixedUpdate)
    float timeScale = 1;
    double unscaledTime = 0;  // unscaled engine time since start
    float unscaledDeltaTime = 0;
    double realtimeSinceStartup = 0;  // same as unscaledTime: the virtual clock is the only clock
    std::uint64_t frameCount = 0;
    float fixedDeltaTime = 0.02f;
    double fixedTime = 0;  // time of the current fixed step
    int targetFrameRate = 60;
};

// Wall clock: Unix time and the local time zone. Injectable so that a test or a
// script can be "600 s later" or "tomorrow". The default follows the virtual clock:
// start time + unscaled engine time + shift.
class WallClock {
public:
    // Unix seconds (with fraction).
    double now() const;
    std::int64_t nowSeconds() const { return static_cast<std::int64_t>(now()); }
    // Offset of local time from UTC, seconds.
    int utcOffsetSeconds() const { return m_utcOffset; }
    void setUtcOffsetSeconds(int offset) { m_utcOffset = offset; }
    // Sets "now" to the given Unix time (keeps following the engine clock from there).
    void set(double unixSeconds);
    void shift(double seconds) { m_shift += seconds; }
    // Real mode: now() follows the system clock (+ shift) instead of the engine clock.
    void useSystemClock(bool on) { m_system = on; }

private:
    friend class Engine;
    friend struct detail::Core;
    const Engine* m_engine = nullptr;
    double m_start = 1767225600;  // 2026-01-01T00:00:00Z unless set
    double m_shift = 0;
    int m_utcOffset = 0;
    bool m_system = false;
};

enum class FrameStage { Input, Tweens, Completions, EndOfFrame };

// A per-frame service (tweens, timers, web polling, input, preferences flush).
class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    virtual void onFrame(Engine& engine) = 0;
};

class Scene {
public:
    Scene(Engine& engine, std::string name) : m_engine(engine), m_name(std::move(name)) {}
    const std::string& name() const { return m_name; }
    bool isLoaded() const { return m_loaded; }
    const std::vector<std::unique_ptr<GameObject>>& rootObjects() const { return m_roots; }

private:
    friend class Engine;
    friend class GameObject;
    friend struct detail::Core;
    Engine& m_engine;
    std::string m_name;
    bool m_loaded = false;
    std::vector<std::unique_ptr<GameObject>> m_roots;
};

// Handle of a background scene load (activation can be held, then released).
class AsyncOperation {
public:
    bool isDone() const { return m_done; }
    float progress() const { return m_progress; }  // 0.9 while activation is held, 1 when done
    bool allowSceneActivation() const { return m_allow; }
    void setAllowSceneActivation(bool allow) { m_allow = allow; }
    std::function<void()> completed;

private:
    friend class Engine;
    friend struct detail::Core;
    std::string m_scene;
    bool m_done = false;
    bool m_allow = true;
    float m_progress = 0;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process; null when none exists.
    static Engine* current();

    // ---- frame loop ----
    void tick(float dt);
    // Runs frames of 1/targetFrameRate until `seconds` of unscaled time have passed.
    void advance(double seconds);
    void runFrames(int frames);

    const Time& time() const { return m_time; }
    void setTimeScale(float scale);
    void setTargetFrameRate(int fps);
    WallClock& wallClock() { return m_wallClock; }
    const WallClock& wallClock() const { return m_wallClock; }

    // Systems are not owned; they must outlive their registration.
    void addSystem(FrameStage stage, FrameSystem* system);
    void removeSystem(FrameSystem* system);

    // Thread-safe: queues work for the main thread (step 7 of the frame).
    void post(std::function<void()> work);

    // ---- application events ----
    // Delivered at once to every active, enabled component.
    void sendFocus(bool focus);
    void sendPause(bool paused);
    // OnApplicationQuit (a clean quit, not a kill); objects stay until the engine goes.
    void sendQuit();

    // ---- objects and scenes ----
    // A new root object in the active scene (or under `parent`).
    GameObject* createObject(std::string name, GameObject* parent = nullptr);

    using SceneBuilder = std::function<void(Engine&, Scene&)>;
    void registerScene(std::string name, SceneBuilder builder);
    bool hasScene(std::string_view name) const;
    // Unloads every loaded scene (not the kept objects) and builds `name` at the
    // end of this frame (at once when called outside a frame and outside the
    // delivery of an application event). An unknown name logs an error.
    // The old scene's objects get OnDisable and OnDestroy before the builder runs.
    void loadScene(std::string_view name);
    // Loads `name`; it becomes the active scene at the end of the first frame in
    // which allowSceneActivation is true (progress reads 0.9 while held). Loads
    // activate one per frame in the order asked. Null (and an error logged) when
    // no scene has that name.
    std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name);
    Scene* activeScene() const;
    Scene& keptScene();                        // objects passed to DontDestroyOnLoad
    std::vector<Scene*> loadedScenes() const;  // active scene and the kept scene

    // ---- screen ----
    struct Screen {
        int width = 1080;
        int height = 1920;
        int notchHeight = 0;
    };
    Screen& screen() { return m_screen; }

    // ---- the app as the platform reports it ----
    struct Application {
        std::string productName;
        std::string version;
    };
    Application& application() { return m_application; }

private:
    friend class Object;
    friend class GameObject;
    friend class Component;
    friend struct detail::Core;
    std::unique_ptr<detail::EngineImpl> m_impl;
    Time m_time;
    WallClock m_wallClock;
    Screen m_screen;
    Application m_application;
};

}  // namespace engine
