// SPDX-License-Identifier: MIT
// Small components that scene data and view templates attach to objects, each
// doing one fixed job on the object it sits on:
//   ButtonCustom      a button of the component UI that shrinks while pressed
//   CameraAdapter     a camera that widens its view on screens narrower than 9:16
//   UIPanelFixScreen  a toolkit panel scaled to the screen width and centred
//   FpsViewer         a frame-rate readout
//   Text3DController  an object that keeps facing the camera tagged "MainCamera"
// None is created by code. registerFrameworkComponents() adds them, the
// recycling list of infinite_list.h and the pooled-object marker GAircraft to a
// template registry under their class names.
//
// The stand-in cameras are orthographic, so CameraAdapter widens the view by
// scaling the orthographic size by the factor a perspective camera would apply
// to its vertical field of view. The engine has no immediate-mode UI pass, so
// FpsViewer offers its label (text and rectangle) for whoever draws it.
#pragma once

#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/template.h"
#include "engine/tween.h"
#include "engine/ugui/selectable.h"

namespace catmerge {

class ButtonCustom : public engine::ugui::Button {
public:
    bool isOpenClickScale = false;
    engine::Vec3 pressScale{0.8f, 0.8f, 0.8f};
    float scaleDuration = 0.2f;

    void OnPointerDown(engine::ugui::PointerEventData& data) override;
    void OnPointerUp(engine::ugui::PointerEventData& data) override;

private:
    void scaleTo(engine::Vec3 target);
    // The running scale tween: a release during the press tween replaces it.
    engine::tween::Tween m_scaleTween;
};

class CameraAdapter : public engine::Component {
public:
    static constexpr float kDesignAspect = 0.5625f;
    void Awake() override;
};

class UIPanelFixScreen : public engine::Component {
public:
    void Start() override;
};

class FpsViewer : public engine::Component {
public:
    float f_UpdateInterval = 0.5f;
    float f_LastInterval = 0;
    int i_Frames = 0;
    float f_Fps = 0;

    static constexpr engine::Rect kLabelRect{0, 100, 2000, 200};
    // "FPS:" and the last measured rate with two decimals.
    std::string labelText() const;

    void Start() override;
    void Update() override;
};

class Text3DController : public engine::Component {
public:
    engine::Ref<engine::GameObject> _mainCamera;

    void Start() override;
    void Update() override;
};

// Registers the framework's template component types (idempotent). The types
// they extend ("Button", "ScrollRect") are registered first.
void registerFrameworkComponents(engine::ComponentRegistry& registry = engine::ComponentRegistry::global());

}  // namespace catmerge
