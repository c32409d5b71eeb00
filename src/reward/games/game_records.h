// SPDX-License-Identifier: MIT
// The reply records of the four mini-games, read by member name like the
// common activity records (kd_records.h): each is the common part (award,
// balance, ad gate) plus the game's own `config`.
//
//   KDData_Turntable  config.awards: the wheel's sectors, sector 0 first
//   KDData_Slot       config.awards: the slot's symbols (built locally)
//   KDData_ScratchCard config: an award record
//   KDData_Sign       config: today's slot, whether it is signed, the seven awards
//
// A member of the wrong type makes the record unreadable; a missing one keeps
// its default (an empty list, slot 0, not signed).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "reward/view/kd_records.h"

namespace catmerge {

struct KDTurntableConfig {
    std::vector<KDAward> awards;
};

struct KDData_Turntable : KDDataCommon {
    KDTurntableConfig config;
};

struct KDSlotConfig {
    std::vector<KDAward> awards;
};

struct KDData_Slot : KDDataCommon {
    KDSlotConfig config;
};

struct KDData_ScratchCard : KDDataCommon {
    std::optional<KDAward> config;
};

struct KDSignConfig {
    // The 0-based slot of today: the days already signed in the cycle.
    std::int32_t currentDay = 0;
    // 1 when today is signed.
    std::int32_t checkedToday = 0;
    // One per day, day 1 first.
    std::vector<KDAward> awards;
};

struct KDData_Sign : KDDataCommon {
    KDSignConfig config;
};

// Throw json_fields::JsonFieldError on a member of the wrong type.
void fromJson(const Json& json, KDTurntableConfig& out);
void fromJson(const Json& json, KDData_Turntable& out);
void fromJson(const Json& json, KDSlotConfig& out);
void fromJson(const Json& json, KDData_Slot& out);
void fromJson(const Json& json, KDData_ScratchCard& out);
void fromJson(const Json& json, KDSignConfig& out);
void fromJson(const Json& json, KDData_Sign& out);

}  // namespace catmerge
