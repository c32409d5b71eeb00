// SPDX-License-Identifier: MIT
// One reset for every piece of library state that lives for the whole process.
//
// The library keeps many single instances and static members (the app root's
// services aside, which the engine's objects own): registries, caches, models
// made on first use, the login reply. A real process starts them empty once; here
// several apps run one after another in one process (the driver's `restart`, the
// tests), and each must start as a fresh process would. So every such state
// registers here, next to its definition, and `ProcessState::ResetAll()` puts all
// of them back to what a fresh process holds. The app calls it when it starts; the
// tests call it before every test.
//
// Order: by layer, the highest first (campaign pages before the reward core before
// the platform before the game before the framework), and by name within a layer,
// so a state that refers to a lower one is reset before it. Registration order
// (static initialisation across files) plays no part.
//
// Registering, in the .cpp that defines the state:
//
//     CATMERGE_PROCESS_STATE(ScoreInfoSys, StateLayer::Reward, [] { ScoreInfoSys::ResetForTests(); });
//
// or, with the probes the registry's own test uses to show that a reset really
// brings the state back (touch: make it differ from fresh; isFresh: whether it
// reads as fresh):
//
//     CATMERGE_PROCESS_STATE_PROBED(SDKUIManager, StateLayer::Reward, resetFn, touchFn, isFreshFn);
//
// A touch may use the current engine, preferences, resources and files (the test
// provides them) and may touch other states on the way. A singleton made on first
// use can use ProcessSingleton<T>, which registers itself with both probes: fresh
// means no instance exists yet.
//
// Not state, and not registered: tables filled once during static initialisation
// (hooks, component kits, this registry itself), constants, and counters whose
// only job is never to repeat a number (a generation counter must not restart).
//
// A name registered twice is a mistake the registry's test reports
// (Duplicates()); both registrations are kept and reset, so no state is left out.
//
// Main thread only; registration happens during static initialisation.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace catmerge {

enum class StateLayer { Common = 0, Framework = 1, Game = 2, Platform = 3, Reward = 4, RewardExt = 5 };

struct StateHooks {
    std::function<void()> reset;
    // Optional probes, used by tests only.
    std::function<void()> touch;
    std::function<bool()> isFresh;
};

struct StateEntry {
    std::string name;
    StateLayer layer;
    StateHooks hooks;

    bool probed() const { return hooks.touch && hooks.isFresh; }
};

// A set of registered states. The process has one (ProcessState); a test may make
// its own to try the mechanism without touching the library's.
class StateRegistry {
public:
    // Returns false for a name already taken (listed by duplicates(); the state is
    // still kept and reset).
    bool add(std::string name, StateLayer layer, StateHooks hooks);
    void resetAll() const;
    // In reset order.
    std::vector<const StateEntry*> entries() const;
    // The first registration under `name`; null when there is none.
    const StateEntry* find(std::string_view name) const;
    const std::vector<std::string>& duplicates() const { return m_duplicates; }

private:
    std::vector<std::unique_ptr<StateEntry>> m_entries;
    std::vector<std::string> m_duplicates;
};

class ProcessState {
public:
    using Entry = StateEntry;

    // Registers a state. Returns true so that it can initialise a
    // namespace-scope constant, also for a duplicate (see Duplicates()).
    static bool Register(std::string name, StateLayer layer, StateHooks hooks);
    // Resets every registered state in the fixed order above.
    static void ResetAll();
    // The registered states in reset order.
    static std::vector<const Entry*> Entries();
    static const Entry* Find(std::string_view name);
    // Names registered more than once; a test keeps it empty.
    static std::vector<std::string> Duplicates();

    static StateRegistry& Registry();
};

// A single instance made on first use and dropped by the process reset.
// `Get()` makes it; `Peek()` answers null while none exists.
template <class T>
class ProcessSingleton {
public:
    static T& Get() {
        auto& slot = storage();
        if (!slot) slot = std::make_unique<T>();
        return *slot;
    }
    static T* Peek() { return storage().get(); }
    static void Reset() { storage().reset(); }

    // Registers the singleton's reset under `name` (call once, at namespace scope).
    static bool Register(std::string name, StateLayer layer) {
        return ProcessState::Register(std::move(name), layer,
                                      StateHooks{[] { Reset(); }, [] { Get(); }, [] { return Peek() == nullptr; }});
    }

private:
    static std::unique_ptr<T>& storage() {
        static std::unique_ptr<T> slot;
        return slot;
    }
};

// A ProcessSingleton of a class that names itself (T::kModelName) and registers
// under that name in `Layer` as soon as any code asks for its instance, so that
// no class built on a base that uses it can forget to register.
template <class T, StateLayer Layer>
class NamedProcessSingleton {
public:
    static T& Get() {
        (void)kRegistered;
        return ProcessSingleton<T>::Get();
    }
    static T* Peek() {
        (void)kRegistered;
        return ProcessSingleton<T>::Peek();
    }

private:
    static inline const bool kRegistered = ProcessSingleton<T>::Register(std::string(T::kModelName), Layer);
};

}  // namespace catmerge

#define CATMERGE_STATE_CONCAT_INNER(a, b) a##b
#define CATMERGE_STATE_CONCAT(a, b) CATMERGE_STATE_CONCAT_INNER(a, b)

// Registers a state's reset at namespace scope in the file that defines it.
#define CATMERGE_PROCESS_STATE(NAME, LAYER, RESET)                                                 \
    [[maybe_unused]] static const bool CATMERGE_STATE_CONCAT(kProcessStateRegistered_, __LINE__) = \
        ::catmerge::ProcessState::Register(#NAME, LAYER, ::catmerge::StateHooks{RESET, {}, {}})

// The same with the probes that show the reset works.
#define CATMERGE_PROCESS_STATE_PROBED(NAME, LAYER, RESET, TOUCH, IS_FRESH)                         \
    [[maybe_unused]] static const bool CATMERGE_STATE_CONCAT(kProcessStateRegistered_, __LINE__) = \
        ::catmerge::ProcessState::Register(#NAME, LAYER, ::catmerge::StateHooks{RESET, TOUCH, IS_FRESH})
