// SPDX-License-Identifier: MIT
// The device's clipboard (the engine's system copy buffer). The stand-in keeps
// the text in memory so that the host and tests can read what was copied.
// Main thread only.
#pragma once

#include <string>

namespace engine {

class Clipboard {
public:
    static void set(std::string text);
    static const std::string& get();
    static void clear();
};

}  // namespace engine
