// SPDX-License-Identifier: MIT
// Small pieces the withdraw forms share: showing a panel, asking whether one
// shows, and binding a button to a handler of a form that may be gone by the
// time the button is pressed.
#pragma once

#include "engine/object.h"
#include "engine/ugui/selectable.h"

namespace catmerge::form_parts {

inline void setActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.get()) o->SetActive(active);
}

inline bool shown(const engine::Ref<engine::GameObject>& object) {
    engine::GameObject* o = object.get();
    return o && o->activeSelf();
}

// The click calls `handler` on `view` while the view lives; a missing button binds nothing.
template <class View>
void bindButton(const engine::Ref<engine::ugui::Button>& button, View* view, void (View::*handler)()) {
    engine::ugui::Button* b = button.get();
    if (!b) return;
    engine::Ref<View> self(view);
    b->onClick.AddListener([self, handler] {
        if (View* v = self.get()) (v->*handler)();
    });
}

}  // namespace catmerge::form_parts
