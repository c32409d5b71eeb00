// SPDX-License-Identifier: MIT
// SynthesisDragonDialog: the synthesis congratulation, a skeleton picture that
// fades out by itself.
//
//   AchieveDlgParam p;
//   p.dragonType = 3;                      // 1 red, 2 green, 3 yellow, 4 purple, else blue
//   p.closeCallfunc = [](const std::any& score) { ... };
//   openDialog<SynthesisDragonDialog>(p, false, false, "default");
//
// It shows for 1.5 s, fades to nothing in 0.3 s and closes; on destruction the
// close callback receives a NumberParam with score 0.
#pragma once

#include <any>
#include <cstdint>

#include "engine/gui/loader.h"
#include "framework/node/gnode.h"
#include "framework/ui/gdialog.h"

namespace catmerge {

class SynthesisDragonDialog : public GDialog {
public:
    static constexpr const char* kPackagePath = "achievement/img/achievement";
    static constexpr const char* kGamePackagePath = "game/img/Game";
    static constexpr float kShowSeconds = 1.5f;
    static constexpr float kFadeSeconds = 0.3f;

    void DestorySelf() override;
    void doInit(const std::any& param) override;

    CallBack2 m_closeCallback;
    std::int32_t m_score = 0;
    engine::Ref<engine::gui::GLoader> dragonIcon;
};

}  // namespace catmerge
