// SPDX-License-Identifier: MIT
#include "platform/bridge/platform_util.h"

#include "common/process_state.h"
#include "platform/bridge/platform_util_android.h"
#include "platform/bridge/platform_util_default.h"

namespace catmerge {

namespace {

std::unique_ptr<PlatformUtil>& slot() {
    static std::unique_ptr<PlatformUtil> bridge;
    return bridge;
}

// The next app opens the bridge again, with the activity of its own Java layer.
CATMERGE_PROCESS_STATE_PROBED(
    PlatformUtil, StateLayer::Platform, [] { slot().reset(); },
    [] { slot() = std::make_unique<PlatformUtilDefault>(); }, [] { return !slot(); });

}  // namespace

PlatformUtil& PlatformUtil::GetInstance() {
    auto& bridge = slot();
    if (!bridge) bridge = std::make_unique<PlatformUtilAndroid>();
    return *bridge;
}

void PlatformUtil::SetInstance(std::unique_ptr<PlatformUtil> bridge) { slot() = std::move(bridge); }

bool PlatformUtil::HasInstance() { return static_cast<bool>(slot()); }

}  // namespace catmerge
