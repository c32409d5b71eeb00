// SPDX-License-Identifier: MIT
// How many friends the player's invitation code has bound: what the newcomer
// campaign's "invite" tasks and the daily task "invitation" count.
//
// The count is read here and nowhere else. No invitation binding is stored
// yet, so every account has none; the invitation service answers it once it
// keeps its bindings.
#pragma once

#include <cstdint>

#include "backend/store.h"

namespace backend {

// The friends the account's invitation code bound at or after `sinceMs`
// (0: all of them).
std::int64_t friendsBound(Store::Session& session, std::int64_t accountId, std::int64_t sinceMs = 0);

}  // namespace backend
