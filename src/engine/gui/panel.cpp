// SPDX-License-Identifier: MIT
#include "engine/gui/panel.h"

#include <algorithm>

#include "engine/gui/gcomponent.h"
#include "engine/gui/package.h"
#include "engine/gui/stage.h"
#include "engine/gui/window.h"
#include "engine/log.h"

namespace engine::gui {

// Holds the toolkit's default settings, a process-wide font list searched by name, and the life
// cycle of a panel's component. createUI() is the centre of the panel code: it needs a current
// Stage, asks UIPackage for the component or falls back to an empty one, and hands the result to
// the root. The enable, disable and destroy callbacks then act on the object m_ui refers to, and
// skip it when there is none.
void UIConfig::reset() {
    defaultFont = "sans";
    depthSupportForPaintingMode = false;
    modalLayerColor = Color{0, 0, 0, 0.4f};
    touchScrollSensitivity = 20;
    scrollDuration = 0.3f;
}

// ---- fonts ----

namespace {
std::vector<DynamicFont>& fontList() {
    static std::vector<DynamicFont> fonts;
    return fonts;
}
}  // namespace

// A known name is overwritten in place and keeps its position. A new one is appended, which can
// reallocate the vector and invalidate pointers returned earlier by font().
void FontManager::registerFont(DynamicFont font) {
    if (DynamicFont* existing = FontManager::font(font.name)) {
        *existing = std::move(font);
        return;
    }
    fontList().push_back(std::move(font));
}

void FontManager::unregisterFont(std::string_view name) {
    std::erase_if(fontList(), [&](const DynamicFont& f) { return f.name == name; });
}

DynamicFont* FontManager::font(std::string_view name) {
    for (auto& f : fontList())
        if (f.name == name) return &f;
    return nullptr;
}

const std::vector<DynamicFont>& FontManager::fonts() { return fontList(); }

void FontManager::clear() { fontList().clear(); }

// ---- UIPanel ----

UIPanel::UIPanel(std::string packageName, std::string componentName)
    : m_packageName(std::move(packageName)), m_componentName(std::move(componentName)) {}

GComponent* UIPanel::ui() const { return m_ui.get(); }

GComponent* UIPanel::createUI() {
    if (GComponent* existing = m_ui.get()) return existing;
    Stage* stage = Stage::current();
    // Nothing is recorded here, so a later call can still make the component once a stage exists.
    if (!stage || isDestroying()) return nullptr;
    GComponent* com = nullptr;
    if (!m_packageName.empty() && !m_componentName.empty()) {
        GObject* obj = UIPackage::CreateObject(m_packageName, m_componentName);
        com = obj ? obj->as<GComponent>() : nullptr;
        if (!com) {
            // An object of another type is already owned by the stage, so it is disposed of rather
            // than dropped.
            if (obj) obj->dispose();
            engine::Log::error("gui: UIPanel on '" + gameObject().name() + "': no component " + m_packageName + "/" +
                               m_componentName + "; showing an empty one");
        }
    }
    if (!com) {
        com = make<GComponent>();
        com->setOpaque(false);
        com->setSize(stage->root()->size());
    }
    if (com->name().empty()) com->setName(m_componentName.empty() ? gameObject().name() : m_componentName);
    // The component's GameObject stays under the panel's object, wherever the component sits.
    engine::GameObject* holder = engine().createObject(com->name(), &gameObject());
    com->bindDisplayObject(holder, true);
    stage->root()->addPanelRoot(com, m_sortingOrder);
    // OnEnable() and OnDisable() have no effect before the component exists, so the current state
    // is applied here.
    com->setVisible(isActiveAndEnabled());
    m_ui = com;
    return com;
}

void UIPanel::setSortingOrder(int order) {
    // Stored even without a component; createUI() passes it on later.
    m_sortingOrder = order;
    if (GComponent* com = m_ui.get())
        if (GRoot* root = GRoot::inst()) root->setPanelSortingOrder(com, order);
}

void UIPanel::Start() { createUI(); }

void UIPanel::OnEnable() {
    if (GComponent* com = m_ui.get()) com->setVisible(true);
}

void UIPanel::OnDisable() {
    if (GComponent* com = m_ui.get()) com->setVisible(false);
}

void UIPanel::OnDestroy() {
    if (GComponent* com = m_ui.get()) com->dispose();
    m_ui.reset();
}

}  // namespace engine::gui
