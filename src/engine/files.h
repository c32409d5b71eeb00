// SPDX-License-Identifier: MIT
// Files under the persistent data folder (the app's private storage).
//
// Every path is relative to the data folder, or an absolute path inside it (the
// game builds paths as dataPath() + "/name"). A path that leaves the folder
// ("../x", "/etc/x", "a/../../x") is rejected with an error; the check is
// lexical, so a symbolic link placed inside the folder by someone else is
// followed. Failures come back as Result / Status values with a message that
// names the path; nothing here throws.
//
// writeBytes/writeText replace a file atomically: the bytes go to a temporary
// file in the same folder, which is flushed to disk and renamed over the old
// one, so a reader (or the next run after a crash) sees the old or the new
// contents, never a torn mix.
//
// One Files is current per process (Files::current(), set by the host; a test
// installs one on a temporary folder). Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/result.h"

namespace engine {

// Why a relative resource or data path is unacceptable, or empty when it is fine:
// empty, absolute, with a ".." segment, with a backslash or a NUL byte.
std::string relativePathProblem(std::string_view path);

struct FileEntry {
    std::string name;
    bool isFolder = false;
    std::uintmax_t size = 0;  // bytes; 0 for folders
};

class Files {
public:
    // The folder is created (with its parents) when first written to.
    explicit Files(std::filesystem::path dataFolder);

    // The current store's folder, as Application.persistentDataPath.
    static std::filesystem::path dataPath();
    // The store the game uses. Without one installed, a store on the default
    // folder (defaultDataPath()) is made on first use.
    static Files& current();
    // Not owned; pass null to uninstall. A Files uninstalls itself when destroyed.
    static void setCurrent(Files* files);
    // $XDG_DATA_HOME/catmerge, else $HOME/.local/share/catmerge, else ./catmerge-data.
    static std::filesystem::path defaultDataPath();

    ~Files();
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    const std::filesystem::path& root() const { return m_root; }

    // The absolute path for `path`, or an error when it is outside the folder.
    // "" and "." name the folder itself.
    Result<std::filesystem::path> resolve(std::string_view path) const;

    // False for a path outside the folder (with a warning in the log).
    bool exists(std::string_view path) const;
    bool isFolder(std::string_view path) const;

    Result<std::vector<std::uint8_t>> readBytes(std::string_view path) const;
    Result<std::string> readText(std::string_view path) const;

    // Atomic replace. The folder that holds the file must exist.
    Status writeBytes(std::string_view path, std::span<const std::uint8_t> bytes) const;
    Status writeText(std::string_view path, std::string_view text) const;

    // Creates the folder and its missing parents; fine when it already exists.
    Status createFolder(std::string_view path) const;
    // Deletes a file, or a folder with everything in it. A missing path is not
    // an error. The data folder itself cannot be deleted.
    Status remove(std::string_view path) const;
    // Entries of a folder, sorted by name.
    Result<std::vector<FileEntry>> list(std::string_view path = {}) const;

private:
    std::filesystem::path m_root;
};

}  // namespace engine
