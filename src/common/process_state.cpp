// SPDX-License-Identifier: MIT
#include "common/process_state.h"

#include <algorithm>

namespace catmerge {

// Keeps a list of named entries, each with a layer and hooks, and runs their reset hooks from the
// highest layer down. ProcessState forwards its static calls to one shared registry. A repeated
// name is noted as a duplicate but its entry is still added, so its hook runs too, while find
// returns the first one registered.
bool StateRegistry::add(std::string name, StateLayer layer, StateHooks hooks) {
    // Looked up before the new entry goes in, which would otherwise find itself.
    const bool taken = find(name) != nullptr;
    if (taken) m_duplicates.push_back(name);
    m_entries.push_back(std::make_unique<StateEntry>(StateEntry{std::move(name), layer, std::move(hooks)}));
    return !taken;
}

std::vector<const StateEntry*> StateRegistry::entries() const {
    std::vector<const StateEntry*> out;
    out.reserve(m_entries.size());
    for (const auto& e : m_entries) out.push_back(e.get());
    // Highest layer first, then by name; registrations under one name keep their order.
    std::stable_sort(out.begin(), out.end(), [](const StateEntry* a, const StateEntry* b) {
        if (a->layer != b->layer) return a->layer > b->layer;
        return a->name < b->name;
    });
    return out;
}

void StateRegistry::resetAll() const {
    // Walks a sorted copy of the pointers, so the order is fixed before the first hook runs.
    for (const StateEntry* e : entries())
        if (e->hooks.reset) e->hooks.reset();
}

const StateEntry* StateRegistry::find(std::string_view name) const {
    for (const auto& e : m_entries)
        if (e->name == name) return e.get();
    return nullptr;
}

// Made on first use, so that registrations from any file's static
// initialisation find it in place.
StateRegistry& ProcessState::Registry() {
    static StateRegistry registry;
    return registry;
}

bool ProcessState::Register(std::string name, StateLayer layer, StateHooks hooks) {
    Registry().add(std::move(name), layer, std::move(hooks));
    // True even for a taken name; the result of add is dropped, and the clash shows only in the
    // duplicates list.
    return true;
}

void ProcessState::ResetAll() { Registry().resetAll(); }

std::vector<const ProcessState::Entry*> ProcessState::Entries() { return Registry().entries(); }

const ProcessState::Entry* ProcessState::Find(std::string_view name) { return Registry().find(name); }

std::vector<std::string> ProcessState::Duplicates() { return Registry().duplicates(); }

}  // namespace catmerge
