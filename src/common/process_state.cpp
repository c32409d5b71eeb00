// SPDX-License-Identifier: MIT
#include "common/process_state.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace catmerge {

namespace {

struct Registry {
    // Keyed by (layer, name) so iteration is the reset order reversed by layer below.
    std::map<std::pair<int, std::string>, ProcessState::Entry> entries;
    std::vector<std::string> duplicates;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

bool ProcessState::Register(std::string name, StateLayer layer, StateHooks hooks) {
    auto& r = registry();
    for (const auto& [key, entry] : r.entries) {
        if (entry.name == name) {
            r.duplicates.push_back(name);
            return true;
        }
    }
    auto key = std::make_pair(static_cast<int>(layer), name);
    r.entries.emplace(key, Entry{std::move(name), layer, std::move(hooks)});
    return true;
}

std::vector<const ProcessState::Entry*> ProcessState::Entries() {
    std::vector<const Entry*> out;
    for (const auto& [key, entry] : registry().entries) out.push_back(&entry);
    // Highest layer first; names ascending within a layer.
    std::stable_sort(out.begin(), out.end(), [](const Entry* a, const Entry* b) {
        return static_cast<int>(a->layer) > static_cast<int>(b->layer);
    });
    return out;
}

void ProcessState::ResetAll() {
    for (const Entry* e : Entries())
        if (e->hooks.reset) e->hooks.reset();
}

const ProcessState::Entry* ProcessState::Find(std::string_view name) {
    for (const auto& [key, entry] : registry().entries)
        if (entry.name == name) return &entry;
    return nullptr;
}

std::vector<std::string> ProcessState::Duplicates() { return registry().duplicates; }

}  // namespace catmerge
