// SPDX-License-Identifier: MIT
// Rows of the reward layer's resource assets: which view template, sorting
// layer and order each view key gets, and how an asset is read.
//
// An asset is a JSON resource (format in docs/reward-views.md). A row names its
// key by the member name ("Toast") or its number. A row that cannot be read (not an object,
// an unknown key, a member of the wrong type) is an error of the editor data:
// it is logged with the asset and the row number and left out, and the other
// rows stay usable.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/json_fields.h"
#include "engine/log.h"

namespace catmerge {

template <class Key>
struct ViewRow {
    Key type{};
    // Resource path of the view template.
    std::string view;
    std::string sortingLayer = "Default";
    std::int32_t sortingOrder = 0;
};

template <class Key>
const ViewRow<Key>* findViewRow(const std::vector<ViewRow<Key>>& rows, Key type) {
    for (const auto& row : rows)
        if (row.type == type) return &row;
    return nullptr;
}

// The readable rows of the list `member` of `asset`; logs each bad one.
template <class Key>
std::vector<ViewRow<Key>> readViewRows(const nlohmann::ordered_json& asset, const char* member,
                                       std::string_view assetName,
                                       const std::function<std::optional<Key>(std::string_view)>& keyOf) {
    std::vector<ViewRow<Key>> rows;
    auto list = asset.find(member);
    if (list == asset.end() || list->is_null()) return rows;
    if (!list->is_array()) {
        engine::Log::error(std::string(assetName) + ": " + member + " is not a list");
        return rows;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        const auto& item = (*list)[i];
        auto bad = [&](const std::string& why) {
            engine::Log::error(std::string(assetName) + ": " + member + " row " + std::to_string(i) + ": " + why +
                               "; the row is left out");
        };
        if (!item.is_object()) {
            bad("not an object");
            continue;
        }
        ViewRow<Key> row;
        try {
            std::string typeName;
            // A key is its member name; the number the editor may write reads as that member.
            if (auto t = item.find("type"); t != item.end() && t->is_number_integer())
                typeName = std::string(toString(static_cast<Key>(t->template get<int>())));
            else
                json_fields::read(item, "type", typeName);
            std::optional<Key> key = keyOf(typeName);
            if (!key) {
                bad("unknown view key \"" + typeName.substr(0, 64) + "\"");
                continue;
            }
            row.type = *key;
            json_fields::read(item, "view", row.view);
            json_fields::read(item, "sortingLayer", row.sortingLayer);
            json_fields::read(item, "sortingOrder", row.sortingOrder);
        } catch (const json_fields::JsonFieldError& e) {
            bad(e.what());
            continue;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace catmerge
