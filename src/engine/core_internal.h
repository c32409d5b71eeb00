// SPDX-License-Identifier: MIT
// Internals shared by the engine core's sources (object, transform, engine,
// invoke, routine, template). Not part of the engine's API: nothing outside
// src/engine's core files includes this.
//
// The per-frame walk never touches the object trees. Every attached component
// sits in a flat registry (a vector indexed by Component::m_registryIndex);
// a deleted component leaves a null hole that is compacted away at the end of a
// frame, so a pass may add or delete components while it walks by index over the
// size it saw when it began. Named calls wait in a min-heap keyed by due time
// (cancelled entries are only marked and dropped when popped or when garbage
// outweighs live entries). Routines wait in a vector scanned once per frame.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine::detail {

// Slack for comparing accumulated float deltas with due times: a call due at 1 s
// fires after tick(0.99) + tick(0.01) even though the float sum may land a hair short.
inline constexpr double kTimeEpsilon = 1e-6;

struct InvokeEntry {
    Component* owner = nullptr;  // valid while !cancelled: the owner cancels its entries when deleted
    std::string method;
    double due = 0;
    double rate = 0;
    bool repeating = false;
    bool cancelled = false;
    bool inHeap = false;
    std::uint64_t seq = 0;
};

struct RoutineState {
    Routine::Handle root;
    Routine::Handle leaf;        // the innermost routine of the chain, the one that waits
    Component* owner = nullptr;  // cleared when the routine ends or is stopped
    WaitSpec::Kind kind = WaitSpec::Kind::None;
    double resumeAt = 0;
    std::function<bool()> until;
    std::uint64_t waitFrame = 0;   // frame in which it suspended
    std::uint64_t suspendSeq = 0;  // order of suspension, for end-of-frame waits
    bool running = true;
    bool resuming = false;
    bool stopRequested = false;
};

// The hot part of a component for the per-frame passes, kept in the registry so
// that a pass reads one contiguous array and touches a component only to call it.
struct RegistrySlot {
    Component* component = nullptr;  // null: a hole left by a deleted component
    GameObject* object = nullptr;
    bool runsPerFrame = false;  // started, enabled and active, not marked for destruction
};

// The components that have one per-frame hook (Update, FixedUpdate or
// LateUpdate), in registry order, with the same hot data as the registry slot.
// A component enters every list when it is attached and leaves a list for good
// the first time the engine calls its hook and finds Component's own empty
// body, so a pass never visits a component without that hook again. Leaving
// (and being deleted) leaves a hole, compacted away at the end of a frame.
struct HookList {
    std::vector<RegistrySlot> slots;
    std::size_t holes = 0;
};

// A heap entry carries its keys, so that sifting never chases the entry pointer.
struct InvokeItem {
    double due;
    std::uint64_t seq;
    std::shared_ptr<InvokeEntry> entry;
};

struct EngineImpl {
    // Flat registry of attached components.
    std::vector<RegistrySlot> registry;
    std::size_t registryHoles = 0;
    std::array<HookList, kHookCount> hooks;
    std::vector<Ref<Component>> pendingStart;

    // Named calls.
    std::vector<InvokeItem> invokeHeap;
    std::vector<std::shared_ptr<InvokeEntry>> invokeIncoming;  // scheduled during the pass
    bool inInvokePass = false;
    std::size_t invokeGarbage = 0;
    std::uint64_t invokeSeq = 0;

    // Routines.
    std::vector<std::shared_ptr<RoutineState>> routines;
    std::uint64_t suspendSeq = 0;

    // Systems (null slots are removed ones, compacted outside passes).
    std::vector<std::pair<FrameStage, FrameSystem*>> systems;
    int systemPassDepth = 0;

    // Work posted from any thread.
    std::mutex postMutex;
    std::vector<std::function<void()>> posted;

    std::vector<Ref<Object>> destroyQueue;

    // Scenes.
    std::map<std::string, Engine::SceneBuilder, std::less<>> builders;
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> kept;
    Scene* building = nullptr;
    bool hasPendingLoad = false;
    std::string pendingLoad;
    std::vector<std::shared_ptr<AsyncOperation>> asyncOps;

    double fixedAccumulator = 0;
    bool inFrame = false;
    int dispatchDepth = 0;  // application events being delivered
    bool tearingDown = false;
};

