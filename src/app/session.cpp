// SPDX-License-Identifier: MIT
#include "app/session.h"

#include <stdexcept>
#include <utility>

#include "engine/engine.h"

namespace app {

Session::Session(AppConfig config) : m_config(std::move(config)) {
    // Subscribed before the App starts, so that its start-up lines are kept.
    m_listener = engine::Log::subscribe([this](const engine::LogMessage& msg) {
        std::lock_guard lock(m_logMutex);
        if (m_log.size() >= kMaxLogLines) {
            m_log.pop_front();
            ++m_dropped;
        }
        m_log.push_back(msg);
    });
    try {
        m_app = std::make_unique<App>(m_config);
    } catch (...) {
        engine::Log::unsubscribe(m_listener);
        throw;
    }
}

Session::~Session() {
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
        next.startTime = m_app->engine().wallClock().now();
        next.utcOffsetSeconds = m_app->engine().wallClock().utcOffsetSeconds();
    }
    m_app.reset();
    m_config = next;
    m_app = std::make_unique<App>(m_config);
    ++m_restarts;
}

engine::Status Session::quit() {
    if (!m_app) return m_quitStatus;
    m_quitStatus = m_app->quit();
    m_app.reset();
    return m_quitStatus;
}

Session::LogLines Session::takeLog() {
    std::lock_guard lock(m_logMutex);
    LogLines out;
    out.lines.assign(std::make_move_iterator(m_log.begin()), std::make_move_iterator(m_log.end()));
    out.dropped = m_dropped;
    m_log.clear();
    m_dropped = 0;
    return out;
}

}  // namespace app
