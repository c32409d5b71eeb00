// SPDX-License-Identifier: MIT
#include "reward/guides/qz_guide_view.h"

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/tween.h"
#include "engine/ugui/canvas.h"
#include "engine/ugui/rect_transform.h"
#include "reward/view/sdk_ui_manager.h"

namespace catmerge {

namespace {

// Opens the guides and gives them a shared way to lift a control, point a hand at it and take over
// its next click. openView returns null when the UI manager yields no object or the object lacks
// the guide component, and the ShowView functions pass that on. The borrowed button and its own
// click event travel together in m_held, and a tap, another ShowButton, close or OnDestroy returns
// them through giveBack. Guides shown once test a preference flag before opening and set it when
// finished.
template <class View>
View* openView(SceneCommonType key) {
    engine::GameObject* object = SDKUIManager::Instance().ShowView(key, nullptr);
    View* view = object ? object->GetComponent<View>() : nullptr;
    if (object && !view)
        engine::Log::error("the view of " + std::string(toString(key)) + " carries no guide component of its kind");
    return view;
}

}  // namespace

engine::Vec3 QZGuideBaseView::worldPositionOf(const engine::GameObject& go) {
    // Rectangles follow their canvases lazily: bring the chain in line before reading.
    if (const auto* rect = engine::ugui::rectOf(go)) rect->sync();
    return go.transform().position();
}

void QZGuideBaseView::moveTo(engine::GameObject& go, const engine::GameObject& control) {
    const engine::Vec3 at = worldPositionOf(control);
    // The moved object's own rectangle is brought up to date before its position is written, so
    // the write starts from a settled layout.
    if (const auto* rect = engine::ugui::rectOf(go)) rect->sync();
    go.transform().setPosition(at);
}

std::string QZGuideBaseView::completionKey(std::string_view kind) {
    return std::string(kCompletionKeyPrefix) + std::string(kind);
}

bool QZGuideBaseView::isCompleted(std::string_view kind) {
    // A key that was never written reads as 0, so an unknown kind counts as not completed.
    return engine::Prefs::current().GetInt(completionKey(kind), 0) == 1;
}

void QZGuideBaseView::markCompleted(std::string_view kind) { engine::Prefs::current().SetInt(completionKey(kind), 1); }

void QZGuideBaseView::Awake() {
    engine::Ref<QZGuideBaseView> self(this);
    if (auto* b = nextBtn.get())
        b->onClick.AddListener([self] {
            if (QZGuideBaseView* v = self.get()) v->OnNextGuideClick();
        });
    if (auto* b = closeBtn.get())
        b->onClick.AddListener([self] {
            if (QZGuideBaseView* v = self.get()) v->CloseView();
        });
    // Runs after both listeners are attached, so a derived guide finds its buttons wired.
    onGuideAwake();
}

void QZGuideBaseView::OnDestroy() {
    // The button goes back before the derived hook runs, so onGuideDestroy finds the page's
    // listeners restored.
    releaseButton();
    onGuideDestroy();
}

void QZGuideBaseView::CloseView() {
    // The lock stops this path only. Code that must end the guide regardless calls close directly,
    // as the daily bonus guide does.
    if (isLockView) return;
    close();
}

void QZGuideBaseView::close() {
    // Gives the button back at once instead of waiting for OnDestroy, whose own release then finds
    // m_held empty and does nothing.
    releaseButton();
    Destroy();
}

int QZGuideBaseView::sortingOrder() const {
    const auto* canvas = GetComponent<engine::ugui::Canvas>();
    return canvas ? canvas->sortingOrder() : 0;
}

void QZGuideBaseView::ShowButton(engine::ugui::Button* btn, std::function<void()> onClick) {
    if (!btn) return;
    // Must come before the click event is moved out. If the same button is shown twice, its
    // onClick still holds the guide's listener, which would otherwise be kept as the page's own.
    releaseButton();
    engine::GameObject& object = btn->gameObject();
    AddCanvasComponent(&object, sortingOrder());
    AddRaycaster(&object);
    m_held = Held{engine::Ref<engine::ugui::Button>(btn), std::move(btn->onClick)};
    btn->onClick = engine::ugui::Button::ButtonClickedEvent{};
    engine::Ref<QZGuideBaseView> self(this);
    btn->onClick.AddListener([self, onClick = std::move(onClick)] {
        QZGuideBaseView* guide = self.get();
        if (!guide || !guide->m_held) return;
        // Taken out of the guide before anything is invoked: a page listener may close or destroy
        // the guide, and releaseButton must then find nothing left to return. The guide is not
        // touched after this.
        Held held = std::move(*guide->m_held);
        guide->m_held.reset();
        // The page's own listeners first, so the page reacts as it always does.
        held.own.Invoke();
        // The loan is over before the guide's action runs, so the action finds m_held empty and
        // the page's listeners in place.
        giveBack(held);
        if (onClick) onClick();
    });
}

void QZGuideBaseView::releaseButton() {
    if (!m_held) return;
    Held held = std::move(*m_held);
    m_held.reset();
    giveBack(held);
}

void QZGuideBaseView::giveBack(Held& held) {
    engine::ugui::Button* button = held.button.get();
    if (!button) return;
    button->onClick = std::move(held.own);
    // A button that is being destroyed still gets its listeners back, but its canvas and raycaster
    // are left to go with it.
    if (!button->gameObject().isDestroying()) RemoveCanvasComponent(&button->gameObject());
}

void QZGuideBaseView::ShowObject(engine::GameObject* go, int addLayer) {
    if (!go) return;
    go->SetActive(true);
    AddCanvasComponent(go, sortingOrder() + addLayer);
}

void QZGuideBaseView::AddCanvasComponent(engine::GameObject* go, int canvasLayer) {
    if (!go) return;
    auto* canvas = AddMissingComponent<engine::ugui::Canvas>(*go);
    canvas->setOverrideSorting(true);
    canvas->setSortingOrder(canvasLayer + 1);
}

void QZGuideBaseView::AddRaycaster(engine::GameObject* go) {
    if (go) AddMissingComponent<engine::ugui::GraphicRaycaster>(*go);
}

void QZGuideBaseView::RemoveCanvasComponent(engine::GameObject* go) {
    if (!go) return;
    if (auto* raycaster = go->GetComponent<engine::ugui::GraphicRaycaster>()) {
        // The raycaster goes before the canvas it depends on, and disabling stops each from acting
        // without waiting for its destruction.
        raycaster->setEnabled(false);
        engine::Destroy(raycaster);
    }
    if (auto* canvas = go->GetComponent<engine::ugui::Canvas>()) {
        canvas->setEnabled(false);
        engine::Destroy(canvas);
    }
}

void QZGuideBaseView::showHand(engine::GameObject* hand, const engine::GameObject& control, int addLayer) {
    if (!hand) return;
    // Placed before it is activated, so a hidden hand does not first appear at its old spot.
    moveTo(*hand, control);
    // With the guide at order 10 and addLayer 1, the hand gets 10 + 1 + 1 = 12 and draws above a
    // button that ShowButton lifted to 11.
    ShowObject(hand, addLayer);
    pulse(*hand);
}

void QZGuideBaseView::pulse(engine::GameObject& hand) {
    engine::Transform& t = hand.transform();
    // An endless pulse may still be running. It is killed and the scale reset, so pulses do not
    // pile up and the new one does not start from a half-grown hand.
    engine::tween::killTweensOf(&t);
    t.setLocalScale(engine::Vec3::one());
    engine::tween::scale(t, kHandPulseScale, kHandPulseSeconds)
        .setEase(engine::tween::Ease::Linear)
        .setLoops(engine::tween::kEndless, engine::tween::LoopType::Yoyo);
}

void QZGuideBaseView::hideHand(engine::GameObject* hand) {
    if (!hand) return;
    // The endless tween never completes by itself, so it is ended here; the scale reset removes
    // whatever phase it had reached.
    engine::tween::killTweensOf(&hand->transform());
    hand->transform().setLocalScale(engine::Vec3::one());
    hand->SetActive(false);
}

// ---- QZGuideView ----

QZGuideView* QZGuideView::ShowView() { return openView<QZGuideView>(SceneCommonType::GuideView); }

void QZGuideView::ShowButton(engine::ugui::Button* btn) {
    if (!btn) return;
    // The hand appears only at the end of the frame, while the button is borrowed right away, so
    // an early tap already counts.
    StartCoroutine(pointAt(engine::Ref<engine::ugui::Button>(btn)));
    engine::Ref<QZGuideView> self(this);
    ShowButton(btn, [self] {
        if (QZGuideView* v = self.get()) v->CloseView();
    });
}

engine::Routine QZGuideView::pointAt(engine::Ref<engine::ugui::Button> btn) {
    // The page may still be laying the button out in this frame.
    co_await engine::EndOfFrame{};
    engine::ugui::Button* b = btn.get();
    // The button may have been destroyed during the wait, in which case nothing is shown.
    if (!b) co_return;
    if (engine::GameObject* t = target.get()) moveTo(*t, b->gameObject());
    if (engine::GameObject* h = hand.get()) {
        pulse(*h);
        ShowObject(h, 1);
    }
}

// ---- QZGuideView_ButtonClick ----

QZGuideView_ButtonClick* QZGuideView_ButtonClick::ShowView(engine::ugui::Button* button) {
    auto* view = openView<QZGuideView_ButtonClick>(SceneCommonType::GuideView_ButtonClick);
    if (!view) return nullptr;
    view->guideButton = engine::Ref<engine::ugui::Button>(button);
    // If Start has already run, it did so before guideButton was set, so pointing is begun again
    // here. Otherwise Start will do it.
    if (view->started()) view->pointLater();
    return view;
}

void QZGuideView_ButtonClick::Start() { pointLater(); }

void QZGuideView_ButtonClick::OnNextGuideClick() { CloseView(); }

void QZGuideView_ButtonClick::pointLater() {
    // Cancels a wait still in progress, so a second call gives one hand after one full delay,
    // placed on the current button.
    StopAllCoroutines();
    hideHand(guideHand.get());
    StartCoroutine(showHandAfterDelay());
}

engine::Routine QZGuideView_ButtonClick::showHandAfterDelay() {
    co_await engine::WaitForSeconds(kHandDelaySeconds);
    engine::ugui::Button* b = guideButton.get();
    if (!b) {
        engine::Log::warning("the button-click guide has no button to point at");
        co_return;
    }
    showHand(guideHand.get(), b->gameObject(), 1);
}

// ---- QZGuideView_DailyBonus ----

QZGuideView_DailyBonus* QZGuideView_DailyBonus::ShowView() {
    if (isCompleted(kKind)) return nullptr;
    return openView<QZGuideView_DailyBonus>(SceneCommonType::GuideView_DailyBonus);
}

void QZGuideView_DailyBonus::OnNextGuideClick() {
    // Recorded here and not in ShowView, so a guide that goes away before this step is offered
    // again.
    markCompleted(kKind);
    close();
}

}  // namespace catmerge
