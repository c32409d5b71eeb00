// SPDX-License-Identifier: MIT
#include "framework/state/withdraw_record.h"

namespace catmerge {

namespace {
template <class T>
void readMember(const nlohmann::ordered_json& j, const char* name, T& out) {
    auto it = j.find(name);
    if (it != j.end() && !it->is_null()) out = it->template get<T>();
}
}  // namespace

void to_json(nlohmann::ordered_json& j, const WithdrawRecord& r) {
    j = nlohmann::ordered_json{{"type", r.type}, {"amount", r.amount},         {"date", r.date},
                               {"withdrawType", r.withdrawType}, {"icon", r.icon}, {"name", r.name}};
}

void from_json(const nlohmann::ordered_json& j, WithdrawRecord& r) {
    if (!j.is_object())
        throw nlohmann::ordered_json::type_error::create(
            302, "a withdraw record must be an object, not " + std::string(j.type_name()), &j);
    readMember(j, "type", r.type);
    readMember(j, "amount", r.amount);
    readMember(j, "date", r.date);
    readMember(j, "withdrawType", r.withdrawType);
    readMember(j, "icon", r.icon);
    readMember(j, "name", r.name);
}

std::string withdrawRecordsToJson(const std::vector<WithdrawRecord>& records) {
    nlohmann::ordered_json j = nlohmann::ordered_json::array();
    for (const auto& r : records) j.push_back(r);
    return j.dump();
}

std::vector<WithdrawRecord> withdrawRecordsFromJson(const std::string& text) {
    if (text.empty()) return {};
    auto j = nlohmann::ordered_json::parse(text);
    if (!j.is_array())
        throw nlohmann::ordered_json::type_error::create(
            302, "expected a JSON array, not " + std::string(j.type_name()), &j);
    std::vector<WithdrawRecord> out;
    out.reserve(j.size());
    for (const auto& e : j) out.push_back(e.get<WithdrawRecord>());
    return out;
}

}  // namespace catmerge
