// SPDX-License-Identifier: MIT
#include "reward/view/overlays.h"

#include "common/process_state.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ugui/canvas.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/layout.h"
#include "reward/core/languages_tool.h"
#include "reward/view/sdk_ui_manager.h"

namespace catmerge {

namespace {

// Runs the toast and the animated ad-loading label, and gives shortcuts for the loading overlay.
// One process-wide slot holds the live toast view: Awake fills it, OnDestroy empties it, and the
// static Show calls reach the view through it. Show has the UI manager bring up a view if none is
// active, then PopUp sets the text and starts the tweens. The running flag, set by PopUp and
// cleared by the last tween, keeps a second animation from starting over the first.
engine::Ref<QZToastView>& toastSlot() {
    static engine::Ref<QZToastView> instance;
    return instance;
}

// The slot outlives any one view, so it is registered as process state: the first callback empties
// it, the second makes a view of the kind that fills it, and the last tells whether it is empty.
CATMERGE_PROCESS_STATE_PROBED(
    QZToastView, StateLayer::Reward, [] { toastSlot().reset(); },
    [] { engine::GameObject::create("probe")->AddComponent<QZToastView>(); },
    [] { return toastSlot().get() == nullptr; });

void fixedToast(const char* key, float seconds) {
    QZToastView::Show(LanguagesTool::Ins().GetTextByKey(key), false, seconds);
}

}  // namespace

QZToastView* QZToastView::Instance() { return toastSlot().get(); }

void QZToastView::Show(const std::string& str, bool flip, float duration) {
    QZToastView* live = Instance();
    // A toast view that was hidden is brought back, so the text is seen and its routine may run.
    if (!live || !live->gameObject().activeInHierarchy()) SDKUIManager::Instance().ShowView(SceneType::Toast, nullptr);
    // Looked up again because ShowView may have created the view, whose Awake fills the slot; the
    // earlier pointer may be null.
    live = Instance();
    if (!live) {
        engine::Log::error("toast not shown (no toast view): " + str);
        return;
    }
    live->PopUp(str, flip, duration);
}

void QZToastView::ShowLimitTips() { fixedToast("LimitTips", 2); }
void QZToastView::ShowEmailFail() { fixedToast("EmailFail", 2); }
void QZToastView::ShowNetworkError() { fixedToast("NetworkError", 2); }
void QZToastView::ShowWithdrawSuccess() { fixedToast("WithdrawSuccessTips", 5); }
void QZToastView::ShowWithdrawLimit() { fixedToast("WithdrawLimitTips", 5); }
void QZToastView::ShowWithdrawFailed() { fixedToast("WithdrawFailedTips", 2); }
void QZToastView::ShowBindLimit() { fixedToast("BindLimitTips", 5); }
void QZToastView::ShowWithdrawTotalLimit() { fixedToast("WithdrawTotalLimitTips", 5); }

void QZToastView::Awake() { toastSlot() = engine::Ref<QZToastView>(this); }

void QZToastView::Start() { readRestingHeight(); }

void QZToastView::OnDestroy() {
    // Clears the slot only if it still names this view; a newer view that has registered since
    // must stay reachable.
    if (toastSlot().get() == this) toastSlot().reset();
}

void QZToastView::readRestingHeight() {
    // Read once only: PopUp moves the panel, so a later reading could take a mid-animation height
    // for the resting one. PopUp calls this too, since it may run before Start.
    if (yPos != kUnread) return;
    if (engine::GameObject* panel = toast.get()) yPos = panel->transform().localPosition().y;
}

engine::Routine QZToastView::relayout() {
    engine::ugui::HorizontalOrVerticalLayoutGroup* group = nullptr;
    if (engine::ugui::Text* text = contentText.get())
        if (engine::GameObject* parent = text->gameObject().parent())
            group = parent->GetComponent<engine::ugui::HorizontalOrVerticalLayoutGroup>();
    if (!group) co_return;
    engine::Ref<engine::Component> keep(group);
    group->spacing = 0;
    co_await engine::NextFrame{};
    // The group may be destroyed during the one-frame wait, hence the check on the reference. The
    // spacing ends at 1 whatever it was before.
    if (keep) group->spacing = 1;
}

void QZToastView::PopUp(const std::string& str, bool flip, float duration) {
    readRestingHeight();
    if (engine::ugui::Text* text = contentText.get()) text->setText(str);
    if (gameObject().activeInHierarchy()) StartCoroutine(relayout());
    engine::GameObject* panel = toast.get();
    if (!panel) {
        engine::Log::error("the toast view has no panel to move");
        return;
    }
    const float rest = yPos == kUnread ? 0 : yPos;
    // A flipped toast rests at the mirrored height, 200 becoming -200, but still rises upward.
    const float y = flip ? -rest : rest;
    // The text is already replaced by now; the flip and duration of this call are dropped while a
    // toast runs.
    if (running) return;
    running = true;

    namespace tw = engine::tween;
    engine::Transform& tr = panel->transform();
    engine::Vec3 p = tr.localPosition();
    // With a resting height of 100 the panel starts at 70, settles at 100 and leaves towards 130.
    tr.setLocalPosition({p.x, y - kRise, p.z});
    engine::ugui::CanvasGroup* group = canvasGroup.get();
    auto fade = [this, group](float to, float seconds) {
        return tw::to([group] { return group->alpha(); }, [group](float a) { group->setAlpha(a); }, to, seconds)
            .setTarget(group, gameObject());
    };
    if (group) {
        group->setAlpha(0);
        fade(1, kFade);
        // The delay counts from the call, not from the end of the fade-in: a duration of 2 leaves
        // 1.7 s at full alpha.
        fade(0, kFade).setDelay(duration);
    }
    tw::localMove(tr, {p.x, y, p.z}, kFade);
    engine::Ref<QZToastView> self(this);
    tw::localMove(tr, {p.x, y + kRise, p.z}, kFade).setDelay(duration).onComplete([self] {
        if (QZToastView* view = self.get()) view->running = false;
    });
}

void QZAdLoadView::OnEnable() {
    curTime = 0;
    curCount = 0;
    if (engine::ugui::Text* label = text.get()) label->setText(kText);
}

void QZAdLoadView::Update() {
    curTime += engine().time().deltaTime;
    if (curTime < interval) return;
    // Counts 0, 1, 2, 3 and back to 0, one dot per count; at an interval of 0.5 s the label
    // repeats about every 2 s.
    curCount = curCount + 1 > 3 ? 0 : curCount + 1;
    std::string shown = kText;
    shown.append(static_cast<std::size_t>(curCount), '.');
    if (engine::ugui::Text* label = text.get()) label->setText(shown);
    curTime = 0;
}

void ZOZIVCommon::ShowLoading() { SDKUIManager::Instance().ShowView(SceneType::Loading, nullptr); }

void ZOZIVCommon::HideLoading() { SDKUIManager::Instance().HideView(SceneType::Loading); }

}  // namespace catmerge
