// SPDX-License-Identifier: MIT
#include "engine/ugui/selectable.h"

#include <algorithm>

#include "engine/ugui/canvas.h"
#include "engine/ugui/event_system.h"

namespace engine::ugui {

// ---- selectable ----

void Selectable::setInteractable(bool on) {
    if (m_interactable == on) return;
    m_interactable = on;
    // The selection is given up only when the event system still points at this very object, so
    // another object's selection is never cleared from here. m_selected itself changes only in
    // OnSelect and OnDeselect.
    if (!on && m_selected)
        if (auto* es = EventSystem::current(); es && es->selectedGameObject() == &gameObject())
            es->setSelectedGameObject(nullptr);
    updateVisual();
}

bool Selectable::IsInteractable() const {
    // The object is tested first because the group check needs gameObject().
    return m_interactable && hasGameObject() && groupsAllowInteraction(gameObject());
}

void Selectable::Select() {
    if (auto* es = EventSystem::current()) es->setSelectedGameObject(&gameObject());
}

void Selectable::OnPointerDown(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    // A press is noted even while interaction is off. updateVisual tests interactability first, so
    // the pressed colour shows only if the control becomes interactable while the button is still
    // held.
    if (IsInteractable()) Select();
    m_pressed = true;
    updateVisual();
}

void Selectable::OnPointerUp(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    m_pressed = false;
    updateVisual();
}

void Selectable::OnSelect(BaseEventData&) {
    m_selected = true;
    updateVisual();
}

void Selectable::OnDeselect(BaseEventData&) {
    m_selected = false;
    updateVisual();
}

void Selectable::Awake() {
    if (!m_targetGraphic) m_targetGraphic = Ref<Graphic>(GetComponent<Graphic>());
}

void Selectable::OnEnable() { updateVisual(); }

void Selectable::OnDisable() {
    // Dropping the press keeps the control from coming back in its pressed colour when it is
    // enabled again. The selected flag stays as it was.
    m_pressed = false;
    updateVisual();
}

void Selectable::LateUpdate() { updateVisual(); }

void Selectable::updateVisual() {
    Graphic* g = m_targetGraphic.get();
    if (!g) return;
    if (transition != Transition::ColorTint) {
        // White replaces any state colour left from before, so the transition can be switched off
        // at run time.
        g->setTint(Color{1, 1, 1, 1});
        return;
    }
    // The first match wins: disabled beats pressed, and pressed beats selected. A control that is
    // both selected and held down shows pressedColor.
    Color c = !IsInteractable() ? colors.disabledColor
              : m_pressed       ? colors.pressedColor
              : m_selected      ? colors.selectedColor
                                : colors.normalColor;
    // The multiplier scales alpha too, and nothing is clamped here: the default disabledColor with
    // a multiplier of 2 gets alpha 0.5 * 2 = 1.
    float m = colors.colorMultiplier;
    g->setTint(Color{c.r * m, c.g * m, c.b * m, c.a * m});
}

// ---- button ----

void Button::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    Press();
}

void Button::Press() {
    if (!IsActive() || !IsInteractable()) return;
    onClick.Invoke();
}

// ---- toggle ----

void Toggle::setGroup(ToggleGroup* group) {
    // The old group is left first, so the toggle does not stay listed in two groups.
    if (ToggleGroup* old = m_group.get(); old && old != group) old->UnregisterToggle(*this);
    m_group = Ref<ToggleGroup>(group);
    // An inactive toggle only remembers its group here; OnEnable registers it later.
    if (group && hasGameObject() && isActiveAndEnabled()) {
        group->RegisterToggle(*this);
        if (m_isOn && group->isActiveAndEnabled()) group->NotifyToggleOn(*this);
    }
}

void Toggle::setGraphic(Graphic* g) {
    m_graphic = Ref<Graphic>(g);
    showGraphic();
}

void Toggle::set(bool on, bool notify) {
    if (m_isOn == on) return;
    // The new state is stored before the group is told. The others, turned off by NotifyToggleOn,
    // then find this one on and stay off.
    m_isOn = on;
    ToggleGroup* group = m_group.get();
    if (group && group->isActiveAndEnabled() && IsActive()) {
        // The last toggle on of a group without switch-off stays on.
        if (m_isOn || (!group->AnyTogglesOn() && !group->allowSwitchOff)) {
            // With A the only toggle on, turning A off finds none on, so A is set back on and the
            // event below carries true.
            m_isOn = true;
            group->NotifyToggleOn(*this, notify);
        }
    }
    showGraphic();
    if (notify) onValueChanged.Invoke(m_isOn);
}

void Toggle::showGraphic() {
    if (Graphic* g = m_graphic.get()) g->setRendererAlpha(m_isOn ? 1.0f : 0.0f);
}

void Toggle::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    if (!IsActive() || !IsInteractable()) return;
    setIsOn(!m_isOn);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = m_group.get()) {
        g->RegisterToggle(*this);
        // When several toggles of an active group start on, the last one enabled stays on and
        // turns the earlier ones off.
        if (m_isOn && g->isActiveAndEnabled()) g->NotifyToggleOn(*this);
    }
    showGraphic();
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (ToggleGroup* g = m_group.get()) g->UnregisterToggle(*this);
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = m_group.get()) g->UnregisterToggle(*this);
}

// ---- toggle group ----

void ToggleGroup::RegisterToggle(Toggle& toggle) {
    for (auto& t : m_toggles)
        if (t.get() == &toggle) return;
    m_toggles.emplace_back(&toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
    // The same pass also drops empty references. Removing a toggle that is not listed does
    // nothing, so OnDestroy may repeat what OnDisable did.
    m_toggles.erase(std::remove_if(m_toggles.begin(), m_toggles.end(),
                                   [&](const Ref<Toggle>& t) { return !t || t.get() == &toggle; }),
                    m_toggles.end());
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool sendCallback) {
    // Works on a copy, because a value listener may register or unregister toggles during the
    // loop.
    auto snapshot = m_toggles;
    for (auto& r : snapshot) {
        Toggle* t = r.get();
        if (!t || t == &toggle) continue;
        if (sendCallback)
            t->setIsOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(m_toggles.begin(), m_toggles.end(), [](const Ref<Toggle>& t) { return t && t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& t : m_toggles)
        if (t && t->isOn()) out.push_back(t.get());
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    bool old = allowSwitchOff;
    // Without this the last toggle on would switch itself back on in Toggle::set. Listeners called
    // during the loop see the flag as true.
    allowSwitchOff = true;
    auto snapshot = m_toggles;
    for (auto& r : snapshot)
        if (Toggle* t = r.get()) {
            if (sendCallback)
                t->setIsOn(false);
            else
                t->SetIsOnWithoutNotify(false);
        }
    allowSwitchOff = old;
}

void ToggleGroup::Start() {
    if (!allowSwitchOff && !AnyTogglesOn())
        for (auto& t : m_toggles)
            if (t) {
                // The first live toggle in registration order is chosen; a group without toggles
                // stays as it is.
                t->setIsOn(true);
                break;
            }
}

}  // namespace engine::ugui
