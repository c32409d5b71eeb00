// SPDX-License-Identifier: MIT
// SDKNoviceLifeListener: a reward view's life listener that reports only whether
// the view showed ("success") or could not be made ("fail") to one callback.
#pragma once

#include <string>

#include "framework/node/gnode.h"
#include "reward/view/sdk_view_life_listener.h"

namespace catmerge {

class SDKNoviceLifeListener : public SDKViewLifeListener {
public:
    SDKNoviceLifeListener(std::string type, CallBack2 callBack)
        : type(std::move(type)), callBack(std::move(callBack)) {}

    // The view's name, kept for reference.
    std::string type;
    CallBack2 callBack;

    void OnShow() override;
    void OnOpen() override {}
    void OnFail(const std::string& error) override;
    void OnHide() override {}
    void OnDestroy() override {}
};

}  // namespace catmerge
