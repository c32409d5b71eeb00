// SPDX-License-Identifier: MIT
// Layout inputs: what an object asks of the layout groups above it.
//
// Components that have a natural size (texts, images, layout groups) implement
// ILayoutElement. An explicit LayoutElement component wins over them for every
// value it sets (>= 0); otherwise the largest value among them is taken.
#pragma once

#include "engine/object.h"
#include "engine/ugui/rect_transform.h"

namespace engine::ugui {

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual float minWidth() const { return 0; }
    virtual float preferredWidth() const { return 0; }
    virtual float flexibleWidth() const { return -1; }
    virtual float minHeight() const { return 0; }
    virtual float preferredHeight() const { return 0; }
    virtual float flexibleHeight() const { return -1; }
};

class LayoutElement : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;

    bool ignoreLayout = false;
    float minWidth = -1;
    float minHeight = -1;
    float preferredWidth = -1;
    float preferredHeight = -1;
    float flexibleWidth = -1;
    float flexibleHeight = -1;
};

struct LayoutSizes {
    float min = 0;
    float preferred = 0;
    float flexible = 0;
};

namespace LayoutRebuilder {
// Has the tree that holds `rect` laid out in the next late update: from the
// topmost layout component of the unbroken chain of layout objects that holds
// the rectangle (as a child or as a layout object itself). Nothing happens when
// no layout component is on the rectangle's object or its parent.
void MarkLayoutForRebuild(const RectTransform& rect);
// The same for the component's object (nothing before it is on one).
void MarkLayoutForRebuild(const Component& onObject);
}  // namespace LayoutRebuilder

namespace LayoutUtility {
// Min, preferred (never below min) and flexible size of `rect` along `axis`.
LayoutSizes sizes(const RectTransform& rect, Axis axis);
// True when a layout group above must leave this object alone.
bool ignoresLayout(const RectTransform& rect);
}  // namespace LayoutUtility

}  // namespace engine::ugui
