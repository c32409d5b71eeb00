// SPDX-License-Identifier: MIT
// LazadaUtils: the e-commerce partner's signed real-time ad request.
//
// The lucky-draw page asks the partner which of its campaigns to show. The
// request is a GET to the partner's open API carrying the app key, a time
// stamp in milliseconds, the country, the advertising id and the campaign ids,
// signed with HMAC-SHA256 under the partner's secret; the answer names the
// campaigns the partner targets, and the first targeted one becomes the result.
//
// The gateway address, the secret and the campaign table (ids, kinds, links)
// are deployment data: they come from the resource "LazadaConfig" on first use
// or from SetSettings, never from the code. The secret is never logged, and the
// request goes to the partner's origin without the makers' Authorization
// header. Query values are percent-escaped (the partner decodes them); the
// signature covers the plain values.
//
// Every request ends in exactly one call of `finish`; any failure (no
// settings, transport, status, a refusal, a malformed reply, no targeted
// campaign, a campaign that is not in the table) gives show false.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/routine.h"

namespace catmerge {

struct LazadaCampaign {
    std::string campaign_id;
    std::string campaign_type;
    std::string deeplink;
    std::string click_url;
    std::string impression_tracking_url;
    std::string click_tracking_url;
};

struct LazadaTaget {
    std::string campaign_id;
    std::string tips;
    bool target = false;
};

struct LazadaResponse {
    std::vector<LazadaTaget> target_list;
    std::string token;
};

struct LazadaBean {
    bool show = false;
    std::string token;
    std::string eventId;
    std::string campaignId;
    std::string campaignType;
    std::string deeplink;
    std::string clickUrl;
    std::string impressionTrackingUrl;
    std::string clickTrackingUrl;
};

struct LazadaSettings {
    // Ends in "/rest/marketing/rta/adrequest".
    std::string url;
    std::string app_secret;
    // In table order, which is also the order of "campaign_id_list".
    std::vector<LazadaCampaign> campaigns;
};

class LazadaUtils {
public:
    static constexpr const char* app_key = "586219";
    static constexpr const char* member_id = "731948026";
    static constexpr const char* apiName = "/marketing/rta/adrequest";
    static constexpr double kTimeoutSeconds = 30;
    static constexpr const char* kSettingsAsset = "LazadaConfig";

    // Loaded from the resource on first use; errors are logged and leave empty settings.
    static const LazadaSettings& Settings();
    static void SetSettings(LazadaSettings settings);
    static void ResetForTests();

    static const LazadaCampaign* FindCampaign(const std::string& campaignId);

    // Runs on the host object; `finish` is called exactly once, later.
    static void RatRequest(std::string gaid, std::string countryCode, std::function<void(const LazadaBean&)> finish);
    static engine::Routine SendGetRequest(std::string gaid, std::string idfa, std::string countryCode,
                                          std::function<void(const std::string&)> success,
                                          std::function<void(const std::string&)> fail);

    // The request's parameters in order, "sign" last, for the time stamp in ms.
    static std::vector<std::pair<std::string, std::string>> BuildParameters(const std::string& gaid,
                                                                            const std::string& idfa,
                                                                            const std::string& countryCode,
                                                                            std::int64_t timestamp);
    static std::string SignRequest(const std::vector<std::pair<std::string, std::string>>& parameters,
                                   const std::string& appSecret, const std::string& apiName);
    // The result of a reply text (after the null fix).
    static LazadaBean ParseReply(const std::string& reply);
    static std::string NewEventId();
};

}  // namespace catmerge
