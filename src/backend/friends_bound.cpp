// SPDX-License-Identifier: MIT
#include "backend/friends_bound.h"

namespace backend {

// A fixed stub that ignores its inputs and reports zero friends for every account.
std::int64_t friendsBound(Store::Session& session, std::int64_t accountId, std::int64_t sinceMs) {
    (void)session, (void)accountId, (void)sinceMs;
    return 0;
}

}  // namespace backend
