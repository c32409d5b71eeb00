// SPDX-License-Identifier: MIT
// The rows the campaign services keep for one account, gathered for the host
// (the script driver's `backend campaign`); no endpoint serves them.
//
// Each campaign service that stores per-account state adds one source under
// its own name when the back end is made (Backend's constructor); a source reads
// that account's rows in the session it is given and returns them as JSON. The
// whole answer is {"userId", "rows": {NAME: what the source returned, ...}},
// the names in the order added.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/accounts.h"
#include "backend/store.h"

namespace backend {

class CampaignRows {
public:
    using Source = std::function<nlohmann::ordered_json(Store::Session& session, const Account& account)>;

    // A name added twice throws std::logic_error: two services would mix their rows.
    void add(std::string name, Source source);
    nlohmann::ordered_json of(Store::Session& session, const Account& account) const;
    bool empty() const { return m_sources.empty(); }

private:
    std::vector<std::pair<std::string, Source>> m_sources;
};

}  // namespace backend
