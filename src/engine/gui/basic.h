// SPDX-License-Identifier: MIT
// Plain display objects: images, graphs and groups.
//
// A graph is a rectangle or ellipse with a fill and a border, or an empty
// area (a touch area, a holder). It can host an engine object: the object is
// moved under the graph's display object and lives and dies with the graph.
//
// A group gathers siblings that name it: hiding the group hides them, moving
// it moves them, and its rectangle is their bounds (updateBounds). A group
// itself is never hit.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/gui/gobject.h"

namespace engine::gui {

class GImage : public GObject {
public:
    GImage();

    // "ui://Package/item" of the picture.
    const std::string& url() const { return m_url; }
    void setURL(std::string_view url);
    std::string icon() const override { return m_url; }
    void setIcon(std::string_view url) override { setURL(url); }
    // The picture's package item; null when the url resolves to none.
    const PackageItem* imageItem() const { return m_item.get(); }
    Color color() const { return m_color; }
    void setColor(Color color) { m_color = color; }

protected:
    void setupType(const ObjectDesc& desc) override;

private:
    std::string m_url;
    std::shared_ptr<const PackageItem> m_item;
    Color m_color{1, 1, 1, 1};
};

class GGraph : public GObject {
public:
    GGraph();

    GraphShape shape() const { return m_shape; }
    Color fillColor() const { return m_fillColor; }
    Color lineColor() const { return m_lineColor; }
    float lineSize() const { return m_lineSize; }
    Color color() const { return m_fillColor; }
    void setColor(Color fill) { m_fillColor = fill; }

    void drawRect(float width, float height, float lineSize, Color lineColor, Color fillColor);
    void drawEllipse(float width, float height, float lineSize, Color lineColor, Color fillColor);
    void clearGraphics() { m_shape = GraphShape::Empty; }

    // Hosts an engine object (the earlier one is destroyed). Null clears.
    void setNativeObject(engine::GameObject* go);
    engine::GameObject* nativeObject() const { return m_native.get(); }

protected:
    void setupType(const ObjectDesc& desc) override;

private:
    GraphShape m_shape = GraphShape::Empty;
    Color m_fillColor{1, 1, 1, 1};
    Color m_lineColor{0, 0, 0, 1};
    float m_lineSize = 0;
    engine::Ref<engine::GameObject> m_native;
};

class GGroup : public GObject {
public:
    GGroup();

    // Sets the group's rectangle to the bounds of its visible members (done
    // when the group is built; call again after moving members one by one).
    void updateBounds();
    GObject* hitTest(Vec2 parentPoint) override;
    void setupAfterTree(const ObjectDesc& desc) override;

protected:
    void handlePositionChanged() override;

private:
    Vec2 m_lastPos;
    bool m_updating = false;
};

}  // namespace engine::gui
