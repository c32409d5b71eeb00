// SPDX-License-Identifier: MIT
#include "backend/campaign_rows.h"

#include <stdexcept>

namespace backend {

// Keeps named sources in the order they were added and runs them against one session and one
// account, so a single answer gathers what separate services store.
void CampaignRows::add(std::string name, Source source) {
    for (const auto& [known, _] : m_sources)
        if (known == name) throw std::logic_error("campaign rows \"" + name + "\" added twice");
    // Appending to a list, rather than keying a map by name, is what preserves the order.
    m_sources.emplace_back(std::move(name), std::move(source));
}

nlohmann::ordered_json CampaignRows::of(Store::Session& session, const Account& account) const {
    nlohmann::ordered_json rows = nlohmann::ordered_json::object();
    for (const auto& [name, source] : m_sources) rows[name] = source(session, account);
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["userId"] = account.userId;
    out["rows"] = std::move(rows);
    return out;
}

}  // namespace backend
