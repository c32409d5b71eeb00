// SPDX-License-Identifier: MIT
#include "engine/resources.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/files.h"

// Where the resources lie from the folder of the program's binary, as installed
// (bin/ -> share/catmerge/resources); the build tree mirrors that layout.
#ifndef CATMERGE_RESOURCES_FROM_BIN
#define CATMERGE_RESOURCES_FROM_BIN "../share/catmerge/resources"
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {

// Returns the slot itself by reference, so the same function serves reading, installing and
// clearing. The pointer does not own its target and starts out null.
Resources*& currentSlot() {
    static Resources* resources = nullptr;
    return resources;
}

// The order is the precedence: with both a.json and a.txt present, "a" finds a.json. The empty
// entry comes last and lets a caller give the full file name.
constexpr std::string_view kExtensions[] = {".json", ".txt", ".bytes", ""};

// The path for a message: control bytes (a NUL would cut the message short) as \xNN.
std::string printable(std::string_view path) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: as a negative char, a UTF-8 byte from 0x80 up would pass the <
    // 0x20 test and index kHex out of range. Such bytes are copied unchanged.
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// An empty answer from relativePathProblem means the path is acceptable; any other text becomes
// the reason in the thrown ResourceError.
void checkPath(std::string_view path) {
    if (auto problem = relativePathProblem(path); !problem.empty()) {
        throw ResourceError("resource path '" + printable(path) + "' rejected: " + problem);
    }
}

std::string readFile(const fs::path& file) {
    // Binary mode keeps the bytes as stored, which loadBytes relies on.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ResourceError(file.string() + ": cannot read the resource");
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw ResourceError(file.string() + ": reading the resource failed");
    return text;
}

// Line and column (from 1) of the character at 1-based `byte`, as nlohmann counts it.
std::pair<std::size_t, std::size_t> lineAndColumn(std::string_view text, std::size_t byte) {
    std::size_t index = std::min(byte == 0 ? 0 : byte - 1, text.size());
    std::string_view before = text.substr(0, index);
    std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    auto lastNewline = before.rfind('\n');
    std::size_t column = lastNewline == std::string_view::npos ? index + 1 : index - lastNewline;
    return {line, column};
}

// nlohmann's message after its own "[json.exception...] parse error at ...: " prefix.
std::string describeParseError(const std::string& what) {
    auto at = what.find("parse error");
    if (at != std::string::npos) {
        auto colon = what.find(": ", at);
        if (colon != std::string::npos) return what.substr(colon + 2);
    }
    // Without a "parse error" part, only the bracketed exception id is cut off; a message with no
    // bracket is kept whole.
    auto bracket = what.find("] ");
    return bracket == std::string::npos ? what : what.substr(bracket + 2);
}

// Turns only ResourceError into an Error; other exceptions, such as std::bad_alloc, still reach
// the caller.
template <class F>
auto catching(F&& f) -> Result<decltype(f())> {
    try {
        return f();
    } catch (const ResourceError& e) {
        return Error{e.what()};
    }
}

}  // namespace

Result<nlohmann::ordered_json> parseJsonText(std::string_view text, std::string_view name) {
    try {
        return nlohmann::ordered_json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // Only parse_error carries a byte position, so it is caught ahead of its base class. Other
        // failures, such as a number too large for a double, are reported by name alone.
        auto [line, column] = lineAndColumn(text, e.byte);
        return Error{std::string(name) + ":" + std::to_string(line) + ":" + std::to_string(column) +
                     ": malformed JSON: " + describeParseError(e.what())};
    } catch (const nlohmann::json::exception& e) {
        return Error{std::string(name) + ": malformed JSON: " + describeParseError(e.what())};
    }
}

Resources::Resources(fs::path root) : m_root(std::move(root)) {}

Resources::~Resources() {
    // Clears the slot only if it points here, so destroying one instance leaves another installed
    // one in place.
    if (currentSlot() == this) currentSlot() = nullptr;
}

fs::path Resources::defaultRoot() {
    // The running binary, not argv[0]: a program started through a link or from
    // PATH finds the same folder.
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) return fs::path("resources");
    // For /opt/bin/x the default suffix gives a folder under /opt/share: the ".." is folded
    // textually, without consulting the disk.
    return (self.parent_path() / CATMERGE_RESOURCES_FROM_BIN).lexically_normal();
}

Resources& Resources::current() {
    if (!currentSlot()) {
        // Built on first need and kept from then on, so a later return to the fallback finds its
        // root and cached documents again.
        static Resources fallback(defaultRoot());
        currentSlot() = &fallback;
    }
    return *currentSlot();
}

// The caller keeps ownership. Null makes the next current() go back to the fallback.
void Resources::setCurrent(Resources* resources) { currentSlot() = resources; }

void Resources::setRoot(fs::path root) {
    m_root = std::move(root);
    // The cache is keyed by full file path, so entries from the old root would otherwise linger
    // unused.
    m_json.clear();
}

std::optional<fs::path> Resources::locate(std::string_view path) const {
    checkPath(path);
    for (auto ext : kExtensions) {
        // The extension is appended, never substituted: "a.b" is looked up as "a.b.json" first.
        fs::path candidate = m_root / (std::string(path) + std::string(ext));
        std::error_code ec;
        // With the error_code overload a candidate that cannot be examined counts as absent
        // instead of throwing.
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::loadText(std::string_view path) const {
    auto file = locate(path);
    if (!file) return std::nullopt;
    return readFile(*file);
}

std::optional<std::vector<std::uint8_t>> Resources::loadBytes(std::string_view path) const {
    auto file = locate(path);
    if (!file) return std::nullopt;
    std::string text = readFile(*file);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

JsonDocument Resources::loadJson(std::string_view path) {
    auto file = locate(path);
    if (!file) return nullptr;
    // The file is located before the cache is consulted, so a deleted file reads as missing even
    // if cached, while changed contents go unnoticed until setRoot clears the cache.
    if (auto it = m_json.find(*file); it != m_json.end()) return it->second;
    auto parsed = parseJsonText(readFile(*file), file->string());
    // Throwing before the emplace keeps failures out of the cache; the next call reads the file
    // again.
    if (!parsed) throw ResourceError(parsed.error());
    auto doc = std::make_shared<const nlohmann::ordered_json>(std::move(parsed).value());
    m_json.emplace(*file, doc);
    return doc;
}

std::optional<float> Resources::clipLength(std::string_view path) {
    auto doc = loadJson(path);
    if (!doc) return std::nullopt;
    auto file = locate(path)->string();
    if (!doc->is_object()) throw ResourceError(file + ": an audio clip must be a JSON object {\"length\": seconds}");
    auto it = doc->find("length");
    if (it == doc->end() || !it->is_number()) {
        throw ResourceError(file + ": audio clip has no numeric \"length\"");
    }
    double length = it->get<double>();
    // Zero is accepted as a length.
    if (!std::isfinite(length) || length < 0) {
        throw ResourceError(file + ": audio clip length " + it->dump() + " is not a length in seconds");
    }
    return static_cast<float>(length);
}

// A missing file is still a success here, holding an empty optional; an Error means a rejected
// path or a failed read.
Result<std::optional<std::string>> Resources::tryLoadText(std::string_view path) const {
    return catching([&] { return loadText(path); });
}

Result<JsonDocument> Resources::tryLoadJson(std::string_view path) {
    return catching([&] { return loadJson(path); });
}

Result<std::optional<float>> Resources::tryClipLength(std::string_view path) {
    return catching([&] { return clipLength(path); });
}

}  // namespace engine
