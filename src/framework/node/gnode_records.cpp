// SPDX-License-Identifier: MIT
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "framework/node/gnode.h"
#include "framework/state/data_presenter.h"

namespace catmerge {

namespace {

// The stored history as a JSON array; anything else reads as empty (the store
// already refuses a non-array text when it loads).
nlohmann::ordered_json storedHistory(const DataPresenter& store) {
    const std::string& text = store.GetWithdrawRecord();
    if (text.empty()) return nlohmann::ordered_json::array();
    auto j = nlohmann::ordered_json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_array()) {
        engine::Log::error("withdrawRecord: stored history is not a JSON array; read as empty");
        return nlohmann::ordered_json::array();
    }
    return j;
}

}  // namespace

std::vector<WithdrawRecord> GNode::GetWithdrawRecords() {
    std::vector<WithdrawRecord> out;
    DataPresenter* store = dataPresenter();
    if (!store) return out;
    const auto history = storedHistory(*store);
    out.reserve(history.size());
    for (std::size_t i = 0; i < history.size(); ++i) {
        try {
            out.push_back(history[i].get<WithdrawRecord>());
        } catch (const std::exception& e) {  // not an object, or a member of the wrong type
            engine::Log::error("withdrawRecord: entry " + std::to_string(i) + " skipped: " + e.what());
        }
    }
    return out;
}

void GNode::AddWithdrawRecord(const WithdrawRecord& withdrawRecord) {
    DataPresenter* store = dataPresenter();
    if (!store) {
        engine::Log::error("AddWithdrawRecord: no state store; record dropped");
        return;
    }
    auto history = storedHistory(*store);
    history.push_back(withdrawRecord);
    store->SetWithdrawRecord(history.dump());
}

}  // namespace catmerge
