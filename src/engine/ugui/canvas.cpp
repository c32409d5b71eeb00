// SPDX-License-Identifier: MIT
#include "engine/ugui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/ugui/rect_transform.h"

namespace engine::ugui {

namespace {

// Works out how canvases are scaled, placed, sorted and faded from the screen size, their settings
// and the objects above them. Scale and event camera are taken from the root canvas, so nested
// canvases defer to it, while sorting stops at the nearest canvas that overrides it.
// `rootPlacement` combines the scale factor with the camera's units per pixel. Canvas groups are
// gathered by a similar climb from an object to its ancestors. This limit bounds each such climb,
// so it ends even if parent links formed a loop.
constexpr int kMaxChain = 256;

std::vector<std::string>& layerNames() {
    static std::vector<std::string> names{"Default"};
    return names;
}

// Each side is at least 1, so a zero-sized screen cannot cause a division by zero in
// `unitsPerPixel`.
Vec2 screenSize(const Engine& engine) {
    auto& s = const_cast<Engine&>(engine).screen();
    return {static_cast<float>(std::max(1, s.width)), static_cast<float>(std::max(1, s.height))};
}

}  // namespace

// ---- sorting layers ----

void SortingLayers::set(std::vector<std::string> names) {
    // `index()` falls back on "Default", so the list must contain it. It goes to the bottom if
    // absent: {"UI"} becomes {"Default", "UI"}.
    if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
    layerNames() = std::move(names);
}

const std::vector<std::string>& SortingLayers::names() { return layerNames(); }

int SortingLayers::index(std::string_view name) {
    auto& names = layerNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    auto def = std::find(names.begin(), names.end(), "Default");
    return static_cast<int>(def - names.begin());
}

// ---- camera ----

float Camera::unitsPerPixel() const { return 2 * m_orthographicSize / screenSize(engine()).y; }

// The screen centre maps to the camera's position. With size 5 on a screen 1000 pixels high a
// pixel is 0.01 units, so a point 100 pixels right of centre lies 1 unit right of the camera.
// Rotation is not taken into account.
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Vec2 s = screenSize(engine());
    float upp = unitsPerPixel();
    Vec3 cam = transform().position();
    return {cam.x + (screen.x - s.x / 2) * upp, cam.y + (screen.y - s.y / 2) * upp, cam.z + screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec2 s = screenSize(engine());
    float upp = unitsPerPixel();
    Vec3 cam = transform().position();
    return {(world.x - cam.x) / upp + s.x / 2, (world.y - cam.y) / upp + s.y / 2, world.z - cam.z};
}

// Considers just the one object the tag lookup returns; if its camera is missing or inactive the
// result is null, with no search for another.
Camera* Camera::main() {
    GameObject* g = GameObject::FindWithTag("MainCamera");
    if (!g) return nullptr;
    Camera* c = g->GetComponent<Camera>();
    return c && c->isActiveAndEnabled() ? c : nullptr;
}

// ---- canvas ----

int Canvas::sortingLayerID() const { return SortingLayers::index(m_sortingLayer); }

bool Canvas::isRootCanvas() const {
    if (!hasGameObject()) return true;
    int guard = 0;
    for (GameObject* g = gameObject().parent(); g && guard < kMaxChain; g = g->parent(), ++guard)
        if (g->GetComponent<Canvas>()) return false;
    return true;
}

// The climb goes on after a match, so the topmost canvas wins, not the nearest.
Canvas* Canvas::rootCanvas() const {
    Canvas* top = const_cast<Canvas*>(this);
    if (!hasGameObject()) return top;
    int guard = 0;
    for (GameObject* g = gameObject().parent(); g && guard < kMaxChain; g = g->parent(), ++guard)
        if (auto* c = g->GetComponent<Canvas>()) top = c;
    return top;
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    if (root != this) return root->scaleFactor();
    // A world-space root ignores both its scaler and its own factor.
    if (root->m_renderMode == RenderMode::WorldSpace) return 1;
    if (hasGameObject())
        if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled())
            return scaler->scaleFactorFor(screenSize(engine()));
    return m_scaleFactor;
}

