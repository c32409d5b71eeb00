// SPDX-License-Identifier: MIT
#include "game/judge/level_records.h"

#include "common/json_fields.h"

namespace catmerge {

using json_fields::read;

// Fills plain record structs from JSON, with one overload for each struct that pairs every field
// with its member name. The shared reader does the lookup and type checks, so a renamed member
// must be changed here as well as in the data. Only the nested rows of CellConfig are walked by
// hand.
void fromJson(const RecordJson& json, WeightItemConf& out) {
    read(json, "v", out.v);
    read(json, "w", out.w);
}

void fromJson(const RecordJson& json, LevelConf& out) {
    read(json, "level", out.level);
    read(json, "rewards", out.rewards);
    read(json, "cells", out.cells);
    read(json, "monsters", out.monsters);
    read(json, "colors", out.colors);
    read(json, "egg_energy", out.egg_energy);
    read(json, "egg_reward", out.egg_reward);
}

void fromJson(const RecordJson& json, LevelCellDefConf& out) {
    read(json, "cell", out.cell);
    read(json, "pos", out.pos);
}

void fromJson(const RecordJson& json, LevelCellsConf& out) {
    read(json, "id", out.id);
    read(json, "cells_list", out.cells_list);
}

void fromJson(const RecordJson& json, CellConfig& out) {
    read(json, "id", out.id);
    read(json, "stone_type", out.stone_type);
    auto grids = json.find("grids");
    // A missing or null member leaves out.grids as it was.
    if (grids == json.end() || grids->is_null()) return;
    if (!grids->is_array()) throw json_fields::JsonFieldError("member grids is not an array");
    // Rows gather in a local and move over at the end, so a bad row that throws leaves out.grids
    // unchanged, although id and stone_type are already written.
    std::vector<std::vector<std::int32_t>> rows;
    for (const RecordJson& row : *grids) {
        // One row is read as the member of a one-member object, so it gets the same checks.
        std::vector<std::int32_t> cells;
        read(RecordJson{{"grids", row}}, "grids", cells);
        // A null row is refused, unlike a null grids: [[1,2],null] throws, while [[1,2],[]] gives
        // two rows, the second empty.
        if (row.is_null()) throw json_fields::JsonFieldError("member grids is not an array");
        rows.push_back(std::move(cells));
    }
    out.grids = std::move(rows);
}

void fromJson(const RecordJson& json, MonsterConfig& out) {
    read(json, "id", out.id);
    read(json, "color", out.color);
    read(json, "hp", out.hp);
    read(json, "reward", out.reward);
    read(json, "type", out.type);
}

void fromJson(const RecordJson& json, StoneConfig& out) {
    read(json, "type", out.type);
    read(json, "name", out.name);
    read(json, "destructible", out.destructible);
    read(json, "url", out.url);
}

}  // namespace catmerge
