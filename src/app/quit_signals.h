// SPDX-License-Identifier: MIT
// SIGINT and SIGTERM as a request to quit cleanly.
//
// While a QuitSignals lives, either signal only marks the request: the host's
// loop sees requested() between commands or frames and ends as `quit` would
// (quit callbacks run, preferences written), instead of the process dying
// with the frame's changes unsaved. The handlers are installed without
// SA_RESTART, so a blocking read of the script or the terminal returns at once.
// The previous handlers come back when it goes.
#pragma once

#include <csignal>

namespace app {

class QuitSignals {
public:
    QuitSignals();
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    bool requested() const;
    // The signal that came (SIGINT or SIGTERM), 0 before one.
    int signal() const;
    // "SIGINT", "SIGTERM" or "".
    const char* name() const;

private:
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
};

}  // namespace app
