// SPDX-License-Identifier: MIT
#include "platform/bridge/platform_util.h"

#include "platform/bridge/platform_util_android.h"

namespace catmerge {

namespace {

std::unique_ptr<PlatformUtil>& slot() {
    static std::unique_ptr<PlatformUtil> bridge;
    return bridge;
}

}  // namespace

PlatformUtil& PlatformUtil::GetInstance() {
    auto& bridge = slot();
    if (!bridge) bridge = std::make_unique<PlatformUtilAndroid>();
    return *bridge;
}

void PlatformUtil::SetInstance(std::unique_ptr<PlatformUtil> bridge) { slot() = std::move(bridge); }

bool PlatformUtil::HasInstance() { return static_cast<bool>(slot()); }

}  // namespace catmerge
