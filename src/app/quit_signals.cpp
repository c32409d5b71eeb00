// SPDX-License-Identifier: MIT
#include "app/quit_signals.h"

namespace app {

namespace {

// Set by the handler, cleared when a QuitSignals starts. Not a process state:
// an App's start (a `restart` among them) resets those, and must not lose a
// signal that came meanwhile.
volatile std::sig_atomic_t g_signal = 0;

void onSignal(int signal) { g_signal = signal; }

}  // namespace

QuitSignals::QuitSignals() {
    g_signal = 0;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read returns with EINTR
    sigaction(SIGINT, &action, &m_oldInt);
    sigaction(SIGTERM, &action, &m_oldTerm);
}

QuitSignals::~QuitSignals() {
    sigaction(SIGINT, &m_oldInt, nullptr);
    sigaction(SIGTERM, &m_oldTerm, nullptr);
}

bool QuitSignals::requested() const { return g_signal != 0; }

int QuitSignals::signal() const { return g_signal; }

const char* QuitSignals::name() const {
    switch (g_signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "";
    }
}

}  // namespace app
