// SPDX-License-Identifier: MIT
// Common service: the rating prompt's configuration per product
// ("/api/score/getByPrdId").
//
// The product is the caller's signed prdId; its configuration comes from the
// settings' "rating" member. A product without one is refused (404 in the
// envelope), which the client reads as "show nothing".
#pragma once

#include "backend/api.h"

namespace backend {

class RatingService {
public:
    void registerRoutes(Router& router);
    static ApiReply byProduct(const ApiRequest& request);
};

}  // namespace backend
