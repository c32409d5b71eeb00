// SPDX-License-Identifier: MIT
// The reward core's process-wide state in one place.
//
// The login reply, the header, the configuration, the clocks, the timers, the
// text language and the balance caches are single instances that live for the
// process, as on a phone, where a killed app takes them with it. A host that
// starts the app again inside one process (the script driver's `restart`,
// tests) calls ResetRewardCore() first, so that the new run starts as a fresh
// process would: no login, no timers of the old run, texts loaded again.
#pragma once

namespace catmerge {

void ResetRewardCore();

}  // namespace catmerge
