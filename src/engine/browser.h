// SPDX-License-Identifier: MIT
// The device's web browser. The stand-in opens nothing: it keeps the addresses
// it was asked to open, in order, so that the host and tests can see them.
// Main thread only.
#pragma once

#include <string>
#include <vector>

namespace engine {

class Browser {
public:
    // An empty address is ignored (a warning in the log).
    static void open(const std::string& url);
    static const std::vector<std::string>& opened();
    static void clear();
};

}  // namespace engine
