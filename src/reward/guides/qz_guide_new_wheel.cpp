// SPDX-License-Identifier: MIT
#include "reward/guides/qz_guide_new_wheel.h"

#include "engine/log.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/layout.h"
#include "reward/core/languages_tool.h"
#include "reward/core/player_info.h"
#include "reward/view/sdk_ui_manager.h"

namespace catmerge {

// Opens a one-step guide for the wheel's play button and carries it from a short delay to the tap
// that ends it. ShowView refuses when the guide was completed, the player already holds coin or
// there is no button. OnNextGuideClick runs twice: at step 0 it points the hand and borrows the
// button, and after the tap it records completion and closes.
bool QZGuideView_NewWheel::ShowView(engine::ugui::Button* playBtn) {
    if (isCompleted(kKind)) return false;
    const auto& held = PlayerInfo::PlayerWithdrawInfo;
    if (held && held->coin > 0) return false;
    if (!playBtn) return false;
    engine::GameObject* object = SDKUIManager::Instance().ShowView(SceneCommonType::QZGuideView_NewWheel, nullptr);
    auto* view = object ? object->GetComponent<QZGuideView_NewWheel>() : nullptr;
    if (!view) {
        if (object) engine::Log::error("the view of QZGuideView_NewWheel carries no QZGuideView_NewWheel");
        return false;
    }
    // Stored once the view exists; firstStepLater reads it only after its delay, so it is in place
    // by then.
    view->playBtn = engine::Ref<engine::ugui::Button>(playBtn);
    return true;
}

void QZGuideView_NewWheel::Start() {
    hideHand(guideHand.get());
    StartCoroutine(firstStepLater());
}

engine::Routine QZGuideView_NewWheel::firstStepLater() {
    co_await engine::WaitForSeconds(kFirstStepDelay);
    OnNextGuideClick();
}

void QZGuideView_NewWheel::OnNextGuideClick() {
    if (step != 0) {
        if (engine::GameObject* item = showItem.get()) RemoveCanvasComponent(item);
        markCompleted(kKind);
        close();
        return;
    }
    // While step 0 waits for its tap, further calls stop here and do not borrow the button again.
    if (isBreakClick) return;
    engine::ugui::Button* btn = playBtn.get();
    if (!btn) {
        engine::Log::warning("the wheel guide has no play button to point at");
        return;
    }
    isBreakClick = true;
    if (auto* t = guideText.get()) t->setText(LanguagesTool::Ins().GetTextByKey("NewWheel_guide"));
    if (engine::GameObject* box = guideTextBg.get()) box->transform().setLocalPosition(engine::Vec3{0, 230, 0});
    showHand(guideHand.get(), btn->gameObject(), 1);
    engine::Ref<QZGuideView_NewWheel> self(this);
    ShowButton(btn, [self] {
        QZGuideView_NewWheel* v = self.get();
        if (!v) return;
        hideHand(v->guideHand.get());
        v->isBreakClick = false;
        // Raised before the call below, since a step other than 0 selects the finishing branch.
        v->step += 1;
        v->OnNextGuideClick();
    });
}

}  // namespace catmerge
