// SPDX-License-Identifier: MIT
// Fixed values shared by the whole game: the design size every screen is laid
// out in (1080 x 1920 units, scaled by screen width / 1080), fonts, engine
// layers, exchange prices and a few tuning numbers. Values that no operation
// reads are kept because saved data and designers' notes refer to them.
#pragma once

#include <cstdint>

namespace catmerge {

struct GameConst {
    static constexpr std::int32_t DesignWidth = 1080;
    static constexpr std::int32_t DesignHeight = 1920;
    static constexpr std::int32_t RowNum = 8;
    static constexpr std::int32_t ColNum = 7;
    static constexpr float DropDuring = 0.125f;
    static constexpr float BlockWidth = 62.5f;
    static constexpr float BlockHeight = 62.5f;
    static constexpr float AttackVal = 1.0f;
    static constexpr std::int32_t UIPaintModeTag_Guide_1 = 1024;
    static constexpr const char* SUCCESS = "success";
    static constexpr const char* FAIL = "fail";
    static constexpr const char* NOTGET = "NOTGET";
    static constexpr const char* NOTTIMESGET = "NOTTIMESGET";
    static constexpr const char* MAIN_FONT = "FangZhengHuPoJianTi";
    static constexpr const char* SUB_FONT = "FangZhengHuPoJianTi";
    static constexpr const char* TimeCountName = "TimeCount";
    static constexpr std::int32_t DefaultLayer = 0;
    static constexpr std::int32_t CubeLayer = 6;
    static constexpr std::int32_t BorderLayer = 7;
    static constexpr std::int32_t FireAreaLayer = 8;
    static constexpr std::int32_t ExchangeNeedGold_1 = 10000;
    static constexpr std::int32_t ExchangeNeedGold_2 = 500000;
    static constexpr std::int32_t ExchangeGetMoney_1 = 10;
    static constexpr std::int32_t ExchangeGetMoney_2 = 500;
    static constexpr std::int32_t buySkillNeedGold_1 = 2000;
    static constexpr std::int32_t buySkillNeedGold_2 = 1000;
    static constexpr double MATH_VALUE_1 = 10888.0;
    static constexpr std::int32_t Achieve_Start_Pow = 4;
    static constexpr std::int32_t SPECIAL_REWARD_RECORD = 14;
    static constexpr std::int32_t SPECIAL_REWARD_MAX_SECONDS = 604800;
    // Seconds without a merge before the board shows its merge hint.
    static constexpr std::int32_t WAIT_COMBINE_TO_TIP_TIME = 5;
};

}  // namespace catmerge
