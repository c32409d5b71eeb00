// SPDX-License-Identifier: MIT
// What the fuzz programs share: the input as text, quiet logs, and a check that
// stops the run (a finding) when a property of the code under test fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"

namespace fuzz {

inline std::string text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Log lines are the code's normal answer to bad input: keep them off the terminal.
inline void quietLogs() { engine::Log::setEcho(false); }

// The shipped resources (some readers consult assets), installed for the input.
inline void useShippedResources() {
    static engine::Resources resources;
    engine::Resources::setCurrent(&resources);
}

// An empty in-memory preferences store, current for one input.
class FreshPrefs {
public:
    FreshPrefs() : m_prefs(engine::Prefs::inMemory()) { engine::Prefs::setCurrent(m_prefs.get()); }
    ~FreshPrefs() { engine::Prefs::setCurrent(nullptr); }
    FreshPrefs(const FreshPrefs&) = delete;
    FreshPrefs& operator=(const FreshPrefs&) = delete;
    engine::Prefs& operator*() { return *m_prefs; }

private:
    std::unique_ptr<engine::Prefs> m_prefs;
};

[[noreturn]] inline void finding(std::string_view what) {
    std::fprintf(stderr, "fuzz finding: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

inline void check(bool holds, std::string_view what) {
    if (!holds) finding(what);
}

}  // namespace fuzz
