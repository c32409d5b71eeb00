// SPDX-License-Identifier: MIT
#include "reward_ext/frame/extends_scene_type.h"

namespace catmerge {

// Converts page keys to names and back through one table indexed by the key's number, so enum and
// table must keep the same order without gaps. The name search is exact, including case.
std::string_view toString(ExtendsSceneType type) {
    auto i = static_cast<int>(type);
    return i >= 0 && i < kExtendsSceneTypeCount ? std::string_view(kExtendsSceneTypeNames[static_cast<std::size_t>(i)])
                                                : std::string_view{};
}

std::optional<ExtendsSceneType> extendsSceneTypeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kExtendsSceneTypeNames.size(); ++i)
        if (kExtendsSceneTypeNames[i] == name) return static_cast<ExtendsSceneType>(i);
    return std::nullopt;
}

}  // namespace catmerge
