// SPDX-License-Identifier: MIT
// Engine log: log, warning and error lines with a subscribable message event.
//
// Every line goes to the subscribers (the host's `log` command, tests) and to an
// optional sink (stderr by default, silent in tests). Subscribers are called on
// the thread that logs; the engine logs from the main thread only, other threads
// should post their work to the main thread first.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogKind { Log, Warning, Error, Exception };

std::string_view toString(LogKind kind);

struct LogMessage {
    std::string message;
    std::string stackTrace;
    LogKind kind = LogKind::Log;
};

class Log {
public:
    using Listener = std::function<void(const LogMessage&)>;
    using ListenerId = std::uint64_t;

    static void info(std::string message);
    static void warning(std::string message);
    static void error(std::string message);
    static void write(LogKind kind, std::string message, std::string stackTrace = {});

    // Subscribes to every line; the returned id unsubscribes.
    static ListenerId subscribe(Listener listener);
    static void unsubscribe(ListenerId id);

    // Echo of every line to stderr (on by default). Tests and the script driver turn it off.
    static void setEcho(bool echo);
};

}  // namespace engine
