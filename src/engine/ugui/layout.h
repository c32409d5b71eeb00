// SPDX-License-Identifier: MIT
// Layout groups, the content size fitter and the rebuilder.
//
// A layout group places its children (active ones without ignoreLayout) in a
// row, a column or a grid; a content size fitter sizes its own rectangle to its
// content. A rebuild runs over a tree: horizontal sizes are computed children
// first and set parents first, then the same for vertical sizes, so that a
// text's height can follow the width it was given.
//
// Layout runs by itself in the late update, from the topmost layout component
// of each tree, in the first frame after something it depends on changed:
//  - a rectangle's size, anchors or pivot (any rectangle: a parent's new size
//    reaches the anchored children), or the screen size;
//  - the children of an object in the tree (added, moved, reordered, destroyed,
//    activated or deactivated);
//  - a layout component, layout element or graphic enabled, disabled or added;
//  - a text's text, an image's sprite, a raw image's texture;
//  - the settings of a layout group or content size fitter (padding, spacing, ...).
// A change marks the tree's topmost layout component (MarkLayoutForRebuild);
// other frames cost each layout component a few comparisons. A layout element's
// values, a text's font settings and other plain fields changed at run time are
// seen at the next layout of their tree: call MarkLayoutForRebuild after such a
// change to have it laid out in the next late update.
// LayoutRebuilder::ForceRebuildLayoutImmediate runs it at once for callers that
// read positions in the same frame.
#pragma once

#include <array>
#include <cstdint>

#include "engine/ugui/graphic.h"
#include "engine/ugui/layout_element.h"
#include "engine/ugui/rect_transform.h"

namespace engine::ugui {

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
};

// Base of the components that lay out a tree: the layout groups and the
// content size fitter. Its late update lays the tree out when it leads the
// topmost layout object and something changed since the last layout.
class LayoutController : public Component {
public:
    void LateUpdate() final;
    void OnEnable() override;
    void OnDisable() override;

    // Lay out in the next late update (set on the topmost controllers of a changed tree).
    void setLayoutDirty() { m_layoutDirty = true; }
    // A layout of a tree holding this object has just run.
    void noteLaidOut();

protected:
    // Whether this one runs the layout of its object's tree (one per object does).
    virtual bool leadsItsObject() const = 0;
    // The settings that the layout reads, compared bit for bit from frame to frame.
    using Settings = std::array<float, 16>;
    virtual Settings settings() const = 0;

private:
    bool m_layoutDirty = true;
    std::uint64_t m_seenSizeEpoch = 0;
    int m_seenScreen[2] = {0, 0};
    Vec2 m_laidOutSize{-1, -1};
    Settings m_seenSettings{};
};

class LayoutGroup : public LayoutController, public ILayoutElement {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    float minWidth() const override { return m_total[0].min; }
    float preferredWidth() const override { return m_total[0].preferred; }
    float flexibleWidth() const override { return m_total[0].flexible; }
    float minHeight() const override { return m_total[1].min; }
    float preferredHeight() const override { return m_total[1].preferred; }
    float flexibleHeight() const override { return m_total[1].flexible; }

    // Computes the group's own sizes along `axis` from its children (children computed first).
    virtual void calculateLayout(Axis axis) = 0;
    // Places and sizes the children along `axis`.
    virtual void setLayout(Axis axis) = 0;

protected:
    bool leadsItsObject() const override;
    std::vector<RectTransform*> layoutChildren() const;
    RectTransform* rect() const;
    // Start of the content along `axis` given the space it needs without padding.
    float startOffset(Axis axis, float requiredWithoutPadding) const;
    float alignmentOnAxis(Axis axis) const;
    static void setChildAlongAxis(RectTransform& child, Axis axis, float pos);
    static void setChildAlongAxis(RectTransform& child, Axis axis, float pos, float size);

    LayoutSizes m_total[2];
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool reverseArrangement = false;

protected:
    void calcAlongAxis(Axis axis, bool isVertical);
    void setChildrenAlongAxis(Axis axis, bool isVertical);
    Settings settings() const override;

private:
    void childSizes(RectTransform& child, Axis axis, bool controlSize, bool forceExpand, float& min, float& preferred,
                    float& flexible) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void calculateLayout(Axis axis) override { calcAlongAxis(axis, false); }
    void setLayout(Axis axis) override { setChildrenAlongAxis(axis, false); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void calculateLayout(Axis axis) override { calcAlongAxis(axis, true); }
    void setLayout(Axis axis) override { setChildrenAlongAxis(axis, true); }
};

enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class GridAxis { Horizontal, Vertical };
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

class GridLayoutGroup : public LayoutGroup {
public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    GridCorner startCorner = GridCorner::UpperLeft;
    GridAxis startAxis = GridAxis::Horizontal;
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;

    void calculateLayout(Axis axis) override;
    void setLayout(Axis axis) override;

protected:
    Settings settings() const override;
};

enum class FitMode { Unconstrained, MinSize, PreferredSize };

class ContentSizeFitter : public LayoutController {
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void setLayout(Axis axis);

protected:
    bool leadsItsObject() const override;
    Settings settings() const override;
};

namespace LayoutRebuilder {
// Runs the whole layout of the tree under `root` now.
void ForceRebuildLayoutImmediate(RectTransform& root);
}  // namespace LayoutRebuilder

}  // namespace engine::ugui
