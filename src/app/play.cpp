// SPDX-License-Identifier: MIT
// `catmerge play`: the frame loop paced by the wall clock, a prompt, and the
// screen a person reads (play_screen.h).
//
// Everything runs on the main thread: between frames the loop polls standard
// input without waiting, runs the lines that are complete, and shows the
// outcome. On a terminal the line editor (libedit, in its callback mode) owns
// the bottom two rows, a scroll region of their own, and the screen above them
// is redrawn in place while the game runs (the start-up bar moves, countdowns
// tick); the cursor is saved and restored around each redraw, so the editor
// never sees it move. On a pipe, each line's command runs once the previous
// one's effect is there, and its outcome and the screen are printed after it,
// line by line.
#include <editline/readline.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <thread>

#include "app/data_folder.h"
#include "app/host.h"
#include "app/play_screen.h"
#include "app/quit_signals.h"
#include "app/ui_commands.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render/input.h"
#include "framework/ui/ui_layer.h"

namespace app {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The longest delta one frame gets, so that a stall (a slow command, a suspended
// terminal) does not turn into one huge step.
constexpr double kMaxFrameDelta = 1.0 / 3.0;
// Behind schedule by more than this, the loop stops trying to catch up.
constexpr std::chrono::milliseconds kMaxLag{250};
// How often a terminal's screen is drawn again while nothing is typed.
constexpr std::chrono::milliseconds kRedrawEvery{100};
// On a pipe, how long a command's effect may take to show before the screen is printed.
constexpr std::chrono::milliseconds kSettleAtMost{1000};
constexpr std::chrono::milliseconds kSettleAtLeast{100};

constexpr const char* kPrompt = "> ";

// The line editor calls back without a user pointer: the terminal in use, set
// and cleared by the Terminal itself. Not a process state: an App's start (a
// `restart` among them) resets those, and must not cut the prompt off the game.
class Terminal;
Terminal* g_terminal = nullptr;

class Terminal {
public:
    explicit Terminal(bool interactive) : m_interactive(interactive) {
        g_terminal = this;
        if (!m_interactive) return;
        rl_catch_signals = 0;  // SIGINT and SIGTERM are the host's (quit_signals.h)
        size();
        std::fputs("\x1b[2J", stdout);
        setRegion();
        rl_callback_handler_install(kPrompt, &Terminal::onLine);
        std::fflush(stdout);
    }
    ~Terminal() {
        if (m_interactive) {
            rl_callback_handler_remove();
            // The whole terminal scrolls again; the cursor goes below everything.
            std::printf("\x1b[r\x1b[%d;1H\n", m_rows);
            std::fflush(stdout);
        }
        g_terminal = nullptr;
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool interactive() const { return m_interactive; }
    bool ended() const { return m_ended; }

    // Reads what standard input has, without waiting.
    void poll() {
        while (!m_ended) {
            pollfd fd{STDIN_FILENO, POLLIN, 0};
            const int ready = ::poll(&fd, 1, 0);
            if (ready < 0 && errno == EINTR) return;
            if (ready <= 0) return;
            if (m_interactive) {
                rl_callback_read_char();
                continue;
            }
            char buf[4096];
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
            if (n <= 0) {
                if (!m_pending.empty()) m_lines.push_back(std::move(m_pending));
                m_pending.clear();
                m_ended = true;
                return;
            }
            m_pending.append(buf, static_cast<std::size_t>(n));
            std::size_t nl;
            while ((nl = m_pending.find('\n')) != std::string::npos) {
                m_lines.push_back(m_pending.substr(0, nl));
                m_pending.erase(0, nl + 1);
            }
        }
    }

    bool hasLine() const { return !m_lines.empty(); }
    std::string takeLine() {
        std::string line = std::move(m_lines.front());
        m_lines.pop_front();
        return line;
    }

    // Interactive: draws `text` over the rows above the prompt, in place.
    void draw(const std::string& text) {
        if (!m_interactive) return;
        if (size()) {
            setRegion();
            rl_resize_terminal();
        }
        std::string out =
            "\x1b"
            "7";
        std::size_t begin = 0;
        const int rows = std::max(1, m_rows - 2);
        for (int row = 1; row <= rows; ++row) {
            std::string line;
            if (begin <= text.size()) {
                std::size_t end = text.find('\n', begin);
                if (end == std::string::npos) end = text.size();
                line = text.substr(begin, end - begin);
                begin = end + 1;
            }
            out += "\x1b[" + std::to_string(row) + ";1H" + clip(line) + "\x1b[K";
        }
        out +=
            "\x1b"
            "8";
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
    }

    // A pipe: the text as it is.
    void print(const std::string& text) {
        if (m_interactive) return;
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }

private:
    static void onLine(char* line) {
        Terminal* t = g_terminal;
        if (t == nullptr) {
            std::free(line);
            return;
        }
        if (line == nullptr) {  // Ctrl-D on an empty line
            t->m_lines.push_back("quit");
            t->m_ended = true;
            return;
        }
        std::string text(line);
        std::free(line);
        if (text.find_first_not_of(" \t") != std::string::npos) add_history(text.c_str());
        t->m_lines.push_back(std::move(text));
    }

    // True when the terminal's size changed.
    bool size() {
        winsize ws{};
        int rows = 24, cols = 80;
        if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 3 && ws.ws_col > 10) {
            rows = ws.ws_row;
            cols = ws.ws_col;
        }
        const bool changed = rows != m_rows || cols != m_cols;
        m_rows = rows;
        m_cols = cols;
        return changed;
    }

    void setRegion() {
        std::printf("\x1b[%d;%dr\x1b[%d;1H", m_rows - 1, m_rows, m_rows);
        std::fflush(stdout);
    }

    // At most the terminal's width, counted in code points.
    std::string clip(const std::string& line) const {
        std::size_t cols = 0, i = 0;
        for (; i < line.size(); ++i) {
            if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
            if (cols == static_cast<std::size_t>(m_cols)) break;
            ++cols;
        }
        return line.substr(0, i);
    }

    bool m_interactive;
    bool m_ended = false;
    int m_rows = 24;
    int m_cols = 80;
    std::string m_pending;
    std::deque<std::string> m_lines;
};

std::string helpText(const Json& result) {
    std::string out;
    if (result.contains("groups")) {
        for (const Json& g : result["groups"]) {
            out += g.value("group", std::string()) + ":\n";
            for (const Json& c : g["commands"]) {
                std::string head = c.value("name", std::string());
                const std::string usage = c.value("usage", std::string());
                if (!usage.empty()) head += " " + usage;
                if (head.size() < 28) head.append(28 - head.size(), ' ');
                out += "  " + head + " " + c.value("summary", std::string()) + "\n";
            }
        }
        out += "help COMMAND shows its usage and an example.\n";
        return out;
    }
    out += "usage:   " + result.value("usage", std::string()) + "\n";
    if (const std::string s = result.value("summary", std::string()); !s.empty()) out += "         " + s + "\n";
    if (const std::string e = result.value("example", std::string()); !e.empty()) out += "example: " + e + "\n";
    return out;
}

struct PlayView {
    bool json = false;
    bool tree = false;
    std::string lastLine;
    std::string lastOutcome;
    std::string storeProblem;
};

// What a command's answer says to a person.
std::string outcomeText(const Driver& driver, const Json& out, const PlayView& view) {
    if (!out.value("ok", false)) return "error: " + out.value("error", std::string()) + "\n";
    const std::string cmd = out.value("cmd", std::string());
    const Json& result = out["result"];
    if (view.json) return result.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    if (cmd == "help") return helpText(result);
    if (cmd == "screen") return "";  // the screen is shown below anyway
    if (result.is_object() && result.contains("message") && result["message"].is_string())
        return result["message"].get<std::string>() + "\n";
    const Driver::Command* c = driver.find(cmd);
    if (c != nullptr && (c->help.group == CommandGroup::Play || c->help.group == CommandGroup::Dialogs)) return "";
    return result.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string composeScreen(App& app, const PlayView& view) {
    std::string text;
    if (!view.storeProblem.empty()) text += "!! " + view.storeProblem + "\n";
    text += playScreenText(app);
    if (view.tree) text += screenText(app);
    if (!view.lastLine.empty()) text += "\n" + std::string(kPrompt) + view.lastLine + "\n" + view.lastOutcome;
    return text;
}

// On a pipe, the effect of a command is there once its gestures are applied and
// the dialog queue has opened what it was asked to (or after kSettleAtMost).
bool settled(App& app, SteadyClock::time_point since) {
    const auto waited = SteadyClock::now() - since;
    if (waited >= kSettleAtMost) return true;
    if (waited < kSettleAtLeast) return false;
    catmerge::UILayer* layer = catmerge::UILayer::instance();
    return app.input().idle() && (layer == nullptr || !layer->isBusy());
}

}  // namespace

int playInteractive(const HostOptions& options) {
    constexpr std::string_view who = "catmerge play";
    engine::Log::setEcho(options.echoLog);
    AppConfig config;
    try {
        config = makeAppConfig(options, *options.dataDir, true);
    } catch (const std::exception& e) {
        std::cerr << who << ": " << e.what() << "\n";
        return kExitUsage;
    }
    if (auto problem = checkResources(config.resourcesDir)) {
        std::cerr << who << ": " << *problem << "\n";
        return kExitUsage;
    }
    auto lock = DataFolderLock::acquire(*options.dataDir, who);
    if (!lock) {
        std::cerr << who << ": " << lock.error() << "\n";
        return kExitUsage;
    }
    PlayView view;
    view.json = options.playJson;
    view.tree = options.playTree;
    config.onStoreHealth = [&view, who](const StoreHealth& h) {
        reportStoreHealth(std::cerr, who, h);
        view.storeProblem = h.failing ? "progress is NOT being saved: " + h.store + ": " + h.error : "";
    };
    if (!startPlatform(config, options, *options.dataDir, std::cerr, who)) return kExitUsage;
    std::unique_ptr<Session> session;
    try {
        session = std::make_unique<Session>(config);
    } catch (const std::exception& e) {
        std::cerr << who << ": the app did not start: " << e.what() << "\n";
        return kExitUsage;
    }
    Driver driver;
    addCommands(driver, *session);
    // Switches of what the screen shows under it.
    auto addSwitch = [&driver](const char* name, bool& flag, std::string what, CommandHelp help) {
        driver.add(
            name, "on|off",
            [name, &flag, what](const Args& a) {
                a.expectCount(1);
                const std::string& v = a.text(0, "on|off");
                if (v != "on" && v != "off") a.fail("on or off, not '" + v + "'");
                flag = v == "on";
                return Json{{name, flag}, {"message", what + (flag ? " on" : " off")}};
            },
            std::move(help));
    };
    addSwitch("json", view.json, "JSON answers",
              {CommandGroup::Inspect, "show each command's whole JSON answer after it (also --json)", "json on"});
    addSwitch("tree", view.tree, "UI tree",
              {CommandGroup::Inspect, "show the full UI tree under the screen (also --tree; `ui` gives it as JSON)",
               "tree on"});

    const bool interactive = ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
    QuitSignals signals;
    int code = kExitOk;
    bool gaveUp = false;
    {
        Terminal terminal(interactive);
        const std::string hello =
            "catmerge play: data in " + options.dataDir->string() + ". Type help for the commands, quit to end.\n";
        if (interactive)
            view.lastOutcome = hello;
        else
            terminal.print(hello);
        auto last = SteadyClock::now();
        auto next = last;
        auto lastDraw = last - kRedrawEvery;
        std::string drawn;
        std::optional<SteadyClock::time_point> printAfter;  // a pipe's command waits for its effect
        while (!driver.stopped()) {
            if (signals.requested()) {
                std::cerr << who << ": " << signals.name() << ": quitting cleanly\n";
                break;
            }
            if (!session->running()) {
                std::cerr << who << ": the app is not running; ending\n";
                code = kExitCommandFailed;
                break;
            }
            App& app = session->app();
            if (storeGaveUp(app)) {
                std::cerr << who << ": " << storeGaveUpMessage(app.storeHealth()) << "\n";
                gaveUp = true;
                break;
            }
            auto& engine = app.engine();
            const int fps = engine.time().targetFrameRate > 0 ? engine.time().targetFrameRate : 60;
            next += std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(1.0 / fps));
            auto now = SteadyClock::now();
            if (next < now - kMaxLag) next = now;
            std::this_thread::sleep_until(next);
            now = SteadyClock::now();
            const double dt = std::min(std::chrono::duration<double>(now - last).count(), kMaxFrameDelta);
            last = now;
            engine.tick(static_cast<float>(dt));

            if (printAfter) {
                if (!settled(app, *printAfter)) continue;
                printAfter.reset();
                terminal.print(composeScreen(app, view) + "\n");
                view.lastLine.clear();
                view.lastOutcome.clear();
            }
            terminal.poll();
            bool ran = false;
            while (terminal.hasLine() && !driver.stopped() && !printAfter) {
                const std::string line = terminal.takeLine();
                std::optional<Json> out = driver.execute(line);
                ran = true;
                if (!out) continue;
                view.lastLine = line;
                view.lastOutcome = outcomeText(driver, *out, view);
                if (!interactive) printAfter = SteadyClock::now();
            }
            if (!interactive && terminal.ended() && !terminal.hasLine() && !printAfter) {
                driver.stop();
                break;
            }
            if (ran) next = last = SteadyClock::now();
            if (interactive && session->running() && (ran || SteadyClock::now() - lastDraw >= kRedrawEvery)) {
                std::string text = composeScreen(session->app(), view);
                if (text != drawn) {
                    terminal.draw(text);
                    drawn = std::move(text);
                }
                lastDraw = SteadyClock::now();
            }
        }
        if (!interactive && session->running() && !view.lastLine.empty()) terminal.print(view.lastOutcome);
    }
    // After `quit`, this answers how that quit's last write went.
    if (engine::Status st = session->quit(); !st) {
        std::cerr << who << ": the last changes were not saved: " << st.error() << "\n";
        code = kExitCommandFailed;
    }
    if (gaveUp) code = kExitCommandFailed;
    session.reset();
    config.platform.reset();
    return code;
}

}  // namespace app
