// SPDX-License-Identifier: MIT
#include "backend/partner.h"

#include <algorithm>
#include <charconv>

#include "backend/lucky_draw.h"

namespace backend {
namespace {

using Json = nlohmann::ordered_json;

// Builds each refusal of adRequest(), with a fresh request_id every time. It goes out through
// ApiReply::raw, not the failure() form that materials() uses, because the partner's clients read
// "code" at the top level.
ApiReply partnerError(std::string_view code, std::string_view message) {
    Json body;
    body["code"] = code;
    body["type"] = "ISV";
    body["message"] = message;
    body["request_id"] = randomHex(8);
    return ApiReply::raw(std::move(body));
}

}  // namespace

void PartnerService::registerRoutes(Router& router) {
    router.add("GET", kPartnerAdPath, Access::Open, &PartnerService::adRequest);
    router.add("GET", kMaterialsPath, Access::Open, &PartnerService::materials);
}

ApiReply PartnerService::adRequest(const ApiRequest& request) {
    const auto& partner = request.settings->partner;
    QueryPairs params;
    std::string sign;
    bool sawSign = false;
    // The signature cannot cover itself, so "sign" is kept apart and the remaining pairs, repeats
    // included, go to partnerSignature() in query order. If "sign" is sent twice, the last one
    // counts.
    for (const auto& pair : request.query) {
        if (pair.first == "sign") {
            sign = pair.second;
            sawSign = true;
        } else {
            params.push_back(pair);
        }
    }
    const std::string* appKey = request.queryValue("app_key");
    const std::string* timestamp = request.queryValue("timestamp");
    const std::string* method = request.queryValue("sign_method");
    // The pointers are dereferenced below, so this check has to come first.
    if (!appKey || !timestamp || !method || !sawSign) {
        return partnerError("MissingParameter", "app_key, timestamp, sign_method and sign are required");
    }
    if (*appKey != partner.appKey) return partnerError("InvalidAppKey", "unknown app_key");
    if (*method != "sha256") return partnerError("InvalidSignMethod", "sign_method must be sha256");
    // The signed name is kPartnerApiName, which lacks the "/rest" of the route's path. Signing the
    // path instead would make correctly signed requests fail.
    const std::string expected = partnerSignature(params, partner.appSecret, kPartnerApiName);
    if (!constantTimeEquals(sign, expected)) {
        return partnerError("IncompleteSignature", "the request signature does not match");
    }
    // A limit of 0 or less turns the clock check off. Otherwise the timestamp is in milliseconds
    // and must be a number to its last character: "123x" yields -1 and is refused. A limit of 300
    // allows 300000 ms either way.
    if (partner.maxClockSkewSeconds > 0) {
        std::int64_t ms = 0;
        auto [end, ec] = std::from_chars(timestamp->data(), timestamp->data() + timestamp->size(), ms);
        const std::int64_t skewMs = ec == std::errc() && end == timestamp->data() + timestamp->size()
                                        ? (ms > request.nowMs ? ms - request.nowMs : request.nowMs - ms)
                                        : -1;
        if (skewMs < 0 || skewMs > partner.maxClockSkewSeconds * 1000) {
            return partnerError("InvalidTimestamp", "timestamp is missing or out of range");
        }
    }

    const std::string* list = request.queryValue("campaign_id_list");
    // Parsing without exceptions turns malformed text into a discarded value and a missing
    // parameter into null. Neither is an array, so both get the refusal below.
    nlohmann::json campaigns = list ? nlohmann::json::parse(*list, nullptr, false) : nlohmann::json();
    if (!campaigns.is_array()) {
        return partnerError("InvalidParameter", "campaign_id_list must be a JSON list of campaign ids");
    }
    // Answers keep the order and the repeats of the request; an id the settings do not list is
    // still answered, with target false.
    Json targets = Json::array();
    for (const auto& id : campaigns) {
        if (!id.is_string()) return partnerError("InvalidParameter", "campaign ids must be texts");
        const std::string& text = id.get_ref<const std::string&>();
        const bool targeted = std::find(partner.targets.begin(), partner.targets.end(), text) != partner.targets.end();
        targets.push_back({{"campaign_id", text}, {"tips", targeted ? "target" : ""}, {"target", targeted}});
    }
    Json data;
    data["target_list"] = std::move(targets);
    data["token"] = issuePartnerToken(partner.appSecret);
    Json body;
    body["code"] = "0";
    body["data"] = std::move(data);
    body["request_id"] = randomHex(8);
    return ApiReply::raw(std::move(body));
}

ApiReply PartnerService::materials(const ApiRequest& request) {
    const std::string* appKey = request.queryValue("app_key");
    if (!appKey) return ApiReply::failure(fail(codes::kBadRequest, "app_key is required"));
    const auto& all = request.settings->okspinMaterials;
    // The settings' entry for the app key is returned as it stands, so its form is decided in the
    // settings alone.
    auto it = all.find(*appKey);
    if (it == all.end()) return ApiReply::failure(fail(codes::kNotFound, "unknown app_key"));
    return ApiReply::success(it->second);
}

}  // namespace backend
