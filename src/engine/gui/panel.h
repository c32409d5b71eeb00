// SPDX-License-Identifier: MIT
// The toolkit's settings (UIConfig), its font registry, and UIPanel, the
// engine component that shows a package component for a scene object.
//
// A UIPanel makes its component (its `ui`) when asked (createUI) or when it
// starts, ties the component to a child GameObject of its own object, and puts
// it among the root's panels by sorting order. Destroying the panel's object
// disposes of the component; disabling the panel hides it. A panel without a
// package component gets a plain, non-opaque component of the root's size.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/gui/types.h"
#include "engine/object.h"

namespace engine::gui {

class GComponent;

struct UIConfig {
    // Font of text fields whose format names none.
    static inline std::string defaultFont = "sans";
    // A global switch the game sets; kept for the renderer, nothing depends on it.
    static inline bool depthSupportForPaintingMode = false;
    static inline Color modalLayerColor{0, 0, 0, 0.4f};
    // Distance (root units) a finger moves before a press becomes a scroll drag.
    static inline float touchScrollSensitivity = 20;
    // Seconds an animated scroll takes.
    static inline float scrollDuration = 0.3f;

    // Back to the values above (for tests).
    static void reset();
};

struct DynamicFont {
    std::string name;
    std::string resourcePath;  // the font resource it was loaded from
    bool keepCrisp = true;
};

class FontManager {
public:
    // Registers (or replaces) a font under its name.
    static void registerFont(DynamicFont font);
    static void unregisterFont(std::string_view name);
    static DynamicFont* font(std::string_view name);
    static const std::vector<DynamicFont>& fonts();
    static void clear();
};

class UIPanel : public engine::Component {
public:
    UIPanel() = default;
    UIPanel(std::string packageName, std::string componentName);

    const std::string& packageName() const { return m_packageName; }
    void setPackageName(std::string name) { m_packageName = std::move(name); }
    const std::string& componentName() const { return m_componentName; }
    void setComponentName(std::string name) { m_componentName = std::move(name); }
    RenderMode renderMode() const { return m_renderMode; }
    void setRenderMode(RenderMode mode) { m_renderMode = mode; }
    int sortingOrder() const { return m_sortingOrder; }
    void setSortingOrder(int order);
    bool batching() const { return m_batching; }
    void setBatching(bool on) { m_batching = on; }

    // The panel's component; null before it is made.
    GComponent* ui() const;
    // Makes the component once (later calls return it).
    GComponent* createUI();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::string m_packageName;
    std::string m_componentName;
    RenderMode m_renderMode = RenderMode::ScreenSpaceOverlay;
    int m_sortingOrder = 0;
    bool m_batching = false;
    engine::Ref<GComponent> m_ui;
};

}  // namespace engine::gui
