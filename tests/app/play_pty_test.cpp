// SPDX-License-Identifier: MIT
// `catmerge play` on a pseudo-terminal, played as a person would: the start-up
// bar, the tutorial by dragging and pressing, a buy, a booster with an ad, and
// a clean quit. The checks read the text the terminal shows.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class PlayTerminal {
public:
    explicit PlayTerminal(const fs::path& data) {
        winsize size{};
        size.ws_row = 40;
        size.ws_col = 120;
        m_pid = ::forkpty(&m_fd, nullptr, nullptr, &size);
        if (m_pid < 0) throw std::runtime_error("forkpty failed");
        if (m_pid == 0) {
            ::setenv("TERM", "xterm", 1);
            ::execl(CATMERGE_HOST_BINARY, CATMERGE_HOST_BINARY, "play", "--data-dir", data.c_str(), "--seed", "3",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~PlayTerminal() {
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_fd >= 0) ::close(m_fd);
    }
    PlayTerminal(const PlayTerminal&) = delete;
    PlayTerminal& operator=(const PlayTerminal&) = delete;

    // Reads until `text` has appeared since the last wait; false after `seconds`.
    bool waitFor(const std::string& text, double seconds = 30) {
        const auto end =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (true) {
            if (auto at = m_seen.find(text, m_from); at != std::string::npos) {
                m_from = at + text.size();
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0) return false;
            pollfd fd{m_fd, POLLIN, 0};
            if (::poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
            char buf[8192];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0) return false;
            m_seen.append(buf, static_cast<std::size_t>(n));
        }
    }

    // Reads until the heads-up display shows at least `coins` cat coins.
    bool waitForCoins(long long coins, double seconds = 60) {
        const auto end =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        const std::string label = "cat coins ";
        while (Clock::now() < end) {
            for (auto at = m_seen.find(label, m_from); at != std::string::npos; at = m_seen.find(label, at + 1)) {
                const long long shown = std::atoll(m_seen.c_str() + at + label.size());
                if (shown >= coins) {
                    m_from = at + label.size();
                    return true;
                }
            }
            waitFor("\x01never", 0.2);
        }
        return false;
    }

    void type(const std::string& line) {
        const std::string keys = line + "\r";
        ASSERT_EQ(::write(m_fd, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // The exit status, or -1 when it has not ended within `seconds`.
    int waitExit(double seconds) {
        const auto end =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (Clock::now() < end) {
            waitFor("\x01never", 0.05);  // keep draining the terminal
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_exited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        return -1;
    }

    // What came since the last matched text, for a failure message.
    std::string recent() const { return m_seen.substr(m_from > 3000 ? m_from - 3000 : 0); }

private:
    int m_fd = -1;
    pid_t m_pid = -1;
    bool m_exited = false;
    std::string m_seen;
    std::size_t m_from = 0;
};

TEST(PlayOnATerminal, TheFirstMinutesAsAPersonPlaysThem) {
    testsupport::TempDir dir("catmerge-pty");
    {
        PlayTerminal term(dir.path() / "data");
        ASSERT_TRUE(term.waitFor("starting up [")) << term.recent();
        // The seven-day sign-in pops at the login, over the tutorial; a person closes it.
        ASSERT_TRUE(term.waitFor("7-day check-in")) << term.recent();
        ASSERT_TRUE(term.waitFor("[x] ×")) << term.recent();
        term.type("press x");
        // The tutorial asks for a merge of the two cats it placed.
        ASSERT_TRUE(term.waitFor("-> drag seat 0 seat 1")) << term.recent();
        term.type("drag seat 0 seat 1");
        ASSERT_TRUE(term.waitFor("merged into a level 2 cat on seat 1")) << term.recent();
        // The first merge brings the new-user envelope; a person may decline it.
        ASSERT_TRUE(term.waitFor("[no] No, thanks")) << term.recent();
        term.type("press no");
        // Then the generator, then the buy button.
        ASSERT_TRUE(term.waitFor("-> generator tap")) << term.recent();
        term.type("generator tap");
        ASSERT_TRUE(term.waitFor("-> buy")) << term.recent();
        // A person waits until the cats have made the price.
        ASSERT_TRUE(term.waitForCoins(100)) << term.recent();
        term.type("buy");
        ASSERT_TRUE(term.waitFor("bought a level 1 cat")) << term.recent();
        // A booster: its offer comes up with a button to watch the ad.
        term.type("skill double");
        ASSERT_TRUE(term.waitFor("[get] Get")) << term.recent();
        term.type("press get");
        ASSERT_TRUE(term.waitFor("pressed Get")) << term.recent();
        ASSERT_TRUE(term.waitFor("x2 coins: 0")) << "the booster did not start its countdown\n" << term.recent();
        // A covered or running control says why instead of doing nothing.
        term.type("skill double");
        ASSERT_TRUE(term.waitFor("the x2 coins skill is running")) << term.recent();
        // A restart starts the app afresh under the same prompt: the next lines still reach it.
        term.type("restart");
        ASSERT_TRUE(term.waitFor("starting up [")) << term.recent();
        term.type("quit");
        EXPECT_EQ(term.waitExit(30), 0) << term.recent();
    }
}

}  // namespace
