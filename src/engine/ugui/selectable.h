// SPDX-License-Identifier: MIT
// Selectables: buttons and toggles (input fields and dropdowns have their own headers).
//
// A selectable is interactable when its own flag is on and no enabled canvas
// group above it forbids interaction. A non-interactable one still receives the
// pointer (it covers what lies below) but does nothing with it. The colour
// transition tints the target graphic for the normal, pressed, selected and
// disabled states; the tint is refreshed every frame, so a canvas group that
// changes is seen at the next frame.
#pragma once

#include <vector>

#include "engine/object.h"
#include "engine/ugui/events.h"
#include "engine/ugui/graphic.h"

namespace engine::ugui {

enum class Transition { None, ColorTint };

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{245.0f / 255, 245.0f / 255, 245.0f / 255, 1};
    Color pressedColor{200.0f / 255, 200.0f / 255, 200.0f / 255, 1};
    Color selectedColor{245.0f / 255, 245.0f / 255, 245.0f / 255, 1};
    Color disabledColor{200.0f / 255, 200.0f / 255, 200.0f / 255, 0.5f};
    float colorMultiplier = 1;
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    bool interactable() const { return m_interactable; }
    void setInteractable(bool on);
    bool IsInteractable() const;
    bool IsActive() const { return isActiveAndEnabled(); }
    Graphic* targetGraphic() const { return m_targetGraphic.get(); }
    void setTargetGraphic(Graphic* g) { m_targetGraphic = Ref<Graphic>(g); }
    Transition transition = Transition::ColorTint;
    ColorBlock colors;

    bool isPressed() const { return m_pressed; }
    bool isSelected() const { return m_selected; }
    // Makes this the event system's selected object.
    void Select();

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnSelect(BaseEventData& data) override;
    void OnDeselect(BaseEventData& data) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

protected:
    void updateVisual();

private:
    bool m_interactable = true;
    Ref<Graphic> m_targetGraphic;
    bool m_pressed = false;
    bool m_selected = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    using ButtonClickedEvent = UIEvent<>;
    ButtonClickedEvent onClick;

    void OnPointerClick(PointerEventData& data) override;
    // What a click does: the listeners run when active and interactable.
    void Press();
};

class ToggleGroup;

enum class ToggleTransition { None, Fade };

class Toggle : public Selectable, public IPointerClickHandler {
public:
    using ToggleEvent = UIEvent<bool>;
    ToggleEvent onValueChanged;
    ToggleTransition toggleTransition = ToggleTransition::Fade;

    bool isOn() const { return m_isOn; }
    void setIsOn(bool on) { set(on, true); }
    void SetIsOnWithoutNotify(bool on) { set(on, false); }
    ToggleGroup* group() const { return m_group.get(); }
    void setGroup(ToggleGroup* group);
    // The checkmark: shown (renderer alpha 1) while on.
    Graphic* graphic() const { return m_graphic.get(); }
    void setGraphic(Graphic* g);

    void OnPointerClick(PointerEventData& data) override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class ToggleGroup;
    void set(bool on, bool notify);
    void showGraphic();

    bool m_isOn = true;
    Ref<ToggleGroup> m_group;
    Ref<Graphic> m_graphic;
};

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    // Turns every other toggle of the group off.
    void NotifyToggleOn(Toggle& toggle, bool sendCallback = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool sendCallback = true);
    void RegisterToggle(Toggle& toggle);
    void UnregisterToggle(Toggle& toggle);

    // Without switch-off, one toggle of the group is on once it starts.
    void Start() override;

private:
    std::vector<Ref<Toggle>> m_toggles;
};

}  // namespace engine::ugui
