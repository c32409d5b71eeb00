// SPDX-License-Identifier: MIT
// Canvases, their scaler, canvas groups, the graphic raycaster flag and the camera.
//
// A root canvas (no canvas above it) in a screen-space mode covers the screen:
// its rectangle is screen size / scale factor, centred. Under an overlay canvas
// (or a camera canvas without a camera) world units are screen pixels; under a
// camera canvas they are the camera's world units, the canvas placed
// `planeDistance` in front of it. Cameras are orthographic and look down +z.
//
// Sorting: canvases are drawn (and hit) by sort key: overlay canvases above
// camera ones, then camera depth, sorting layer (SortingLayers order), sorting
// order, then the order in which they appear in the scene. A nested canvas sorts
// with its parent unless it overrides sorting.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine::ugui {

class RectTransform;

// The project's sorting layers, bottom first. An unknown name sorts as "Default".
class SortingLayers {
public:
    static void set(std::vector<std::string> names);
    static const std::vector<std::string>& names();
    static int index(std::string_view name);
};

class Camera : public Component {
public:
    float orthographicSize() const { return m_orthographicSize; }
    void setOrthographicSize(float size) { m_orthographicSize = size > 0 ? size : m_orthographicSize; }
    float depth() const { return m_depth; }
    void setDepth(float depth) { m_depth = depth; }
    Color backgroundColor() const { return m_background; }
    void setBackgroundColor(Color c) { m_background = c; }

    // World units per screen pixel.
    float unitsPerPixel() const;
    // z of a screen point is the distance in front of the camera.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;

    // The active camera of an object tagged "MainCamera", or null.
    static Camera* main();

private:
    float m_orthographicSize = 5;
    float m_depth = 0;
    Color m_background{0, 0, 0, 1};
};

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
public:
    RenderMode renderMode() const { return m_renderMode; }
    void setRenderMode(RenderMode mode) { m_renderMode = mode; }
    Camera* worldCamera() const { return m_camera.get(); }
    void setWorldCamera(Camera* camera) { m_camera = Ref<Camera>(camera); }
    float planeDistance() const { return m_planeDistance; }
    void setPlaneDistance(float d) { m_planeDistance = d; }
    const std::string& sortingLayerName() const { return m_sortingLayer; }
    void setSortingLayerName(std::string name) { m_sortingLayer = std::move(name); }
    int sortingLayerID() const;
    int sortingOrder() const { return m_sortingOrder; }
    void setSortingOrder(int order) { m_sortingOrder = order; }
    bool overrideSorting() const { return m_overrideSorting; }
    void setOverrideSorting(bool on) { m_overrideSorting = on; }
    // Used when the root canvas has no enabled CanvasScaler.
    float ownScaleFactor() const { return m_scaleFactor; }
    void setScaleFactor(float f) { m_scaleFactor = f > 0 ? f : m_scaleFactor; }
    float referencePixelsPerUnit() const { return m_referencePixelsPerUnit; }
    void setReferencePixelsPerUnit(float v) { m_referencePixelsPerUnit = v; }

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // The scale factor in force: the root canvas's scaler, else its own factor.
    float scaleFactor() const;
    // Null for an overlay canvas; the camera events are seen through otherwise.
    Camera* eventCamera() const;
    // The canvas whose sort key this one draws with (itself when root or overriding).
    const Canvas* sortingCanvas() const;

    // Mapping between screen pixels and this canvas tree's world space (root canvas).
    Vec3 screenToWorld(Vec2 screen) const;
    Vec2 worldToScreen(Vec3 world) const;

    // Where a screen-space root canvas must sit: rectangle size, world centre, world scale.
    struct Placement {
        Vec2 size;
        Vec3 center;
        float scale = 1;
    };
    Placement rootPlacement() const;

private:
    RenderMode m_renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> m_camera;
    float m_planeDistance = 100;
    std::string m_sortingLayer = "Default";
    int m_sortingOrder = 0;
    bool m_overrideSorting = false;
    float m_scaleFactor = 1;
    float m_referencePixelsPerUnit = 100;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class CanvasScaler : public Component {
public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    Vec2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;  // 0 width, 1 height
    float referencePixelsPerUnit = 100;

    // Canvas scale factor on a screen of this size.
    float scaleFactorFor(Vec2 screen) const;
};

class CanvasGroup : public Component {
public:
    float alpha() const { return m_alpha; }
    void setAlpha(float a);
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

private:
    float m_alpha = 1;
};

// Product of the alphas of the enabled canvas groups on and above `obj` (up to
// and including one that ignores its parents).
float groupAlpha(const GameObject& obj);
// False when an enabled canvas group on or above `obj` is not interactable.
bool groupsAllowInteraction(const GameObject& obj);

// A canvas with an enabled GraphicRaycaster takes part in hit testing.
class GraphicRaycaster : public Component {
public:
    bool ignoreReversedGraphics = true;
};

}  // namespace engine::ugui
