// SPDX-License-Identifier: MIT
#include "framework/state/withdraw_record.h"

#include "common/json_fields.h"

namespace catmerge {

// Converts the exchange history to JSON text and back. The list functions reach to_json and
// from_json through nlohmann/json's argument-dependent lookup, so a new record member has to be
// added to both, under the same key.
void to_json(nlohmann::ordered_json& j, const WithdrawRecord& r) {
    j = nlohmann::ordered_json{{"type", r.type}, {"amount", r.amount},
                               {"date", r.date}, {"withdrawType", r.withdrawType},
                               {"icon", r.icon}, {"name", r.name}};
}

void from_json(const nlohmann::ordered_json& j, WithdrawRecord& r) {
    // Stops an entry such as a number or a nested array before a member is read.
    if (!j.is_object())
        throw nlohmann::ordered_json::type_error::create(
            302, "a withdraw record must be an object, not " + std::string(j.type_name()), &j);
    json_fields::read(j, "type", r.type);
    json_fields::read(j, "amount", r.amount);
    json_fields::read(j, "date", r.date);
    json_fields::read(j, "withdrawType", r.withdrawType);
    json_fields::read(j, "icon", r.icon);
    json_fields::read(j, "name", r.name);
}

std::string withdrawRecordsToJson(const std::vector<WithdrawRecord>& records) {
    // An explicit array makes an empty history "[]", where a default value would dump as "null".
    nlohmann::ordered_json j = nlohmann::ordered_json::array();
    for (const auto& r : records) j.push_back(r);
    return j.dump();
}

std::vector<WithdrawRecord> withdrawRecordsFromJson(const std::string& text) {
    // Must come before parse, which throws on empty text.
    if (text.empty()) return {};
    auto j = nlohmann::ordered_json::parse(text);
    if (!j.is_array())
        throw nlohmann::ordered_json::type_error::create(
            302, "expected a JSON array, not " + std::string(j.type_name()), &j);
    std::vector<WithdrawRecord> out;
    out.reserve(j.size());
    // An entry that throws discards the records already read.
    for (const auto& e : j) out.push_back(e.get<WithdrawRecord>());
    return out;
}

}  // namespace catmerge
