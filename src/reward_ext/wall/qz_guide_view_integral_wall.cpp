// SPDX-License-Identifier: MIT
#include "reward_ext/wall/qz_guide_view_integral_wall.h"

#include "engine/log.h"
#include "reward/view/scene_common_type.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward_ext/wall/integral_wall_view.h"

namespace catmerge {

// Opens a one-time guide over the offer wall and points its hand at a task button. ShowView hands
// the page to the new guide; Start hides the hand and begins a coroutine, which asks TargetButton
// for the button only after the delay, when the page reference is needed. Once OnNextGuideClick
// has marked the guide completed, ShowView returns null.
QZGuideView_IntegralWall* QZGuideView_IntegralWall::ShowView(QZIntegralWallView* page) {
    if (isCompleted(kKind)) return nullptr;
    auto& views = SDKUIManager::Instance();
    if (views.GetCommonView(SceneCommonType::GuideView_IntegralWall)) return nullptr;
    engine::GameObject* object = views.ShowView(SceneCommonType::GuideView_IntegralWall, nullptr);
    auto* view = object ? object->GetComponent<QZGuideView_IntegralWall>() : nullptr;
    if (object && !view) engine::Log::error("the offer-wall guide's view carries no guide component");
    if (view) view->integralWallView = engine::Ref<QZIntegralWallView>(page);
    return view;
}

engine::GameObject* QZGuideView_IntegralWall::TargetButton() const {
    QZIntegralWallView* page = integralWallView.get();
    engine::ugui::RectTransform* content = page ? page->GameItemContent.get() : nullptr;
    if (!content) return nullptr;
    // The first shown offer row: a partner tile may come first.
    for (int i = 1; i < content->transform().childCount(); ++i) {
        // Index 0 is never looked at. Rows being destroyed, inactive rows and children without a
        // QZIntegralWallItem are passed over.
        engine::Transform& row = *content->transform().getChild(i);
        if (row.gameObject().isDestroying() || !row.gameObject().activeSelf()) continue;
        if (!row.gameObject().GetComponent<QZIntegralWallItem>()) continue;
        // Its first task line (a reload's old lines, still there until the frame ends, passed over).
        for (int k = QZIntegralWallItem::kFixedChildren; k < row.childCount(); ++k) {
            engine::Transform& line = *row.getChild(k);
            if (line.gameObject().isDestroying()) continue;
            // A line without a "btn" child does not end the search: the next line is tried, then
            // the next row.
            if (engine::Transform* btn = line.find("btn")) return &btn->gameObject();
        }
    }
    return nullptr;
}

void QZGuideView_IntegralWall::Start() {
    hideHand(guideHand.get());
    StartCoroutine(showHandAfterDelay());
}

engine::Routine QZGuideView_IntegralWall::showHandAfterDelay() {
    co_await engine::WaitForSeconds(kHandDelaySeconds);
    engine::GameObject* btn = TargetButton();
    if (!btn) {
        // Without a target the hand stays hidden, but the guide stays open and its next control
        // still completes it.
        engine::Log::warning("the offer-wall guide has no task button to point at");
        co_return;
    }
    showHand(guideHand.get(), *btn, 1);
}

void QZGuideView_IntegralWall::OnNextGuideClick() {
    markCompleted(kKind);
    close();
}

}  // namespace catmerge
