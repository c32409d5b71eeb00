// SPDX-License-Identifier: MIT
// The script driver: a registry of line commands and the loop that runs them.
//
// Every command is registered with add(name, usage, handler[, help]). A name is one word
// ("advance") or two ("prefs get"); a line is matched against the two-word names
// first. The handler gets the line's arguments (after the name) and returns the
// command's JSON result, or throws CommandError (or any std::exception) to fail.
// Each command line yields one output line:
//   {"ok":true,"cmd":"advance","result":...}
//   {"ok":false,"cmd":"advance","line":3,"error":"..."}
// A failed command never stops the run; failed() tells whether any did.
//
// Built in: `expect PATH OP VALUE` checks the output line of the last command
// that was not an expect (see expect.h), `must-fail COMMAND...` succeeds when the
// command it runs fails, and `help` lists the commands. The host adds the rest.
//
// `help` is for people: it lists the commands by group (play first), each
// with its one-line summary, and `help CMD` adds the usage and an example. Both
// come from the CommandHelp given where the command is registered, so a new
// command brings its own help and needs no edit anywhere else.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/script.h"

namespace app {

using Json = nlohmann::ordered_json;

// The groups of `help`, in the order it lists them.
enum class CommandGroup { Play, Dialogs, Inspect, Test };

// "play", "dialogs", "inspect", "test and driver".
std::string_view toString(CommandGroup group);

struct CommandHelp {
    CommandGroup group = CommandGroup::Test;
    // One line: what the command does, for a person reading `help`.
    std::string summary;
    // A whole line as one would type it; `help CMD` shows it.
    std::string example;
};

class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The arguments of one command line, with typed readers that fail with a message
// naming the argument and showing the command's usage.
class Args {
public:
    Args(std::string command, std::string usage, std::vector<Token> tokens, std::string source);

    const std::string& command() const { return m_command; }
    std::size_t size() const { return m_tokens.size(); }
    bool empty() const { return m_tokens.empty(); }
    const Token& token(std::size_t i) const;
    std::span<const Token> tokens(std::size_t from = 0) const;

    // Fails unless there are between min and max arguments.
    void expectCount(std::size_t min, std::size_t max) const;
    void expectCount(std::size_t n) const { expectCount(n, n); }

    const std::string& text(std::size_t i, std::string_view name) const;
    // A finite number.
    double number(std::size_t i, std::string_view name) const;
    std::int64_t integer(std::size_t i, std::string_view name) const;
    // The source line from argument i to its end, as written (quotes included).
    std::string_view rest(std::size_t i) const;

    [[noreturn]] void fail(const std::string& message) const;

private:
    std::string m_command;
    std::string m_usage;
    std::vector<Token> m_tokens;
    std::string m_source;
};

class Driver {
public:
    using Handler = std::function<Json(const Args&)>;

    struct Command {
        std::string name;
        std::string usage;  // arguments only, e.g. "KEY int|float|text VALUE"
        Handler handler;
        CommandHelp help;
    };

    Driver();

    // Throws std::invalid_argument for a malformed or taken name.
    void add(std::string name, std::string usage, Handler handler, CommandHelp help = {});
    bool has(std::string_view name) const;
    const Command* find(std::string_view name) const;
    std::vector<const Command*> commands() const;

    // Runs one script line; no output line (nullopt) for a blank line or a comment.
    std::optional<Json> execute(std::string_view line);

    // Reads lines until the end, until stop() or until `interrupted` answers
    // true (asked after each line), writing one JSON line per command (flushed,
    // so that a reader sees results as they come). Returns 0 when every command
    // succeeded, 1 otherwise.
    int run(std::istream& in, std::ostream& out, const std::function<bool()>& interrupted = {});

    // Runs after every command a line ran (not after blank, comment or
    // unparsable lines), in the order added; a hook may add members to the
    // result. A hook that throws turns the result into a failure.
    using AfterCommand = std::function<void(Json& result)>;
    void addAfterCommand(AfterCommand hook) { m_afterCommand.push_back(std::move(hook)); }

    bool failed() const { return m_failed; }
    // Ends run() after the current command (the `quit` command calls it).
    void stop() { m_stopped = true; }
    bool stopped() const { return m_stopped; }

    // Single line, invalid UTF-8 replaced: output never fails to print.
    static std::string format(const Json& line);

private:
    Json runCommand(const std::vector<Token>& tokens, std::string_view line);
    const Command* match(const std::vector<Token>& tokens, std::size_t& used) const;
    Json expect(const Args& args) const;
    Json help(const Args& args) const;

    std::map<std::string, Command, std::less<>> m_commands;
    std::vector<AfterCommand> m_afterCommand;
    std::optional<Json> m_previous;  // last output line that was not an expect
    std::uint64_t m_lineNumber = 0;
    bool m_failed = false;
    bool m_stopped = false;
};

}  // namespace app
