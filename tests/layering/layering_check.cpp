// SPDX-License-Identifier: MIT
// The layering check: every quoted #include under src/ against the rules of
// docs/architecture.md.
//
//   engine       includes the engine only; its core none of gui, ugui, render;
//                gui and ugui not each other, nor render
//   shell        the engine and itself
//   backend      the engine and itself
//   common       the engine and itself
//   framework, game, platform, reward, reward_ext
//                the engine, common and itself; another of the five only where
//                a row of the admitted ties allows it; never app, shell, backend
//   app          anything (it wires everything together)
//
// The admitted ties are the rows of the table between the markers
// "<!-- admitted-ties:begin -->" and "<!-- admitted-ties:end -->" in the
// document: the first cell holds the including files, the second the included
// headers, each as one or more `path` prefixes relative to src/ (a folder ends
// in "/"). A row whose paths do not exist, or that admits no include, is an
// error too, so that the list stays the list of what is there.
//
// Usage: layering_check ROOT   (ROOT holds src/ and docs/architecture.md)
// Prints one line per problem and exits 1 when there is any.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::set<std::string, std::less<>> kLibrary = {"framework", "game", "platform", "reward", "reward_ext"};
const std::set<std::string, std::less<>> kTop = {"engine", "shell",    "backend", "common",     "framework",
                                                 "game",   "platform", "reward",  "reward_ext", "app"};

struct Tie {
    std::vector<std::string> from;
    std::vector<std::string> to;
    int line = 0;
    int uses = 0;
};

struct Include {
    std::string file;  // relative to src/
    int line = 0;
    std::string target;  // relative to src/
    std::string written;
};

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// "framework" of "framework/node/gnode.h"; the engine's toolkits count as their own folders.
std::string folderOf(std::string_view path) {
    std::string_view first = path.substr(0, path.find('/'));
    if (first == "engine") {
        for (std::string_view sub : {"gui/", "ugui/", "render/"})
            if (startsWith(path.substr(7), sub)) return "engine/" + std::string(sub.substr(0, sub.size() - 1));
    }
    return std::string(first);
}

std::string top(std::string_view path) { return std::string(path.substr(0, path.find('/'))); }

std::vector<std::string> backticked(std::string_view cell) {
    std::vector<std::string> out;
    for (std::size_t at = cell.find('`'); at != std::string_view::npos;) {
        std::size_t end = cell.find('`', at + 1);
        if (end == std::string_view::npos) break;
        out.emplace_back(cell.substr(at + 1, end - at - 1));
        at = cell.find('`', end + 1);
    }
    return out;
}

std::vector<std::string> cells(const std::string& row) {
    std::vector<std::string> out;
    std::stringstream in(row);
    std::string cell;
    std::getline(in, cell, '|');  // before the first bar
    while (std::getline(in, cell, '|')) out.push_back(cell);
    return out;
}

std::optional<std::vector<Tie>> readTies(const fs::path& doc, std::vector<std::string>& problems) {
    std::ifstream in(doc);
    if (!in) {
        problems.push_back(doc.string() + ": cannot be read");
        return std::nullopt;
    }
    std::vector<Tie> ties;
    bool inside = false, seen = false;
    std::string text;
    for (int n = 1; std::getline(in, text); ++n) {
        if (text.find("<!-- admitted-ties:begin -->") != std::string::npos) {
            inside = seen = true;
            continue;
        }
        if (text.find("<!-- admitted-ties:end -->") != std::string::npos) inside = false;
        if (!inside || !startsWith(text, "|")) continue;
        auto row = cells(text);
        if (row.size() < 2) continue;
        Tie tie{backticked(row[0]), backticked(row[1]), n, 0};
        if (tie.from.empty() && tie.to.empty()) continue;  // the header and the rule under it
        if (tie.from.empty() || tie.to.empty()) {
            problems.push_back(doc.string() + ":" + std::to_string(n) + ": a tie needs `paths` in both cells");
            continue;
        }
        ties.push_back(std::move(tie));
    }
    if (!seen) problems.push_back(doc.string() + ": no admitted-ties table (markers missing)");
    return ties;
}

