// SPDX-License-Identifier: MIT
// Resources by path and new objects from object templates. No cache of its own:
// every call goes to the engine's resources (which cache parsed JSON).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/audio.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "engine/template.h"

namespace catmerge {

class ResMgr : public engine::Component {
public:
    // The resource of type T at `url`, or null / nullopt when there is none (a
    // broken one is logged and reads as none too). T is one of:
    // engine::JsonDocument, std::optional<std::string> (text),
    // engine::AudioClipPtr, std::shared_ptr<const engine::ObjectTemplate>.
    template <class T>
    static T Get(std::string_view url);

    // A new root object made from the object template at `url`; null when the
    // template is missing or broken.
    static engine::GameObject* generate(std::string_view url);
};

template <>
engine::JsonDocument ResMgr::Get<engine::JsonDocument>(std::string_view url);
template <>
std::optional<std::string> ResMgr::Get<std::optional<std::string>>(std::string_view url);
template <>
engine::AudioClipPtr ResMgr::Get<engine::AudioClipPtr>(std::string_view url);
template <>
std::shared_ptr<const engine::ObjectTemplate> ResMgr::Get<std::shared_ptr<const engine::ObjectTemplate>>(
    std::string_view url);

}  // namespace catmerge
