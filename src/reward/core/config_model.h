// SPDX-License-Identifier: MIT
// The server's client configuration ("client_json"): which home banner
// source to use and the partner placements, and the partner's materials.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/result.h"

namespace catmerge {

using Json = nlohmann::ordered_json;

// The partner tile and home banner kinds.
enum class QZOtherItemType : int { OkSpin = 0, Velinth = 1 };

struct BannerItem {
    // Set locally, not read from the configuration.
    QZOtherItemType type = QZOtherItemType::OkSpin;
    std::vector<std::string> images;
    std::int32_t time = 0;
};

struct Velinth : BannerItem {
    std::string url;
};

struct OKSpinPlacement {
    std::string Placement;
    std::int32_t isShow = 0;
    std::int32_t isApi = 0;
    std::vector<std::string> images;
    std::int32_t time = 0;
    std::string image;
    std::int32_t index = 0;
};

struct OKSpin : BannerItem {
    std::string AppKey;
    std::optional<OKSpinPlacement> home;
    std::optional<OKSpinPlacement> offerwall;
};

struct OKSpinMaterials {
    std::string placement_id;
    std::string country_code;
    std::vector<std::string> urls;
};

struct ConfigModel {
    std::optional<catmerge::Velinth> Velinth;
    std::optional<catmerge::OKSpin> OKSpin;
};

// Throw json_fields::JsonFieldError on a member of the wrong type.
void fromJson(const Json& json, OKSpinPlacement& out);
void fromJson(const Json& json, Velinth& out);
void fromJson(const Json& json, OKSpin& out);
void fromJson(const Json& json, OKSpinMaterials& out);
void fromJson(const Json& json, ConfigModel& out);

// The configuration JSON text (the reply's data.config); it must be a JSON object.
engine::Result<ConfigModel> parseConfigModel(std::string_view text);
// A list of materials (the materials reply's data); it must be a JSON array.
engine::Result<std::vector<OKSpinMaterials>> parseOkSpinMaterials(const Json& data);

}  // namespace catmerge
