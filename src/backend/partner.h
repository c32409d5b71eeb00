// SPDX-License-Identifier: MIT
// Stand-ins of the partners' services. The back end serves them on a port of
// their own (Backend::partnerBaseUrl), a separate origin from the makers'
// services, and refuses there any request that carries an Authorization header:
// the makers' signed header is for the makers' hosts only.
//
// Real-time ad request (GET /rest/marketing/rta/adrequest): the e-commerce
// partner's open API. The query is checked against its HMAC-SHA256 "sign" with the
// partner secret of the settings; a good request is answered with every requested
// campaign, marked as a target when the settings list it. Failures answer in the
// partner's own form, HTTP 200 with a "code" other than "0".
//
// Placement materials (GET /v1/materials/get?app_key=K): the placement service's
// picture lists per placement and country, from the settings by app key.
//
// Neither uses the reward services' Authorization header: the partners do not
// know that key.
#pragma once

#include "backend/api.h"

namespace backend {

inline constexpr std::string_view kPartnerAdPath = "/rest/marketing/rta/adrequest";
inline constexpr std::string_view kPartnerApiName = "/marketing/rta/adrequest";
inline constexpr std::string_view kMaterialsPath = "/v1/materials/get";

class PartnerService {
public:
    void registerRoutes(Router& router);
    static ApiReply adRequest(const ApiRequest& request);
    static ApiReply materials(const ApiRequest& request);
};

}  // namespace backend
