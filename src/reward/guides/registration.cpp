// SPDX-License-Identifier: MIT
#include "reward/guides/registration.h"

#include "engine/ugui/template_values.h"
#include "reward/guides/qz_guide_new_wheel.h"
#include "reward/guides/qz_guide_view.h"

namespace catmerge {

// Tells the registry which guide types templates may name and which of their members a template
// can fill. The two shared controls are bound once on QZGuideBaseView, which is registered before
// the kinds that name it as their parent. A string here must match the name used in the templates.
void registerGuideViewComponents(engine::ComponentRegistry& registry) {
    using namespace engine;
    registry
        .addAbstract<QZGuideBaseView>("QZGuideBaseView", field("nextBtn", &QZGuideBaseView::nextBtn),
                                      field("closeBtn", &QZGuideBaseView::closeBtn))
        .extends("QZCommonView");
    registry.add<QZGuideView>("QZGuideView", field("target", &QZGuideView::target), field("hand", &QZGuideView::hand))
        .extends("QZGuideBaseView");
    // Only the hand comes from the template; guideButton is not bound here because ShowView
    // receives the page button from its caller.
    registry
        .add<QZGuideView_ButtonClick>("QZGuideView_ButtonClick",
                                      field("guideHand", &QZGuideView_ButtonClick::guideHand))
        .extends("QZGuideBaseView");
    registry.add<QZGuideView_DailyBonus>("QZGuideView_DailyBonus").extends("QZGuideBaseView");
    registry
        .add<QZGuideView_NewWheel>("QZGuideView_NewWheel", field("guideHand", &QZGuideView_NewWheel::guideHand),
                                   field("guideTextBg", &QZGuideView_NewWheel::guideTextBg),
                                   field("guideText", &QZGuideView_NewWheel::guideText))
        .extends("QZGuideBaseView");
}

}  // namespace catmerge
