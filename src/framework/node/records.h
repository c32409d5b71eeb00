// SPDX-License-Identifier: MIT
// Plain records of the game that carry fields only; saved data and designers'
// tools refer to them, no operation of the game makes or reads them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/math.h"

namespace catmerge {

struct BaseData {
    std::int32_t id = 0;
    std::string Val_s1;
};

struct ParamVector {
    engine::Vec3 v3{};
};

struct GoodsGroupData {
    std::int32_t Id = 0;
};

}  // namespace catmerge
