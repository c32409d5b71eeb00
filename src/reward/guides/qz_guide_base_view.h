// SPDX-License-Identifier: MIT
// QZGuideBaseView: the base of the guides, overlays that teach a control.
//
// A guide's template draws the covering layer on its own canvas, at the
// sorting order L its row gives. Lifting an object gives it a canvas of its own
// with overridden sorting above L, so that it draws (and takes taps) above the
// covering layer; un-lifting takes that canvas and its raycaster away again.
//
// ShowButton lifts a button and hijacks its next tap: the button's own click
// listeners are kept aside and one listener takes their place. The tap runs the
// kept listeners (the control does its normal work), then the guide's action,
// then lowers the button and puts its own listeners back. A guide that goes
// before the tap (closed, destroyed with its scene) also puts them back and
// lowers the button, so a hijacked control never loses its work.
#pragma once

#include <functional>

#include "engine/object.h"
#include "engine/ugui/events.h"
#include "reward/view/qz_view.h"

namespace engine::ugui {
class Button;
class Canvas;
class GraphicRaycaster;
}  // namespace engine::ugui

namespace catmerge {

class QZGuideBaseView : public QZCommonView {
public:
    // The sorting order L of the guide's own canvas (0 without one).
    int GuideSortingOrder() const;

    void ShowButton(engine::ugui::Button* btn, std::function<void()> onClick);
    // Activates `go` and lifts it to sorting order L + addLayer + 1.
    void ShowObject(engine::GameObject* go, int addLayer);
    // A canvas (the object's own or a new one) with overridden sorting and
    // order canvasLayer + 1; null for no object.
    static engine::ugui::Canvas* AddCanvasComponent(engine::GameObject* go, int canvasLayer);
    static engine::ugui::GraphicRaycaster* AddRaycaster(engine::GameObject* go);
    // Disables and destroys the object's raycaster and canvas, each when there is one.
    static void RemoveCanvasComponent(engine::GameObject* go);

    template <class T>
    static T* AddMissingComponent(engine::GameObject& go) {
        if (T* found = go.GetComponent<T>()) return found;
        return go.AddComponent<T>();
    }

    // Whether a button is held by ShowButton right now.
    bool HoldsButton() const { return static_cast<bool>(m_heldButton); }

    void OnDestroy() override;

private:
    // Puts the held button's own listeners back and lowers it.
    void releaseButton();

    engine::Ref<engine::ugui::Button> m_heldButton;
    engine::ugui::UIEvent<> m_keptClick;
};

}  // namespace catmerge
