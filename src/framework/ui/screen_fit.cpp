// SPDX-License-Identifier: MIT
#include "framework/ui/screen_fit.h"

#include <cmath>
#include <cstdio>

#include "engine/engine.h"
#include "engine/gui/gcomponent.h"
#include "engine/gui/panel.h"
#include "engine/log.h"
#include "engine/ugui/canvas.h"

namespace catmerge {

namespace {
// Small components that adapt the view at run time: a button that shrinks or grows while pressed,
// corrections of camera and panel for the screen size, a frame-rate meter and an object that keeps
// turning toward the main camera. They share no state; the screen corrections run once, in Awake
// or Start, and do not follow a later resize.
constexpr float kDegrees = 57.29577951308232f;
}

// ---- ButtonCustom ----

void ButtonCustom::OnPointerDown(engine::ugui::PointerEventData& data) {
    Button::OnPointerDown(data);
    if (isOpenClickScale) scaleTo(pressScale);
}

void ButtonCustom::OnPointerUp(engine::ugui::PointerEventData& data) {
    Button::OnPointerUp(data);
    if (isOpenClickScale) scaleTo(engine::Vec3::one());
}

void ButtonCustom::scaleTo(engine::Vec3 target) {
    // Ends a press tween still running, so that it does not compete with the release tween for the
    // same scale.
    m_scaleTween.kill();
    m_scaleTween = engine::tween::scale(transform(), target, scaleDuration);
}

// ---- CameraAdapter ----

void CameraAdapter::Awake() {
    const auto& screen = engine().screen();
    if (screen.height <= 0) return;
    float aspect = static_cast<float>(screen.width) / static_cast<float>(screen.height);
    // Only screens narrower than the design are corrected.
    if (!(aspect < kDesignAspect) || aspect <= 0) return;
    auto* camera = GetComponent<engine::ugui::Camera>();
    if (!camera) {
        engine::Log::warning("CameraAdapter: no camera on \"" + gameObject().name() + "\"");
        return;
    }
    // The visible width is proportional to size * aspect, so at half the design aspect the size
    // doubles and the width stays the same.
    camera->setOrthographicSize(camera->orthographicSize() * (kDesignAspect / aspect));
}

// ---- UIPanelFixScreen ----

void UIPanelFixScreen::Start() {
    auto* panel = GetComponent<engine::gui::UIPanel>();
    if (!panel) return;
    engine::gui::GComponent* root = panel->ui();
    // The panel may not have built its UI yet, and the width is needed below.
    if (!root) root = panel->createUI();
    if (!root || root->width() <= 0) return;
    const auto& screen = engine().screen();
    // A root 1080 wide on a 540-pixel screen gets 0.5 on both axes, which keeps its proportions.
    float factor = static_cast<float>(screen.width) / root->width();
    root->setScale(factor, factor);
    root->setPivot(0.5f, 0.5f, true);
    root->setPosition(static_cast<float>(screen.width / 2), static_cast<float>(screen.height / 2));
}

// ---- FpsViewer ----

std::string FpsViewer::labelText() const {
    // Fits the longest float: 4 label characters, a sign, 39 digits, the point, 2 decimals and the
    // closing null make 48.
    char buf[48];
    std::snprintf(buf, sizeof buf, "FPS:%.2f", static_cast<double>(f_Fps));
    return buf;
}

void FpsViewer::Start() {
    f_LastInterval = static_cast<float>(engine().time().realtimeSinceStartup);
    i_Frames = 0;
}

void FpsViewer::Update() {
    ++i_Frames;
    float now = static_cast<float>(engine().time().realtimeSinceStartup);
    if (now > f_LastInterval + f_UpdateInterval) {
        // An average over the elapsed interval: 30 frames in 0.5 s give 60.
        f_Fps = static_cast<float>(i_Frames) / (now - f_LastInterval);
        i_Frames = 0;
        f_LastInterval = now;
    }
}

// ---- Text3DController ----

void Text3DController::Start() {
    // Looked up once; without such an object, or after it is destroyed, Update does nothing.
    _mainCamera = engine::Ref<engine::GameObject>(engine::GameObject::FindWithTag("MainCamera"));
}

void Text3DController::Update() {
    engine::GameObject* camera = _mainCamera.get();
    if (!camera) return;
    engine::Vec3 d = camera->transform().position() - transform().position();
    float flat = std::sqrt(d.x * d.x + d.z * d.z);
    // At the camera's own position there is no direction to face, so the last rotation is kept.
    if (flat < 1e-6f && std::fabs(d.y) < 1e-6f) return;
    float yaw = std::atan2(d.x, d.z) * kDegrees;
    // An offset of (0, 1, 1) gives yaw 0 and pitch -45: a camera above needs a negative pitch.
    float pitch = -std::atan2(d.y, flat) * kDegrees;
    transform().setEulerAngles({pitch, yaw, 0});
}

}  // namespace catmerge
