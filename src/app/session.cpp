// SPDX-License-Identifier: MIT
#include "app/session.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/engine.h"

namespace app {

// Runs one App at a time and gathers the process's log lines around it. Each message passes
// through the listener into the ring under m_logMutex, and takeLog empties the ring together with
// the count of lost lines. restart and quit replace or drop the App while the listener stays
// subscribed. If the App fails to start here, the destructor will not run, so the listener, which
// holds `this`, is removed by hand.
Session::Session(AppConfig config) : m_config(std::move(config)) {
    // Subscribed before the App starts, so that its start-up lines are kept.
    m_listener = engine::Log::subscribe([this](const engine::LogMessage& msg) {
        std::lock_guard lock(m_logMutex);
        m_dropped += m_log.push(msg);
    });
    try {
        m_app = std::make_unique<App>(m_config);
    } catch (...) {
        engine::Log::unsubscribe(m_listener);
        throw;
    }
}

Session::~Session() {
    // The App goes first, while the listener and the ring still live to take what it logs on its
    // way out.
    m_app.reset();
    engine::Log::unsubscribe(m_listener);
}

App& Session::app() {
    if (!m_app) throw std::runtime_error("the app is not running");
    return *m_app;
}

void Session::restart() {
    AppConfig next = m_config;
    if (m_app) {
        // The clock belongs to the App, so it is read before the reset.
        next.startTime = m_app->engine().wallClock().now();
        next.utcOffsetSeconds = m_app->engine().wallClock().utcOffsetSeconds();
    }
    // The old App is gone before the new one is built, so two never share the data folder.
    m_app.reset();
    m_config = next;
    m_app = std::make_unique<App>(m_config);
    ++m_restarts;
}

engine::Status Session::quit() {
    // A repeated quit returns the stored status of the first.
    if (!m_app) return m_quitStatus;
    m_quitStatus = m_app->quit();
    m_app.reset();
    return m_quitStatus;
}

Session::LogLines Session::takeLog() {
    std::lock_guard lock(m_logMutex);
    LogLines out;
    out.lines = m_log.take();
    out.dropped = m_dropped;
    m_dropped = 0;
    return out;
}

std::size_t Session::LogRing::push(const engine::LogMessage& msg) {
    // A line longer than the whole buffer keeps its beginning.
    std::string_view message = std::string_view(msg.message).substr(0, kMaxLogBytes);
    std::string_view stack = std::string_view(msg.stackTrace).substr(0, kMaxLogBytes - message.size());
    const std::size_t bytes = message.size() + stack.size();
    std::size_t dropped = 0;
    // Evicts from the oldest end until both limits hold. With 1048570 bytes used, a 10-byte line
    // needs m_used at 1048566 or less. An empty ring takes any line, as the text was cut to the
    // buffer size above.
    while (m_count > 0 && (m_count >= kMaxLogLines || m_used + bytes > kMaxLogBytes)) {
        m_used -= line(0).messageBytes + line(0).stackBytes;
        m_first = (m_first + 1) % kMaxLogLines;
        --m_count;
        ++dropped;
    }
    m_lines[(m_first + m_count++) % kMaxLogLines] = Line{msg.kind, m_head, message.size(), stack.size()};
    write(message);
    write(stack);
    m_used += bytes;
    return dropped;
}

void Session::LogRing::write(std::string_view bytes) {
    // Splits a write at the buffer's end: with m_head at 1048570, 10 bytes go as 6 at the end and
    // 4 at the start, leaving m_head at 4.
    const std::size_t first = std::min(bytes.size(), kMaxLogBytes - m_head);
    std::copy_n(bytes.data(), first, m_text.get() + m_head);
    std::copy_n(bytes.data() + first, bytes.size() - first, m_text.get());
    m_head = (m_head + bytes.size()) % kMaxLogBytes;
}

std::string Session::LogRing::read(std::size_t start, std::size_t bytes) const {
    std::string out(bytes, '\0');
    const std::size_t first = std::min(bytes, kMaxLogBytes - start);
    std::copy_n(m_text.get() + start, first, out.data());
    std::copy_n(m_text.get(), bytes - first, out.data() + first);
    return out;
}

std::vector<engine::LogMessage> Session::LogRing::take() {
    std::vector<engine::LogMessage> out;
    out.reserve(m_count);
    for (std::size_t i = 0; i < m_count; ++i) {
        const Line& l = line(i);
        engine::LogMessage msg;
        msg.kind = l.kind;
        msg.message = read(l.start, l.messageBytes);
        msg.stackTrace = read((l.start + l.messageBytes) % kMaxLogBytes, l.stackBytes);
        out.push_back(std::move(msg));
    }
    m_first = m_count = m_head = m_used = 0;
    return out;
}

}  // namespace app
