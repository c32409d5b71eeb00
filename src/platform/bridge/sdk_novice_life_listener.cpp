// SPDX-License-Identifier: MIT
#include "platform/bridge/sdk_novice_life_listener.h"

namespace catmerge {

// Turns a view's show and failure events into "success" or "fail" for one optional callback,
// dropping the error detail.
void SDKNoviceLifeListener::OnShow() {
    if (callBack) callBack(std::string("success"));
}

void SDKNoviceLifeListener::OnFail(const std::string& /*error*/) {
    if (callBack) callBack(std::string("fail"));
}

}  // namespace catmerge
