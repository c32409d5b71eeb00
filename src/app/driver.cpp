// SPDX-License-Identifier: MIT
#include "app/driver.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <limits>
#include <ostream>

#include "app/expect.h"

namespace app {

namespace {

// Runs a script of text commands, one to a line, and gives one JSON object for each line that is
// not skipped. execute cuts a line into tokens, runCommand matches the leading one or two words to
// a registered handler and wraps what it returns or throws, and the after-command hooks then get
// the result. Commands must be registered through add before a line names them. One failed line
// marks the whole run as failed, and the last result that is not from expect is kept for expect to
// check.
bool validWord(std::string_view w) {
    if (w.empty()) return false;
    for (char c : w)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
    return true;
}

// Serves lines the tokenizer refused, so it splits at blanks only and knows nothing of quotes: "
// store buy" gives "store", a line of blanks gives an empty string.
std::string firstWord(std::string_view line) {
    auto b = line.find_first_not_of(" \t\r\v\f");
    if (b == std::string_view::npos) return {};
    auto e = line.find_first_of(" \t\r\v\f", b);
    return std::string(line.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
}

Json okLine(const std::string& cmd, Json result) {
    Json out = Json::object();
    out["ok"] = true;
    out["cmd"] = cmd;
    out["result"] = std::move(result);
    return out;
}

}  // namespace

std::string_view toString(CommandGroup group) {
    switch (group) {
    case CommandGroup::Play: return "play";
    case CommandGroup::Dialogs: return "dialogs";
    case CommandGroup::Inspect: return "inspect";
    case CommandGroup::Test: return "test and driver";
    }
    return "test and driver";
}

// ---- Args ----

Args::Args(std::string command, std::string usage, std::vector<Token> tokens, std::string source)
    : m_command(std::move(command)),
      m_usage(std::move(usage)),
      m_tokens(std::move(tokens)),
      m_source(std::move(source)) {}

const Token& Args::token(std::size_t i) const {
    // fail throws, so the access below is only reached with a valid index.
    if (i >= m_tokens.size()) fail("missing argument " + std::to_string(i + 1));
    return m_tokens[i];
}

// Starting past the last token gives an empty span and no error, unlike token and text.
std::span<const Token> Args::tokens(std::size_t from) const {
    if (from >= m_tokens.size()) return {};
    return std::span<const Token>(m_tokens).subspan(from);
}

void Args::expectCount(std::size_t min, std::size_t max) const {
    if (m_tokens.size() >= min && m_tokens.size() <= max) return;
    // The wording follows the limits: 2 and 2 give "2", 1 and 2 give "1 to 2", and 1 with no upper
    // limit gives "at least 1". Only the exact text "1" takes the singular "argument".
    std::string want = min == max ? std::to_string(min)
                       : max == std::numeric_limits<std::size_t>::max()
                           ? "at least " + std::to_string(min)
                           : std::to_string(min) + " to " + std::to_string(max);
    fail("takes " + want + " argument" + (want == "1" ? "" : "s") + ", got " + std::to_string(m_tokens.size()));
}

const std::string& Args::text(std::size_t i, std::string_view name) const {
    if (i >= m_tokens.size()) fail("missing " + std::string(name));
    return m_tokens[i].text;
}

double Args::number(std::size_t i, std::string_view name) const {
    const std::string& t = text(i, name);
    double value = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // The whole token must be used up, so "12x" fails even though 12 was read from it. The finite
    // check is needed because from_chars also accepts "inf" and "nan".
    if (ec != std::errc() || ptr != t.data() + t.size() || !std::isfinite(value))
        fail(std::string(name) + " must be a number, got '" + t + "'");
    return value;
}

std::int64_t Args::integer(std::size_t i, std::string_view name) const {
    const std::string& t = text(i, name);
    std::int64_t value = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // Tested first so that a number too large for 64 bits gets its own message; the next check
    // would call it no whole number. There "1.5" fails, as parsing stops at the point.
    if (ec == std::errc::result_out_of_range) fail(std::string(name) + " is out of range: '" + t + "'");
    if (ec != std::errc() || ptr != t.data() + t.size())
        fail(std::string(name) + " must be a whole number, got '" + t + "'");
    return value;
}

std::string_view Args::rest(std::size_t i) const {
    if (i >= m_tokens.size()) return {};
    std::string_view s(m_source);
    // The token's offset counts from the start of m_source, so the tokens must have been cut from
    // that same text. The returned view points into this object and must not outlive it.
    s = s.substr(m_tokens[i].begin);
    auto last = s.find_last_not_of(" \t\r\n\v\f");
    s = last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
    return s;
}

// Never returns. The usage is added to each message, as in "missing LEVEL (usage: store buy
// LEVEL)"; runCommand turns the exception into an error line.
void Args::fail(const std::string& message) const {
    std::string usage = m_command + (m_usage.empty() ? "" : " " + m_usage);
    throw CommandError(message + " (usage: " + usage + ")");
}

// ---- Driver ----

Driver::Driver() {
    // The built-in handlers hold `this`, so they work only with the driver object they were
    // registered in.
    add("expect", "PATH ==|!=|<|<=|>|>=|contains VALUE", [this](const Args& a) { return expect(a); },
        {CommandGroup::Test, "check the previous command's result at a JSON pointer", "expect /result/seatCount == 6"});
    add("must-fail", "COMMAND [ARGS...]",
        [this](const Args& a) -> Json {
            a.expectCount(1, std::numeric_limits<std::size_t>::max());
            std::vector<Token> inner(a.tokens().begin(), a.tokens().end());
            // The inner command sees its own text, so its tokens' ranges start there.
            const std::size_t shift = inner.front().begin;
            // In "must-fail store buy 2" the inner command begins at offset 10, so 10 is taken off
            // every range: "store" then begins at 0 and "buy" at 6, which fits the text from
            // rest(0) passed below. Without the shift, rest in the inner handler would cut at the
            // wrong place.
            for (auto& t : inner) {
                t.begin -= shift;
                t.end -= shift;
            }
            // A failing handler does not throw through this call; its error comes back as an
            // object with "ok" false. The hooks and the stored previous result belong to execute,
            // so they see only the outer must-fail.
            Json out = runCommand(inner, a.rest(0));
            if (out.value("ok", false))
                throw CommandError("expected '" + std::string(a.rest(0)) + "' to fail, but it succeeded with " +
                                   format(out["result"]));
            Json result = Json::object();
            // The inner error becomes part of a successful result, so a following expect finds it
            // at /result/error.
            result["cmd"] = out["cmd"];
            result["error"] = out["error"];
            return result;
        },
        {CommandGroup::Test, "run a command that must fail; its error can then be checked", "must-fail buy"});
    add("help", "[COMMAND]", [this](const Args& a) { return help(a); },
        {CommandGroup::Play, "the commands by group, or one command's usage and an example", "help drag seat"});
}

Json Driver::help(const Args& a) const {
    if (!a.empty()) {
        std::string name = a.text(0, "COMMAND");
        if (a.size() >= 2) name += " " + a.text(1, "COMMAND");
        auto it = m_commands.find(name);
        // Two words are tried as one name first. If that fails, the first word alone is tried, so
        // "help expect PATH" still finds expect.
        if (it == m_commands.end() && a.size() >= 2) it = m_commands.find(a.text(0, "COMMAND"));
        if (it == m_commands.end()) throw CommandError("no command '" + name + "' (help lists the commands)");
        const Command& c = it->second;
        Json out = Json::object();
        out["name"] = c.name;
        out["usage"] = c.name + (c.usage.empty() ? "" : " " + c.usage);
        out["group"] = toString(c.help.group);
        out["summary"] = c.help.summary;
        // A command without its own example uses its bare name when it takes no arguments;
        // otherwise the example is empty, since the name alone would not run.
        out["example"] = !c.help.example.empty() ? c.help.example : c.usage.empty() ? c.name : std::string();
        return out;
    }
    Json groups = Json::array();
    for (CommandGroup g : {CommandGroup::Play, CommandGroup::Dialogs, CommandGroup::Inspect, CommandGroup::Test}) {
        Json list = Json::array();
        for (const auto& [name, c] : m_commands) {
            if (c.help.group != g) continue;
            list.push_back({{"name", c.name}, {"usage", c.usage}, {"summary", c.help.summary}});
        }
        // A group with no commands is left out of the answer.
        if (!list.empty()) groups.push_back({{"group", toString(g)}, {"commands", std::move(list)}});
    }
    Json out = Json::object();
    out["groups"] = std::move(groups);
    return out;
}

void Driver::add(std::string name, std::string usage, Handler handler, CommandHelp help) {
    // The name is split at the first space only. A third word leaves a space in the second part,
    // which validWord refuses, so match never needs to look past two tokens.
    auto space = name.find(' ');
    bool ok = space == std::string::npos ? validWord(name)
                                         : validWord(std::string_view(name).substr(0, space)) &&
                                               validWord(std::string_view(name).substr(space + 1));
    if (!ok) throw std::invalid_argument("bad command name '" + name + "': one or two words of a-z 0-9 - _");
    if (!handler) throw std::invalid_argument("command '" + name + "' has no handler");
    // A second command of the same name is an error at registration; it neither replaces the first
    // nor is dropped quietly.
    if (m_commands.count(name)) throw std::invalid_argument("command '" + name + "' is already registered");
    // The name is copied into the command here and moved into the key only on the next line;
    // moving it here would leave the key empty.
    Command c{name, std::move(usage), std::move(handler), std::move(help)};
    m_commands.emplace(std::move(name), std::move(c));
}

bool Driver::has(std::string_view name) const { return m_commands.find(name) != m_commands.end(); }

const Driver::Command* Driver::find(std::string_view name) const {
    auto it = m_commands.find(name);
    return it == m_commands.end() ? nullptr : &it->second;
}

std::vector<const Driver::Command*> Driver::commands() const {
    std::vector<const Command*> out;
    // The pointers lead into m_commands and are not copies, so they are good only while the driver
    // and its entries live.
    for (auto& [name, c] : m_commands) out.push_back(&c);
    return out;
}

// The longer name wins: "store buy 2" matches "store buy", sets used to 2 and leaves "2" as the
// argument. A quoted first word is never a command, and a quoted second word is always an
// argument. `used` is untouched when nothing matches.
const Driver::Command* Driver::match(const std::vector<Token>& tokens, std::size_t& used) const {
    if (tokens.empty() || tokens[0].quoted) return nullptr;
    if (tokens.size() >= 2 && !tokens[1].quoted) {
        auto it = m_commands.find(tokens[0].text + " " + tokens[1].text);
        if (it != m_commands.end()) {
            used = 2;
            return &it->second;
        }
    }
    auto it = m_commands.find(tokens[0].text);
    if (it != m_commands.end()) {
        used = 1;
        return &it->second;
    }
    return nullptr;
}

Json Driver::runCommand(const std::vector<Token>& tokens, std::string_view line) {
    auto errorLine = [&](const std::string& cmd, const std::string& message) {
        Json out = Json::object();
        out["ok"] = false;
        out["cmd"] = cmd;
        out["line"] = m_lineNumber;
        out["error"] = message;
        return out;
    };

    std::size_t used = 0;
    const Command* command = match(tokens, used);
    if (!command) {
        std::string word = tokens.empty() ? std::string() : tokens[0].text;
        // A known group with an unknown second word: name the group's commands.
        std::string group;
        // The character after the word must be a space, so "store" collects "store buy" but would
        // pass over a name such as "storeroom".
        for (auto& [name, c] : m_commands)
            if (name.size() > word.size() && name.compare(0, word.size(), word) == 0 && name[word.size()] == ' ')
                group += (group.empty() ? "" : ", ") + name.substr(word.size() + 1);
        if (!group.empty()) {
            std::string sub = tokens.size() >= 2 ? tokens[1].text : std::string();
            std::string cmd = sub.empty() ? word : word + " " + sub;
            return errorLine(cmd, (sub.empty() ? "missing " + word + " command" : "unknown command '" + cmd + "'") +
                                      "; " + word + " takes: " + group);
        }
        return errorLine(word, "unknown command '" + word + "' (help lists the commands)");
    }

    std::vector<Token> rest(tokens.begin() + static_cast<std::ptrdiff_t>(used), tokens.end());
    // The matched words are removed from the tokens but not from the line, since the tokens'
    // offsets still count from the line's start.
    Args args(command->name, command->usage, std::move(rest), std::string(line));
    try {
        return okLine(command->name, command->handler(args));
    } catch (const std::exception& e) {
        return errorLine(command->name, e.what());
    } catch (...) {
        return errorLine(command->name, "failed with an unknown error");
    }
}

std::optional<Json> Driver::execute(std::string_view line) {
    // Skipped lines are counted too, so the number in an error is the line's place in the script.
    ++m_lineNumber;
    if (isSkippable(line)) return std::nullopt;
    Json out;
    std::vector<Token> tokens;
    bool parsed = true;
    try {
        tokens = tokenize(line);
    } catch (const ScriptError& e) {
        parsed = false;
        out = Json::object();
        out["ok"] = false;
        out["cmd"] = firstWord(line);
        out["line"] = m_lineNumber;
        out["error"] = e.what();
    }
    // A line that could not be tokenized never ran a command, so the hooks are not called for it.
    if (parsed) {
        out = runCommand(tokens, line);
        for (const AfterCommand& hook : m_afterCommand) {
            try {
                hook(out);
            } catch (const std::exception& e) {
                // A throwing hook turns a success into a failure, and the hooks after it still run
                // on the changed result.
                out["ok"] = false;
                out["line"] = m_lineNumber;
                out["error"] = e.what();
            }
        }
    }
    if (!out.value("ok", false)) m_failed = true;
    // Results of expect are not stored, so several expect lines in a row all check the same
    // earlier command.
    if (out.value("cmd", std::string()) != "expect") m_previous = out;
    return out;
}

int Driver::run(std::istream& in, std::ostream& out, const std::function<bool()>& interrupted) {
    std::string line;
    // Stop and interrupt are tested before the read, so neither uses up a further line, and
    // neither breaks off a command already running.
    while (!m_stopped && !(interrupted && interrupted()) && std::getline(in, line)) {
        if (auto result = execute(line)) {
            out << format(*result) << '\n';
            // Flushed line by line, so a program reading through a pipe gets each answer before it
            // has to send the next command.
            out.flush();
        }
    }
    // One failure anywhere gives 1, even if all later lines succeed.
    return m_failed ? 1 : 0;
}

// The indent of -1 keeps the object on one line, and bytes that are not valid UTF-8 are replaced,
// where the default handler would throw.
std::string Driver::format(const Json& line) { return line.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json Driver::expect(const Args& a) const {
    a.expectCount(3, std::numeric_limits<std::size_t>::max());
    auto op = parseCompareOp(a.text(1, "OP"));
    if (!op) a.fail("unknown OP '" + a.text(1, "OP") + "'");
    Json expected;
    try {
        // The parser gets both the raw text and the tokens of VALUE; its complaint is passed on
        // with the usage added.
        expected = parseExpectedValue(a.rest(2), a.tokens(2));
    } catch (const std::invalid_argument& e) {
        a.fail(e.what());
    }
    // Tested after the arguments, so a malformed expect is reported as such even on the first line
    // of a script.
    if (!m_previous) throw CommandError("nothing to check: expect follows the command whose result it checks");
    ExpectOutcome outcome = checkExpectation(*m_previous, a.text(0, "PATH"), *op, expected);
    // A failed check leaves as an exception, so it becomes an error line and fails the run like
    // any other command.
    if (!outcome.passed) throw CommandError(outcome.message);
    Json result = Json::object();
    result["checked"] = outcome.message;
    result["actual"] = outcome.actual;
    return result;
}

}  // namespace app
