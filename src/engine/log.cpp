// SPDX-License-Identifier: MIT
#include "engine/log.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

namespace {

// Prints log lines to stderr and hands them to subscribed listeners. The short calls all go
// through Log::write, which copies the listeners and the echo flag under the mutex, then prints
// and calls the listeners with the mutex released. The shared state is a function-local static,
// built on first use, so a logging call during static initialisation finds it ready.
struct LogState {
    std::mutex mutex;
    std::vector<std::pair<Log::ListenerId, Log::Listener>> listeners;
    Log::ListenerId nextId = 1;
    bool echo = true;
};

LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

std::string_view toString(LogKind kind) {
    switch (kind) {
    case LogKind::Log: return "log";
    case LogKind::Warning: return "warning";
    case LogKind::Error: return "error";
    case LogKind::Exception: return "exception";
    }
    return "log";
}

void Log::info(std::string message) { write(LogKind::Log, std::move(message)); }
void Log::warning(std::string message) { write(LogKind::Warning, std::move(message)); }
void Log::error(std::string message) { write(LogKind::Error, std::move(message)); }

void Log::write(LogKind kind, std::string message, std::string stackTrace) {
    LogMessage msg{std::move(message), std::move(stackTrace), kind};
    std::vector<Listener> listeners;
    bool echo;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        echo = s.echo;
        listeners.reserve(s.listeners.size());
        // Callbacks are copied, so a listener removed while this line is being delivered may still
        // receive it, and one added meanwhile first hears the next line. What a listener captures
        // has to stay valid until such deliveries end.
        for (auto& [id, l] : s.listeners) listeners.push_back(l);
    }
    if (echo) {
        std::fprintf(stderr, "[%.*s] %s\n", static_cast<int>(toString(kind).size()), toString(kind).data(),
                     msg.message.c_str());
    }
    // Called outside the lock so that a listener may log or unsubscribe.
    for (auto& l : listeners) l(msg);
}

Log::ListenerId Log::subscribe(Listener listener) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    auto id = s.nextId++;
    s.listeners.emplace_back(id, std::move(listener));
    return id;
}

void Log::unsubscribe(ListenerId id) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.listeners, [id](auto& p) { return p.first == id; });
}

void Log::setEcho(bool echo) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

}  // namespace engine