Camera* Canvas::eventCamera() const {
    const Canvas* root = rootCanvas();
    if (root->m_renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
    Camera* cam = root->m_camera.get();
    // Only world space falls back on the main camera. A camera canvas without a camera returns
    // null and is then treated like an overlay, with pixels as world units.
    if (!cam && root->m_renderMode == RenderMode::WorldSpace) cam = Camera::main();
    return cam;
}

// Plain nested canvases are passed over: for root > A (overriding) > B > this one, the result is
// A.
const Canvas* Canvas::sortingCanvas() const {
    if (!hasGameObject() || m_overrideSorting) return this;
    int guard = 0;
    for (GameObject* g = gameObject().parent(); g && guard < kMaxChain; g = g->parent(), ++guard)
        if (auto* c = g->GetComponent<Canvas>())
            if (c->m_overrideSorting || c->isRootCanvas()) return c;
    return this;
}

Vec3 Canvas::screenToWorld(Vec2 screen) const {
    const Canvas* root = rootCanvas();
    Camera* cam = root->eventCamera();
    if (!cam) return {screen.x, screen.y, 0};
    return cam->ScreenToWorldPoint({screen.x, screen.y, root->m_planeDistance});
}

Vec2 Canvas::worldToScreen(Vec3 world) const {
    Camera* cam = rootCanvas()->eventCamera();
    if (!cam) return {world.x, world.y};
    Vec3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
}

// Meant for a root canvas, as it reads its own mode and camera. An overlay on a 1920x1080 screen
// with factor 2 gets size 960x540, centre (960, 540) and scale 2, which again covers 1920x1080
// pixels.
Canvas::Placement Canvas::rootPlacement() const {
    Vec2 screen = hasGameObject() ? screenSize(engine()) : Vec2{1080, 1920};
    float sf = scaleFactor();
    // Written as a negated comparison so that NaN is caught as well as zero and negative factors.
    if (!(sf > 0) || !std::isfinite(sf)) sf = 1;
    Placement p;
    p.size = {screen.x / sf, screen.y / sf};
    Camera* cam = m_renderMode == RenderMode::ScreenSpaceCamera ? m_camera.get() : nullptr;
    if (cam) {
        Vec3 c = cam->transform().position();
        p.center = {c.x, c.y, c.z + m_planeDistance};
        // Converts canvas units to pixels, then to world units: factor 2 at 0.01 units per pixel
        // gives 0.02.
        p.scale = sf * cam->unitsPerPixel();
    } else {
        p.center = {screen.x / 2, screen.y / 2, 0};
        p.scale = sf;
    }
    return p;
}

// ---- scaler ----

float CanvasScaler::scaleFactorFor(Vec2 screen) const {
    switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize: return scaleFactor > 0 ? scaleFactor : 1;
    case ScaleMode::ConstantPhysicalSize: return 1;
    case ScaleMode::ScaleWithScreenSize: {
        if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
        float wr = screen.x / referenceResolution.x, hr = screen.y / referenceResolution.y;
        switch (screenMatchMode) {
        // On 1600x600 with reference 800x600 the ratios are 2 and 1. `Expand` takes 1, for a
        // canvas of 1600x600, never smaller than the reference; `Shrink` takes 2, for 800x300,
        // never larger.
        case ScreenMatchMode::Expand: return std::min(wr, hr);
        case ScreenMatchMode::Shrink: return std::max(wr, hr);
        case ScreenMatchMode::MatchWidthOrHeight: {
            float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            // Blending logarithms treats doubling and halving as equal and opposite: ratios 2 and
            // 0.5 at match 0.5 give 1, where a plain average would give 1.25.
            float logW = std::log2(wr), logH = std::log2(hr);
            return std::pow(2.0f, logW + (logH - logW) * m);
        }
        }
    }
    }
    return 1;
}

// ---- canvas groups ----

void CanvasGroup::setAlpha(float a) { m_alpha = std::clamp(std::isfinite(a) ? a : 1.0f, 0.0f, 1.0f); }

float groupAlpha(const GameObject& obj) {
    float alpha = 1;
    int guard = 0;
    for (const GameObject* g = &obj; g && guard < kMaxChain; g = g->parent(), ++guard) {
        bool stop = false;
        // All groups on an object count, even after one that ignores its parents; the climb stops
        // only after the whole object. Disabled groups neither fade nor stop it. Alphas 0.5 on the
        // object and 0.5 on its parent give 0.25, or 0.5 if the lower group ignores parents.
        for (auto* group : g->GetComponents<CanvasGroup>()) {
            if (!group->enabled()) continue;
            alpha *= group->alpha();
            if (group->ignoreParentGroups) stop = true;
        }
        if (stop) break;
    }
    return alpha;
}

bool groupsAllowInteraction(const GameObject& obj) {
    int guard = 0;
    for (const GameObject* g = &obj; g && guard < kMaxChain; g = g->parent(), ++guard) {
        bool stop = false;
        for (auto* group : g->GetComponents<CanvasGroup>()) {
            if (!group->enabled()) continue;
            // Tested before `ignoreParentGroups`, so a group that ignores its parents can still
            // block its own subtree, while an interactable one shields it from blocking groups
            // above.
            if (!group->interactable) return false;
            if (group->ignoreParentGroups) stop = true;
        }
        if (stop) break;
    }
    return true;
}

}  // namespace engine::ugui
