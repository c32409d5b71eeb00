// SPDX-License-Identifier: MIT
#include "reward/games/game_records.h"

namespace catmerge {

using json_fields::read;

// Fills the mini-games' reply records from JSON: each record's overload reads the shared base part
// first and then its own config, and the config overloads read the fields inside.
void fromJson(const Json& json, KDTurntableConfig& out) { read(json, "awards", out.awards); }

void fromJson(const Json& json, KDData_Turntable& out) {
    // The cast picks the overload of the common part; without it the call would resolve to this
    // same function and recurse endlessly.
    fromJson(json, static_cast<KDDataCommon&>(out));
    read(json, "config", out.config);
}

void fromJson(const Json& json, KDSlotConfig& out) { read(json, "awards", out.awards); }

void fromJson(const Json& json, KDData_Slot& out) {
    fromJson(json, static_cast<KDDataCommon&>(out));
    read(json, "config", out.config);
}

void fromJson(const Json& json, KDData_ScratchCard& out) {
    fromJson(json, static_cast<KDDataCommon&>(out));
    readOptional(json, "config", out.config);
}

void fromJson(const Json& json, KDSignConfig& out) {
    read(json, "currentDay", out.currentDay);
    read(json, "checkedToday", out.checkedToday);
    read(json, "awards", out.awards);
}

void fromJson(const Json& json, KDData_Sign& out) {
    fromJson(json, static_cast<KDDataCommon&>(out));
    read(json, "config", out.config);
}

}  // namespace catmerge
