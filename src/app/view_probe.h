// SPDX-License-Identifier: MIT
// Small readers the reward views' script commands share: the live view of a
// key, a button's object, and numbers and points rounded for JSON results.
#pragma once

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ugui/graphic.h"
#include "reward/view/overlays.h"
#include "reward/view/sdk_ui_manager.h"

namespace app {

// The view component of the key's live view; null when none is up (or it is going).
template <class View>
View* liveView(catmerge::SceneType key) {
    engine::GameObject* object = catmerge::SDKUIManager::Instance().GetView(key);
    return object && !object->isDestroying() ? object->GetComponent<View>() : nullptr;
}

template <class Component>
engine::GameObject* objectOf(const engine::Ref<Component>& component) {
    Component* c = component.get();
    return c ? &c->gameObject() : nullptr;
}

inline double rounded(double v) { return std::round(v * 1000) / 1000; }

inline nlohmann::ordered_json xy(engine::Vec3 p) { return nlohmann::ordered_json::array({rounded(p.x), rounded(p.y)}); }

// {"text","running"} of the reward layer's toast; null before the first toast.
inline nlohmann::ordered_json rewardToastJson() {
    catmerge::QZToastView* view = catmerge::QZToastView::Instance();
    if (!view) return nullptr;
    nlohmann::ordered_json toast = nlohmann::ordered_json::object();
    toast["text"] = view->contentText ? view->contentText->text() : std::string();
    toast["running"] = view->running;
    return toast;
}

// {"shown","text"} of a row object and its text (null parts when unbound).
inline nlohmann::ordered_json textRow(const engine::Ref<engine::GameObject>& row,
                                      const engine::Ref<engine::ugui::Text>& text) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["shown"] = row && row->activeSelf();
    out["text"] = text ? nlohmann::ordered_json(text->text()) : nlohmann::ordered_json();
    return out;
}

}  // namespace app
