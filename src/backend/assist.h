// SPDX-License-Identifier: MIT
// The account service's developer endpoints: the attribution upload and the
// administrative country change.
//
// POST "/api/appsflyer/uploadTransformInfo" keeps the caller's conversion
// record ({"data":{"conversionInfo": text holding a JSON object}}) in
// `attribution_uploads`. GET "/api/assist/update_country?pw&userId&country"
// sets the country of the caller's own account; it exists only while the
// setting admin.updateCountryCode is set (404 otherwise), compares `pw` with
// it in constant time (401) and never logs it.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "backend/api.h"
#include "backend/store.h"

namespace backend {

class AssistService {
public:
    static constexpr std::size_t kMaxConversionInfoBytes = 16 * 1024;

    explicit AssistService(Store& store) : m_store(store) {}

    static void createSchema(Store::Session& session);
    void registerRoutes(Router& router);

    ApiReply uploadTransformInfo(const ApiRequest& request);
    ApiReply updateCountry(const ApiRequest& request);

    // The uploads of the device, oldest first: [{"id","userId","time","conversionInfo"}],
    // the conversion record as the JSON object it holds.
    static nlohmann::ordered_json uploads(Store::Session& session, std::string_view deviceId);

private:
    Store& m_store;
};

}  // namespace backend
