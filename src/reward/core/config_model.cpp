// SPDX-License-Identifier: MIT
#include "reward/core/config_model.h"

#include "common/json_fields.h"

namespace catmerge {

namespace {

using json_fields::read;

// Maps the client configuration and the partner's materials from JSON to structs. The two parse
// functions check the outer JSON shape, then call the fromJson overloads, which nest from
// ConfigModel down to the placements. A JsonFieldError thrown at any depth ends up as an error
// result with its text, so callers of the parse functions need no handler for it.
void readBanner(const Json& json, BannerItem& out) {
    read(json, "images", out.images);
    read(json, "time", out.time);
}

// Separates a block that is absent or null, which leaves the optional as it was, from one that is
// present. The value is read into a local first, so an exception from the read leaves the target
// unchanged.
template <class T>
void readOptional(const Json& json, const char* name, std::optional<T>& out) {
    auto it = json.find(name);
    if (it == json.end() || it->is_null()) return;
    T value;
    read(json, name, value);
    out = std::move(value);
}

}  // namespace

void fromJson(const Json& json, OKSpinPlacement& out) {
    read(json, "Placement", out.Placement);
    read(json, "isShow", out.isShow);
    read(json, "isApi", out.isApi);
    read(json, "images", out.images);
    read(json, "time", out.time);
    read(json, "image", out.image);
    read(json, "index", out.index);
}

// The base part goes through readBanner, which does not touch type; ConfigManager::ApplyConfig
// sets that when it picks the banner.
void fromJson(const Json& json, Velinth& out) {
    readBanner(json, out);
    read(json, "url", out.url);
}

void fromJson(const Json& json, OKSpin& out) {
    readBanner(json, out);
    read(json, "AppKey", out.AppKey);
    readOptional(json, "home", out.home);
    readOptional(json, "offerwall", out.offerwall);
}

void fromJson(const Json& json, OKSpinMaterials& out) {
    read(json, "placement_id", out.placement_id);
    read(json, "country_code", out.country_code);
    read(json, "urls", out.urls);
}

void fromJson(const Json& json, ConfigModel& out) {
    readOptional(json, "Velinth", out.Velinth);
    readOptional(json, "OKSpin", out.OKSpin);
}

engine::Result<ConfigModel> parseConfigModel(std::string_view text) {
    Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    // Tested before the object check, so that broken text and valid JSON of another kind, such as
    // a list, get different messages.
    if (json.is_discarded()) return engine::Error{"the client configuration is not JSON"};
    if (!json.is_object()) return engine::Error{"the client configuration is not a JSON object"};
    ConfigModel model;
    try {
        fromJson(json, model);
    } catch (const json_fields::JsonFieldError& e) {
        return engine::Error{std::string("the client configuration is unreadable: ") + e.what()};
    }
    return model;
}

// All or nothing: one bad entry rejects the whole list. An empty array is a success with an empty
// list, which ConfigManager then keeps as loaded and does not request again.
engine::Result<std::vector<OKSpinMaterials>> parseOkSpinMaterials(const Json& data) {
    if (!data.is_array()) return engine::Error{"the materials are not a JSON array"};
    std::vector<OKSpinMaterials> list;
    try {
        for (const Json& item : data) {
            if (!item.is_object()) return engine::Error{"a materials entry is not a JSON object"};
            OKSpinMaterials m;
            fromJson(item, m);
            list.push_back(std::move(m));
        }
    } catch (const json_fields::JsonFieldError& e) {
        return engine::Error{std::string("the materials are unreadable: ") + e.what()};
    }
    return list;
}

}  // namespace catmerge
