// SPDX-License-Identifier: MIT
#include "reward/guides/qz_guide_base_view.h"

#include "engine/ugui/canvas.h"
#include "engine/ugui/selectable.h"

namespace catmerge {

namespace ugui = engine::ugui;

// Lifts objects above a guide's covering layer and borrows one button's click until it is tapped
// or the guide goes. ShowButton adds a canvas and a raycaster, moves the button's click event into
// m_keptClick and puts one listener in its place. releaseButton undoes this after the tap, before
// another button is borrowed and in OnDestroy. m_heldButton and m_keptClick describe one loan and
// must change together.
int QZGuideBaseView::GuideSortingOrder() const {
    const auto* canvas = GetComponent<ugui::Canvas>();
    return canvas ? canvas->sortingOrder() : 0;
}

ugui::Canvas* QZGuideBaseView::AddCanvasComponent(engine::GameObject* go, int canvasLayer) {
    if (go == nullptr) return nullptr;
    auto* canvas = AddMissingComponent<ugui::Canvas>(*go);
    canvas->setEnabled(true);
    canvas->setOverrideSorting(true);
    // With the guide at order 10, a button from ShowButton gets 11, and an object shown with
    // addLayer 1 gets 12.
    canvas->setSortingOrder(canvasLayer + 1);
    return canvas;
}

ugui::GraphicRaycaster* QZGuideBaseView::AddRaycaster(engine::GameObject* go) {
    if (go == nullptr) return nullptr;
    auto* raycaster = AddMissingComponent<ugui::GraphicRaycaster>(*go);
    raycaster->setEnabled(true);
    return raycaster;
}

void QZGuideBaseView::RemoveCanvasComponent(engine::GameObject* go) {
    if (go == nullptr) return;
    // The raycaster goes before the canvas it works through. Each is disabled first, so it stops
    // acting at once whenever Destroy takes effect.
    if (auto* raycaster = go->GetComponent<ugui::GraphicRaycaster>()) {
        raycaster->setEnabled(false);
        engine::Destroy(raycaster);
    }
    if (auto* canvas = go->GetComponent<ugui::Canvas>()) {
        canvas->setEnabled(false);
        engine::Destroy(canvas);
    }
}

void QZGuideBaseView::ShowObject(engine::GameObject* go, int addLayer) {
    if (go == nullptr) return;
    go->SetActive(true);
    AddCanvasComponent(go, GuideSortingOrder() + addLayer);
}

void QZGuideBaseView::ShowButton(ugui::Button* btn, std::function<void()> onClick) {
    if (btn == nullptr) return;
    // One button at a time: a second hijack first gives the first one back.
    releaseButton();
    engine::GameObject& object = btn->gameObject();
    AddCanvasComponent(&object, GuideSortingOrder());
    AddRaycaster(&object);
    m_heldButton = engine::Ref<ugui::Button>(btn);
    m_keptClick = std::move(btn->onClick);
    btn->onClick = ugui::UIEvent<>();
    btn->onClick.AddListener([self = engine::Ref<QZGuideBaseView>(this), onClick = std::move(onClick)] {
        QZGuideBaseView* guide = self.get();
        if (guide == nullptr) return;
        // The button's own work first, as if no guide were there.
        ugui::UIEvent<> own = guide->m_keptClick;
        // Invoked on a copy, because a listener may destroy the guide, and OnDestroy then moves
        // m_keptClick away. That is also why self is asked again below.
        own.Invoke();
        if (onClick) onClick();
        if ((guide = self.get()) != nullptr) guide->releaseButton();
    });
}

void QZGuideBaseView::releaseButton() {
    ugui::Button* btn = m_heldButton.get();
    m_heldButton.reset();
    // The button is gone, so its kept listeners have nowhere to return to and are dropped.
    if (btn == nullptr) {
        m_keptClick.RemoveAllListeners();
        return;
    }
    btn->onClick = std::move(m_keptClick);
    m_keptClick = ugui::UIEvent<>();
    RemoveCanvasComponent(&btn->gameObject());
}

void QZGuideBaseView::OnDestroy() { releaseButton(); }

}  // namespace catmerge
