// SPDX-License-Identifier: MIT
// PathTools: where downloaded files live on disk.
//
// The cache is "<data folder>/WebCache/<suffix>/<name>.<suffix>", where name is
// the signed decimal text of a 32-bit FNV-1a hash of the whole address. The hash
// is spelled out here rather than taken from a library, so the same address
// maps to the same file in every run and every version of the app (a standard
// library hash may change between builds). An address without a usable suffix
// has no cache file: GetSavePath gives "" for it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace catmerge {

class PathTools {
public:
    static constexpr std::array<std::string_view, 7> sufTypes = {"png", "jpg", "apk", "mp3", "ogg", "txt", "json"};
    static constexpr std::string_view platName = "Android";

    // Data folder + "/WebCache".
    static std::string persistentPath();
    // Packaged streaming assets + "/Cache".
    static std::string StreamPath();
    static std::string dataPath();

    // The known type the address's last "."-part contains, else that part when
    // it is letters and digits only, else "" (no disk cache).
    static std::string GetSuffix(std::string_view url);
    // The cache file of the address (its suffix folder made when missing), or "".
    static std::string GetSavePath(std::string_view url);
    // The address under which the engine's web request reads the cache file, or "".
    static std::string GetLoadPath(std::string_view url);
    static std::string GetFileName(std::string_view url);
    static bool CreatePath(const std::string& path);
    static std::string GetAssetOutPath(int target);

    static std::int32_t HashName(std::string_view url);
};

}  // namespace catmerge
