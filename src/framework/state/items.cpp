// SPDX-License-Identifier: MIT
#include "framework/state/items.h"

namespace catmerge {

// The order is fixed: gold, money, fragments 1001 to 1074, then 3001 to 3006. This list and
// isTracked must change together.
std::vector<int> ItemType::GetAll() {
    std::vector<int> all;
    // 2 + 74 + 6 = 82, so the pushes below never reallocate.
    all.reserve(82);
    all.push_back(GOLD);
    all.push_back(MONEY);
    for (int t = PUZZLE_1; t <= PUZZLE_74; ++t) all.push_back(t);
    for (int t = 3001; t <= 3006; ++t) all.push_back(t);
    return all;
}

void to_json(nlohmann::ordered_json& j, const Item& item) {
    j = nlohmann::ordered_json{{"type", item.type}, {"wid", item.wid}, {"iId", item.iId}, {"amount", item.amount}};
}

void from_json(const nlohmann::ordered_json& j, Item& item) {
    // Reading into a fresh Item resets absent or null members to defaults, and a throwing get
    // leaves the caller's item untouched.
    Item out;
    if (auto it = j.find("type"); it != j.end() && !it->is_null()) out.type = it->get<int>();
    if (auto it = j.find("wid"); it != j.end() && !it->is_null()) out.wid = it->get<std::string>();
    if (auto it = j.find("iId"); it != j.end() && !it->is_null()) out.iId = it->get<std::string>();
    if (auto it = j.find("amount"); it != j.end() && !it->is_null()) out.amount = it->get<float>();
    item = std::move(out);
}

}  // namespace catmerge
