// SPDX-License-Identifier: MIT
#include "engine/browser.h"

#include "engine/log.h"

namespace engine {

namespace {
std::vector<std::string>& openedList() {
    static std::vector<std::string> list;
    return list;
}
}  // namespace

void Browser::open(const std::string& url) {
    if (url.empty()) {
        Log::warning("browser: no address to open");
        return;
    }
    // Repeated addresses are kept as separate entries, and the list grows until clear() is called.
    openedList().push_back(url);
    Log::info("browser: open " + url);
}

// Returns the live list, so a later open() or clear() shows through the reference and can
// invalidate iterators.
const std::vector<std::string>& Browser::opened() { return openedList(); }

void Browser::clear() { openedList().clear(); }

}  // namespace engine
