// SPDX-License-Identifier: MIT
#include "backend/rating.h"

namespace backend {

void RatingService::registerRoutes(Router& router) {
    // The handler needs no RatingService instance, as byProduct is static and answers from the
    // request alone.
    router.add(Service::Common, "POST", "/api/score/getByPrdId", &RatingService::byProduct);
}

ApiReply RatingService::byProduct(const ApiRequest& request) {
    const auto& ratings = request.settings->ratings;
    auto it = ratings.find(request.caller.prdId);
    if (it == ratings.end()) {
        // Only the first 64 characters of the prdId are echoed, which bounds the message.
        return ApiReply::failure(fail(
            codes::kNotFound, "no rating configuration for product \"" + request.caller.prdId.substr(0, 64) + "\""));
    }
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    data["prdId"] = request.caller.prdId;
    // at() finds all seven names, because parseDocument refuses a rating entry lacking one.
    for (const char* name : {"appleId", "title", "content", "versionLimit", "dayLimit", "totalLimit", "status"})
        data[name] = it->second.at(name);
    return ApiReply::success(std::move(data));
}

}  // namespace backend
