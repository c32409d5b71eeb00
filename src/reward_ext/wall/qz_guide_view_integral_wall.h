// SPDX-License-Identifier: MIT
// QZGuideView_IntegralWall: the offer wall's one-time guide. 0.1 s after it
// starts, the hand points at the first task button of the wall's first shown
// offer row (that row's child 3, its child "btn"; a partner tile before it is
// passed over); the
// guide's next control writes "had_show_GuideView_IntegralWall" and closes it.
// It opens while the key is not 1, at most one at a time.
#pragma once

#include <string_view>

#include "engine/object.h"
#include "engine/routine.h"
#include "reward/guides/qz_guide_view.h"

namespace catmerge {

class QZIntegralWallView;

class QZGuideView_IntegralWall : public QZGuideBaseView {
public:
    static constexpr std::string_view kKind = "IntegralWall";
    static constexpr float kHandDelaySeconds = 0.1f;

    engine::Ref<engine::GameObject> guideHand;
    engine::Ref<QZIntegralWallView> integralWallView;

    // Opens the guide for `page` unless it was completed or is showing; null then.
    static QZGuideView_IntegralWall* ShowView(QZIntegralWallView* page);

    // The button the hand points at; null when the list has none there.
    engine::GameObject* TargetButton() const;

    void OnNextGuideClick() override;
    void Start() override;

private:
    engine::Routine showHandAfterDelay();
};

}  // namespace catmerge
