// SPDX-License-Identifier: MIT
// Resources loaded by path from a resources folder (the project's resources/
// unless the host sets another root).
//
// A resource path has no extension, as the game writes it ("config/cat"). It maps
// to the first regular file among <root>/<path>.json, <root>/<path>.txt,
// <root>/<path>.bytes and <root>/<path> itself, so an exact file name works too.
// Paths are relative and may not leave the root: an absolute path, a ".."
// segment, a backslash or a NUL byte is a ResourceError.
//
// A missing resource reads as null (std::nullopt, nullptr), as the game expects.
// A resource that is there but broken (unreadable, malformed JSON, a clip
// without a length) is an error: the throwing forms raise ResourceError, the
// try* forms return it as a Result. JSON messages name the file, the line and
// the column.
//
// Audio clips are JSON files {"length": seconds} at the clip's path
// ("sound/click" -> sound/click.json); nothing is decoded or played.
//
// Parsed JSON is cached per file and shared (documents are immutable); text and
// bytes are read each time. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/result.h"

namespace engine {

class ResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using JsonDocument = std::shared_ptr<const nlohmann::ordered_json>;

class Resources {
public:
    explicit Resources(std::filesystem::path root = defaultRoot());
    ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    // The resources beside the running program: <its folder>/../share/catmerge/resources,
    // as installed (a build folder holds a link of that name to the sources').
    // "resources" in the working folder when the program's own path is unknown.
    static std::filesystem::path defaultRoot();
    // The resources the game loads from. Without one installed, one on
    // defaultRoot() is made on first use.
    static Resources& current();
    // Not owned; null uninstalls. A Resources uninstalls itself when destroyed.
    static void setCurrent(Resources* resources);

    const std::filesystem::path& root() const { return m_root; }
    // Also forgets every cached document.
    void setRoot(std::filesystem::path root);
    void clearCache() { m_json.clear(); }

    // The file `path` maps to, or nullopt when no candidate exists. Throws on a bad path.
    std::optional<std::filesystem::path> locate(std::string_view path) const;
    bool exists(std::string_view path) const { return locate(path).has_value(); }

    std::optional<std::string> loadText(std::string_view path) const;
    std::optional<std::vector<std::uint8_t>> loadBytes(std::string_view path) const;
    JsonDocument loadJson(std::string_view path);
    std::optional<float> clipLength(std::string_view path);

    // The same without exceptions: a missing resource is an ok, empty value.
    Result<std::optional<std::string>> tryLoadText(std::string_view path) const;
    Result<JsonDocument> tryLoadJson(std::string_view path);
    Result<std::optional<float>> tryClipLength(std::string_view path);

private:
    std::filesystem::path m_root;
    std::map<std::filesystem::path, JsonDocument> m_json;
};

// Parses `text` as JSON. On failure the message reads "<name>:<line>:<column>: ..."
// (both counted from 1). Exposed for other loaders of JSON text.
Result<nlohmann::ordered_json> parseJsonText(std::string_view text, std::string_view name);

}  // namespace engine
