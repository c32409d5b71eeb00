// SPDX-License-Identifier: MIT
#include "app/quit_signals.h"

#include "common/process_state.h"

namespace app {

namespace {

volatile std::sig_atomic_t g_signal = 0;

void onSignal(int signal) { g_signal = signal; }

}  // namespace

CATMERGE_PROCESS_STATE(HostQuitSignal, catmerge::StateLayer::Common, [] { g_signal = 0; });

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
