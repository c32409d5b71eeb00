// SPDX-License-Identifier: MIT
// One screen, two UI toolkits: the view of an engine's screen that input
// injection, inspection and pictures share.
//
// Stacking. Both toolkits draw on the same screen (Engine::screen() pixels).
// The retained-mode UI (the game's GRoot tree, drawn in its own order) lies at
// the bottom; every canvas of the component UI (the reward views) lies above
// it, the canvases stacked among themselves by their sort key (see
// ugui/canvas.h: overlay above camera canvases, then camera depth, sorting
// layer, sorting order, order of appearance). So a reward view covers the
// game, and a touch goes to the topmost hit: the component UI's raycast first,
// the retained-mode hit test only where no canvas takes the point.
//
// Screen points are pixels with the origin at the top-left corner and y
// pointing down, as in the retained-mode root and in a picture. The component
// UI counts y up from the bottom; UiScreen converts.
//
// Paths. An object is addressed by the names from its toolkit's top:
//   gui:Main/btnPlay        retained-mode objects: child names from the GRoot,
//                           joined with "/" or "." ("gui:" alone is the GRoot)
//   ugui:RewardCanvas/Dialog/Close
//                           component UI objects: a GameObject path from a
//                           scene root (the active scene, then the kept objects),
//                           joined with "/"; inactive objects are found too
//   Main/btnPlay            without a prefix both are tried; the path must name
//                           an object in exactly one of them
// A segment "#N" is the N-th child (0 first) instead of a name, for unnamed or
// same-named children; where names repeat, a name finds the first. pathOf()
// writes the canonical path of an object, with "#N" where a name would not
// read back to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/result.h"

namespace engine::gui {
class GObject;
class Stage;
}  // namespace engine::gui

namespace engine::render {

enum class Layer : std::uint8_t { Gui, Ugui };

std::string_view toString(Layer layer);

// An object of either toolkit, held weakly: it reads as empty once the object
// is disposed or destroyed.
class UiNode {
public:
    UiNode() = default;
    static UiNode gui(gui::GObject* obj);
    static UiNode ugui(GameObject* go);

    Layer layer() const { return m_layer; }
    gui::GObject* guiObject() const;
    GameObject* gameObject() const;
    bool alive() const { return guiObject() || gameObject(); }
    explicit operator bool() const { return alive(); }
    bool operator==(const UiNode& other) const;
    // True when `other` is this object or lies below it in the same toolkit.
    bool contains(const UiNode& other) const;

private:
    Layer m_layer = Layer::Gui;
    Ref<gui::GObject> m_gui;
    Ref<GameObject> m_go;
};

class UiScreen {
public:
    // `stage` may be null (no retained-mode UI); the component UI is whatever
    // canvases the engine's loaded scenes hold.
    UiScreen(Engine& engine, gui::Stage* stage);
    // The current stage when it belongs to `engine`.
    explicit UiScreen(Engine& engine);

    Engine& engine() const { return m_engine; }
    gui::Stage* stage() const { return m_stage; }
    int width() const;
    int height() const;
    bool onScreen(Vec2 point) const;
    // Between screen points (y down) and the component UI's (y up).
    Vec2 toUgui(Vec2 point) const;
    Vec2 fromUgui(Vec2 point) const;

    // The object a touch at the point would reach: the topmost raycast hit of
    // the component UI, else the retained-mode hit; empty when neither takes it.
    UiNode hitTest(Vec2 point) const;

    Result<UiNode> find(std::string_view path) const;
    std::string pathOf(const UiNode& node) const;

    // Root-canvas objects of the component UI, bottom first (inactive ones too).
    std::vector<GameObject*> rootCanvases() const;

    // Shown on the screen: visible (or active) itself and through its ancestors.
    bool shown(const UiNode& node) const;
    // Screen rectangle (axis-aligned bounds, y down).
    Rect screenRect(const UiNode& node) const;
    Vec2 centre(const UiNode& node) const;
    // The text it shows itself (a text field, a button's title, an input's
    // text), or, for a container, the shown texts below it in drawing order,
    // one per line.
    std::string text(const UiNode& node) const;

    // The tree under the node: name, path, type, visible, touchable, grayed,
    // alpha, text, image, selected, controllers (selected page, its index and
    // the pages), position and size (screen rectangle), children.
    nlohmann::ordered_json tree(const UiNode& node) const;
    // Both toolkits: {"screen":[w,h],"gui":tree of the GRoot or null,"ugui":[root canvases, bottom first]}.
    nlohmann::ordered_json layers() const;

    // A compact text view of what is shown, for a terminal: one line per shown
    // component, control or text, indented by nesting; at most `maxLines` lines.
    std::string describe(int maxLines = 80) const;

private:
    Result<UiNode> findGui(std::string_view path) const;
    Result<UiNode> findUgui(std::string_view path) const;

    Engine& m_engine;
    gui::Stage* m_stage;
};

}  // namespace engine::render
