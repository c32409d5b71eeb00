// SPDX-License-Identifier: MIT
#include "platform/net/path_tools.h"

#include <cctype>
#include <filesystem>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace catmerge {

// Maps addresses to places on disk: GetSavePath combines the cache folder, a subfolder named after
// the suffix and a hash of the whole address, and GetLoadPath turns that into a file URL. An
// address without a usable suffix gives an empty path in both.
std::string PathTools::persistentPath() { return engine::Files::dataPath().string() + "/WebCache"; }

std::string PathTools::StreamPath() {
    return (engine::Resources::current().root() / "StreamingAssets").string() + "/Cache";
}

std::string PathTools::dataPath() { return "jar:file://" + engine::Files::dataPath().string() + "!/assets/"; }

std::string PathTools::GetSuffix(std::string_view url) {
    auto dot = url.rfind('.');
    std::string_view last = dot == std::string_view::npos ? url : url.substr(dot + 1);
    // Known types match anywhere in the last part, so if "png" is listed, "png?x=1" still gives
    // "png". An unlisted ending must be purely alphanumeric.
    for (std::string_view type : sufTypes)
        if (last.find(type) != std::string_view::npos) return std::string(type);
    if (last.empty()) return {};
    for (unsigned char c : last)
        if (!std::isalnum(c)) return {};
    return std::string(last);
}

// This is 32-bit FNV-1a; the unsigned product wraps by design. The signed result can be negative
// (an empty address gives -2128831035), so file names may start with a minus. Changing the hash
// would orphan files already saved.
std::int32_t PathTools::HashName(std::string_view url) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : url) {
        hash ^= c;
        hash *= 16777619u;
    }
    return static_cast<std::int32_t>(hash);
}

std::string PathTools::GetSavePath(std::string_view url) {
    std::string suffix = GetSuffix(url);
    if (suffix.empty()) return {};
    std::string folder = persistentPath() + "/" + suffix;
    // Asking for the path also creates the folder; a failure is logged and the path is returned
    // anyway.
    CreatePath(folder);
    return folder + "/" + std::to_string(HashName(url)) + "." + suffix;
}

std::string PathTools::GetLoadPath(std::string_view url) {
    std::string path = GetSavePath(url);
    if (path.empty()) return {};
    // An absolute path already starts with the third slash of "file:///".
    return "file://" + std::filesystem::absolute(path).string();
}

// Drops the last suffix, then the folders: "a/b.png" gives "b".
std::string PathTools::GetFileName(std::string_view url) {
    auto dot = url.rfind('.');
    std::string_view stem = dot == std::string_view::npos ? url : url.substr(0, dot);
    auto slash = stem.rfind('/');
    return std::string(slash == std::string_view::npos ? stem : stem.substr(slash + 1));
}

bool PathTools::CreatePath(const std::string& path) {
    auto& files = engine::Files::current();
    if (files.isFolder(path)) return true;
    auto made = files.createFolder(path);
    if (!made.ok()) engine::Log::error("PathTools: cannot make the folder: " + made.error());
    return made.ok();
}

std::string PathTools::GetAssetOutPath(int target) {
    if (target == 5 || target == 13) return StreamPath() + "/Android/";
    if (target == 9) return StreamPath() + "/IOS/";
    return {};
}

}  // namespace catmerge
