// SPDX-License-Identifier: MIT
// One entry of the local exchange history ("withdrawRecord", a JSON array of
// these records, oldest first). Entries are only ever appended.
//
// Reading is tolerant of missing members (they keep their defaults); a member of
// the wrong type throws json_fields::JsonFieldError, which the caller handles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace catmerge {

struct WithdrawRecord {
    // Item type of what was obtained.
    std::int32_t type = 0;
    float amount = 0;
    // Local time of the exchange, "yyyy-MM-dd HH:mm:ss".
    std::string date;
    std::int32_t withdrawType = 0;
    // Full picture address of the history row.
    std::string icon;
    std::string name;

    bool operator==(const WithdrawRecord&) const = default;
};

void to_json(nlohmann::ordered_json& j, const WithdrawRecord& r);
void from_json(const nlohmann::ordered_json& j, WithdrawRecord& r);

// Members in declaration order, each under its own name.
std::string withdrawRecordsToJson(const std::vector<WithdrawRecord>& records);
// Empty text reads as no records. Throws nlohmann::json::exception when `text`
// is not a JSON array, json_fields::JsonFieldError when an entry is no record.
std::vector<WithdrawRecord> withdrawRecordsFromJson(const std::string& text);

}  // namespace catmerge