std::vector<Include> readIncludes(const fs::path& src, const fs::path& file) {
    std::vector<Include> out;
    std::ifstream in(file);
    std::string text;
    const std::string rel = fs::relative(file, src).generic_string();
    for (int n = 1; std::getline(in, text); ++n) {
        std::string_view line = text;
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        if (!startsWith(line, "#")) continue;
        line.remove_prefix(1);
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        if (!startsWith(line, "include")) continue;
        auto open = line.find('"');
        if (open == std::string_view::npos) continue;  // <system> headers
        auto close = line.find('"', open + 1);
        if (close == std::string_view::npos) continue;
        std::string written(line.substr(open + 1, close - open - 1));
        std::string target = written;
        if (kTop.count(top(written)) == 0)  // relative to the including file
            target = (fs::path(rel).parent_path() / written).lexically_normal().generic_string();
        out.push_back({rel, n, target, written});
    }
    return out;
}

bool admittedByEngineRules(const std::string& from, const std::string& to) {
    if (top(to) != "engine") return false;
    const std::string f = folderOf(from), t = folderOf(to);
    if (f == "engine") return t == "engine";
    if (f == "engine/gui" || f == "engine/ugui") return t == "engine" || t == f;
    return true;  // engine/render sits above both toolkits
}

// nullopt: allowed; else why not.
std::optional<std::string> check(const Include& inc, std::vector<Tie>& ties) {
    const std::string from = top(inc.file), to = top(inc.target);
    if (from == "app") return std::nullopt;
    if (from == "engine") {
        if (admittedByEngineRules(inc.file, inc.target)) return std::nullopt;
        return folderOf(inc.file) + " may not include " + folderOf(inc.target);
    }
    if (from == to || to == "engine") return std::nullopt;
    if (from == "shell" || from == "backend") return from + " includes no header of " + to;
    if (from == "common") return "common includes only the engine and itself, not " + to;
    if (kLibrary.count(from) == 0) return std::nullopt;
    if (to == "common") return std::nullopt;
    if (kLibrary.count(to) == 0) return from + " may not include " + to;
    for (Tie& tie : ties) {
        bool fromOk = std::any_of(tie.from.begin(), tie.from.end(), [&](auto& p) { return startsWith(inc.file, p); });
        bool toOk = std::any_of(tie.to.begin(), tie.to.end(), [&](auto& p) { return startsWith(inc.target, p); });
        if (fromOk && toOk) {
            ++tie.uses;
            return std::nullopt;
        }
    }
    return from + " may not include " + to + " outside the admitted ties";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: layering_check ROOT\n";
        return 2;
    }
    const fs::path root = argv[1];
    const fs::path src = root / "src";
    const fs::path doc = root / "docs" / "architecture.md";
    std::vector<std::string> problems;
    auto ties = readTies(doc, problems);
    if (!ties) ties.emplace();

    for (const Tie& tie : *ties)
        for (const auto& list : {tie.from, tie.to})
            for (const std::string& p : list)
                if (!fs::exists(src / p))
                    problems.push_back(doc.string() + ":" + std::to_string(tie.line) + ": no src/" + p);

    std::vector<fs::path> files;
    if (fs::is_directory(src))
        for (const auto& entry : fs::recursive_directory_iterator(src)) {
            const auto ext = entry.path().extension();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
        }
    std::sort(files.begin(), files.end());
    int broken = 0;
    for (const fs::path& file : files)
        for (const Include& inc : readIncludes(src, file))
            if (auto why = check(inc, *ties)) {
                ++broken;
                problems.push_back("src/" + inc.file + ":" + std::to_string(inc.line) + ": #include \"" + inc.written +
                                   "\": " + *why + " (see docs/architecture.md)");
            }
    for (const Tie& tie : *ties)
        if (tie.uses == 0)
            problems.push_back(doc.string() + ":" + std::to_string(tie.line) +
                               ": this tie admits no include; remove the row");

    for (const std::string& p : problems) std::cout << p << "\n";
    if (broken > 0) std::cout << broken << " includes break the layering\n";
    std::cout << files.size() << " files checked, " << ties->size() << " admitted ties, " << problems.size()
              << " problems\n";
    return problems.empty() ? 0 : 1;
}
