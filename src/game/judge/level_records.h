// SPDX-License-Identifier: MIT
// Record shapes of levels, cells, monsters, stones and weighted values, and a
// touch record. No design table fills them and no component reads them; they
// are read from JSON by member name like every other record (a missing member
// keeps its default; a member of the wrong type throws
// json_fields::JsonFieldError naming it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/object.h"

namespace catmerge {

struct WeightItemConf {
    float v = 0;
    std::int32_t w = 0;
};

struct LevelConf {
    std::int32_t level = 0;
    std::string rewards;
    std::string cells;
    std::vector<std::string> monsters;
    std::vector<std::int32_t> colors;
    float egg_energy = 0;
    std::string egg_reward;
};

struct LevelCellDefConf {
    std::string cell;
    std::vector<std::int32_t> pos;
};

struct LevelCellsConf {
    std::string id;
    std::vector<LevelCellDefConf> cells_list;
};

struct CellConfig {
    std::string id;
    std::vector<std::int32_t> stone_type;
    std::vector<std::vector<std::int32_t>> grids;
};

struct MonsterConfig {
    std::string id;
    std::int32_t color = 0;
    float hp = 0;
    std::string reward;
    std::int32_t type = 0;
};

struct StoneConfig {
    std::string type;
    std::string name;
    std::int32_t destructible = 0;
    std::string url;
};

struct FirstTouchInfo {
    engine::Ref<engine::GameObject> cube;
};

using RecordJson = nlohmann::ordered_json;

void fromJson(const RecordJson& json, WeightItemConf& out);
void fromJson(const RecordJson& json, LevelConf& out);
void fromJson(const RecordJson& json, LevelCellDefConf& out);
void fromJson(const RecordJson& json, LevelCellsConf& out);
void fromJson(const RecordJson& json, CellConfig& out);
void fromJson(const RecordJson& json, MonsterConfig& out);
void fromJson(const RecordJson& json, StoneConfig& out);

}  // namespace catmerge
