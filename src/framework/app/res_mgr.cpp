// SPDX-License-Identifier: MIT
#include "framework/app/res_mgr.h"

#include "engine/log.h"
#include "framework/ui/screen_fit.h"

namespace catmerge {

// Loads resources by path, with one Get specialization for each supported type, and builds objects
// from templates. The JSON, text and template versions log a failed load and return an empty
// value, so callers must test the result; generate passes a null template on as a null object.
template <>
engine::JsonDocument ResMgr::Get<engine::JsonDocument>(std::string_view url) {
    auto r = engine::Resources::current().tryLoadJson(url);
    if (!r) {
        engine::Log::error(r.error());
        return nullptr;
    }
    return r.value();
}

template <>
std::optional<std::string> ResMgr::Get<std::optional<std::string>>(std::string_view url) {
    auto r = engine::Resources::current().tryLoadText(url);
    if (!r) {
        engine::Log::error(r.error());
        return std::nullopt;
    }
    return r.value();
}

template <>
engine::AudioClipPtr ResMgr::Get<engine::AudioClipPtr>(std::string_view url) {
    // Unlike its siblings this one logs nothing itself and hands on whatever the audio loader
    // returns.
    return engine::AudioClips::load(url);
}

template <>
std::shared_ptr<const engine::ObjectTemplate> ResMgr::Get<std::shared_ptr<const engine::ObjectTemplate>>(
    std::string_view url) {
    // Templates name the engine's and the framework's components; the registry
    // learns them before the first template is read, whoever reads it first.
    engine::ComponentRegistry& registry = engine::ComponentRegistry::global();
    // "ButtonCustom" stands for the whole framework set: once it is known, the registration is not
    // repeated.
    if (!registry.has("ButtonCustom")) registerFrameworkComponents(registry);
    auto r = engine::ObjectTemplate::load(url, registry);
    if (!r) {
        engine::Log::error(r.error());
        return nullptr;
    }
    return r.value();
}

engine::GameObject* ResMgr::generate(std::string_view url) {
    auto tmpl = Get<std::shared_ptr<const engine::ObjectTemplate>>(url);
    if (!tmpl) return nullptr;
    return engine::Instantiate(*tmpl);
}

}  // namespace catmerge