// Everything that needs the private parts of several core classes at once.
struct Core {
    static EngineImpl& impl(Engine& e) { return *e.m_impl; }
    static Time& time(Engine& e) { return e.m_time; }
    static void markDead(Object& o) { o.m_life->alive = false; }
    static void markDestroying(Object& o) { o.m_destroying = true; }
    static void componentsChanged(const GameObject& g) { g.m_lookups.clear(); }
    // The tree around `g` changed: OnTransformChildrenChanged of its enabled components.
    static void childrenChanged(GameObject* g);
    static void parentChanged(GameObject* g);
    static void markDying(Component& c) {
        c.m_dying = true;
        refreshSlot(c);
    }
    static GameObject* ownerOf(const Component& c) { return c.m_gameObject; }
    static std::vector<std::shared_ptr<InvokeEntry>>& componentInvokes(Component& c) { return c.m_invokes; }
    static std::vector<std::shared_ptr<RoutineState>>& componentRoutines(Component& c) { return c.m_routines; }
    static std::vector<std::unique_ptr<GameObject>>& roots(Scene& s) { return s.m_roots; }
    static std::vector<std::unique_ptr<GameObject>>* siblings(GameObject& g) {
        if (g.m_parent) return &g.m_parent->m_children;
        if (g.m_scene) return &g.m_scene->m_roots;
        return nullptr;
    }
    static Transform* findPath(const GameObject& from, std::string_view path);

    // Frame.
    static bool runsPerFrame(const Component& c) { return c.m_enabledCalled && c.m_started && !c.m_dying; }
    // Mirrors the component's state into its registry slot; call after every change of it.
    static void refreshSlot(Component& c);
    static bool receivesEvents(const Component& c) { return c.m_enabledCalled && !c.m_dying; }
    static void runSystems(Engine& e, FrameStage stage);
    static void runStarts(Engine& e);
    static void drainPosted(Engine& e);
    static void runSceneChanges(Engine& e);

    // Life cycle.
    static void registerComponent(Engine& e, Component* c);
    static void unregisterComponent(Engine& e, Component* c);
    static void compactRegistry(EngineImpl& im);
    static void compactHooks(EngineImpl& im);
    // The per-frame hook of every component of hooks[hook] that runs per frame, in order.
    static void runHookPass(Engine& e, Hook hook);
    // Brings the component's Awake/OnEnable/OnDisable state in line with
    // enabled && activeInHierarchy. Idempotent, so hooks may change state freely.
    static void syncEnabled(Component* c);
    static void syncSubtree(GameObject* go);
    static void collectSubtree(GameObject* go, std::vector<Ref<GameObject>>& out);
    static void destroyNow(GameObject* go);
    static void destroyComponentNow(Component* c);
    static void tearDownComponents(std::vector<Ref<Component>>& comps);
    static void processDestroyQueue(Engine& e);
    static std::unique_ptr<GameObject> detach(GameObject* go);
    static void setSceneRecursive(GameObject* go, Scene* scene);

    // Named calls.
    static void cancelInvokes(Component* c, const std::string* method);
    static void runInvokes(Engine& e);

    // Routines.
    static void driveRoutine(Engine& e, const std::shared_ptr<RoutineState>& s);
    static void endRoutine(const std::shared_ptr<RoutineState>& s);
    static void stopRoutine(const std::shared_ptr<RoutineState>& s);
    static void stopAllRoutines(Component* c);
    static void runRoutines(Engine& e);
    static void runEndOfFrameRoutines(Engine& e);

    // Scenes.
    static void switchScene(Engine& e, const std::string& name);
    static void destroySceneObjects(Scene& scene);
};

// Runs a hook, turning an escaping exception into a logged line.
template <class F>
void guarded(const char* what, const Object* who, F&& f) {
    try {
        f();
    } catch (const std::exception& ex) {
        Log::write(LogKind::Exception,
                   std::string(what) + " of '" + (who ? who->name() : std::string("?")) + "': " + ex.what());
    } catch (...) {
        Log::write(LogKind::Exception,
                   std::string(what) + " of '" + (who ? who->name() : std::string("?")) + "': unknown exception");
    }
}

// The non-empty segments of an object path "a/b/c" (repeated slashes count once).
std::vector<std::string_view> splitPath(std::string_view path);

}  // namespace engine::detail
