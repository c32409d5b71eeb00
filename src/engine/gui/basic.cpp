// SPDX-License-Identifier: MIT
#include "engine/gui/basic.h"

#include <algorithm>

#include "engine/gui/desc.h"
#include "engine/gui/gcomponent.h"
#include "engine/gui/package.h"

namespace engine::gui {

// ---- GImage ----

GImage::GImage() : GObject(ObjectType::Image) {}

// The url is kept even when no item is found, so url() and icon() still return what was asked for.
void GImage::setURL(std::string_view url) {
    m_url = std::string(url);
    m_item = UIPackage::GetItemByURL(url);
}

void GImage::setupType(const ObjectDesc& desc) {
    setURL(desc.url);
    m_color = desc.color;
    // The picture's own size is a fallback for a description without one: a 64x32 item then gives
    // a 64x32 image.
    if (!desc.size && m_item) setSize(m_item->width, m_item->height);
}

// ---- GGraph ----

GGraph::GGraph() : GObject(ObjectType::Graph) {}

void GGraph::drawRect(float width, float height, float lineSize, Color lineColor, Color fillColor) {
    m_shape = GraphShape::Rect;
    m_lineSize = lineSize;
    m_lineColor = lineColor;
    m_fillColor = fillColor;
    setSize(width, height);
}

void GGraph::drawEllipse(float width, float height, float lineSize, Color lineColor, Color fillColor) {
    drawRect(width, height, lineSize, lineColor, fillColor);
    // Has to follow drawRect, which sets the shape to Rect.
    m_shape = GraphShape::Ellipse;
}

void GGraph::setNativeObject(engine::GameObject* go) {
    engine::GameObject* old = m_native.get();
    // Hosting the same object again must stop here, or the next line would destroy the object
    // about to be kept.
    if (old == go) return;
    if (old && !old->isDestroying()) engine::Destroy(old);
    m_native = go;
    if (!go) return;
    if (engine::GameObject* holder = displayObject()) go->setParent(holder, true);
}

void GGraph::setupType(const ObjectDesc& desc) {
    m_shape = desc.shape;
    m_fillColor = desc.fillColor;
    m_lineColor = desc.lineColor;
    m_lineSize = desc.lineSize;
}

// ---- GGroup ----

GGroup::GGroup() : GObject(ObjectType::Group) {}

// Bounds are in the parent's coordinates, with scale applied. Members at (10,20) sized 100x50 at
// scale 0.5 and at (40,0) sized 30x30 span (10,20)-(60,45) and (40,0)-(70,30), so the group
// becomes (10,0) sized 60x45.
void GGroup::updateBounds() {
    GComponent* p = parent();
    if (!p) return;
    bool any = false;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (auto& c : p->children()) {
        if (c->group() != this || !c->visible()) continue;
        const Rect r =
            Affine::translation(c->x(), c->y()).boundsOf(c->width() * c->scaleX(), c->height() * c->scaleY());
        // The first member seeds the box; starting from the zeros would pull the origin into it.
        if (!any) {
            minX = r.x, minY = r.y, maxX = r.x + r.width, maxY = r.y + r.height;
            any = true;
        } else {
            minX = std::min(minX, r.x), minY = std::min(minY, r.y);
            maxX = std::max(maxX, r.x + r.width), maxY = std::max(maxY, r.y + r.height);
        }
    }
    // While set, handlePositionChanged leaves the members alone; otherwise fitting the group
    // around them would also shift them.
    m_updating = true;
    if (any) {
        setPosition(minX, minY);
        setSize(maxX - minX, maxY - minY);
    } else {
        // With no visible member the group keeps its position and only collapses in size.
        setSize(0, 0);
    }
    m_lastPos = position();
    m_updating = false;
}

void GGroup::handlePositionChanged() {
    const Vec2 delta = position() - m_lastPos;
    // Recorded before the early return, so a move made during construction becomes the baseline
    // and is not applied to members later.
    m_lastPos = position();
    if (m_updating || m_underConstruction) return;
    GComponent* p = parent();
    if (!p) return;
    // Hidden members move too, unlike in updateBounds, so they are in place when shown again.
    for (auto& c : p->children())
        if (c->group() == this) c->setPosition(c->position() + delta);
}

GObject* GGroup::hitTest(Vec2) { return nullptr; }

void GGroup::setupAfterTree(const ObjectDesc&) { updateBounds(); }

}  // namespace engine::gui
