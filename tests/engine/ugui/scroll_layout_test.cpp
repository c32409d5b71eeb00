// SPDX-License-Identifier: MIT
#include "ugui_fixture.h"

#include "engine/ugui/layout.h"
#include "engine/ugui/scroll_rect.h"

namespace uguitest {
namespace {

// Checks where scrolling and automatic layout put rectangles. ScrollTest shows 1400 units of
// content in a view 400 high, so the content's offset runs from 0 at the top to 1000 at the end
// while the normalized position runs from 1 down to 0. LayoutTest gives a 300 x 400 panel a layout
// group and measures the children from the panel's top left corner. Layout takes effect on a
// forced rebuild or in the next tick, so one of them has to come between a change and its
// measurement.
class ScrollTest : public UguiTest {
protected:
    void SetUp() override {
        GameObject* canvas = makeCanvas();
        GameObject* view = makeRect("Scroll", canvas, {0, 0}, {400, 400});
        view->AddComponent<Image>();
        scroll = view->AddComponent<ScrollRect>();
        scroll->horizontal = false;
        GameObject* c = createUIObject("Content", view);
        content = rectOf(*c);
        // Anchors along the view's top edge and a pivot on the content's own top edge make the
        // anchored y equal to the distance scrolled.
        content->setAnchorMin({0, 1});
        content->setAnchorMax({1, 1});
        content->setPivot({0.5f, 1});
        content->setSizeDelta({0, 1400});  // 1000 units more than the view shows
        content->setAnchoredPosition({0, 0});
        scroll->setContent(content);
        // Added last, so setting up the content leaves no entry in reported.
        scroll->onValueChanged.AddListener([this](Vec2 v) { reported.push_back(v.y); });
    }
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    std::vector<float> reported;
};

TEST_F(ScrollTest, NormalizedPositionMapsToContentOffset) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1) << "top of the content shows";
    struct Case {
        float normalized;
        float anchoredY;
    };
    // The offset is (1 - normalized) x 1000, so 0.25 gives 750. The view starts at 1, and
    // neighbouring values differ, so every step is a real change and four reports follow.
    for (Case c : {Case{0, 1000}, Case{0.25f, 750}, Case{1, 0}, Case{0.5f, 500}}) {
        scroll->setVerticalNormalizedPosition(c.normalized);
        EXPECT_NEAR(content->anchoredPosition().y, c.anchoredY, 1e-3) << c.normalized;
        EXPECT_NEAR(scroll->verticalNormalizedPosition(), c.normalized, 1e-5);
    }
    EXPECT_EQ(reported.size(), 4u);
    EXPECT_NEAR(reported.back(), 0.5f, 1e-5);
    scroll->setVerticalNormalizedPosition(0.5f);
    EXPECT_EQ(reported.size(), 4u) << "no report without a change";
}

TEST_F(ScrollTest, DragMovesContentByTheDragDistance) {
    // Dragging up by 100 moves the content up by 100 and shows what lies lower down: 1 - 100 /
    // 1000 = 0.9.
    events.drag(screen({0, 0}), screen({0, 100}));
    EXPECT_NEAR(content->anchoredPosition().y, 100, 1e-3);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.9f, 1e-5);
    // back() on an empty vector is undefined, so the test stops here if nothing was reported.
    ASSERT_FALSE(reported.empty());
    EXPECT_NEAR(reported.back(), 0.9f, 1e-5);
}

TEST_F(ScrollTest, ClampedContentStopsAtTheEnd) {
    scroll->movementType = MovementType::Clamped;
    scroll->setVerticalNormalizedPosition(0);
    // The content is already at its end, and this drag pulls 300 further the same way. Clamped
    // movement lets none of it through.
    events.drag(screen({0, -150}), screen({0, 150}));
    EXPECT_NEAR(content->anchoredPosition().y, 1000, 1e-3);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-5);
}

TEST_F(ScrollTest, ElasticContentSpringsBackAfterRelease) {
    // Without inertia the spring is the only thing that moves the content after release.
    scroll->inertia = false;
    scroll->setVerticalNormalizedPosition(0);
    events.drag(screen({0, -150}), screen({0, 150}));
    // Read before the ticks below, while the content is still pulled past its end.
    float stretched = content->anchoredPosition().y;
    EXPECT_GT(stretched, 1000);
    EXPECT_LT(stretched, 1300) << "pulled past the end, less than the finger moved";
    // Two seconds of frames give the spring time to settle to within half a unit.
    for (int i = 0; i < 120; ++i) eng.tick(1.0f / 60);
    EXPECT_NEAR(content->anchoredPosition().y, 1000, 0.5);
}

TEST_F(ScrollTest, InertiaGlidesAndSlowsDown) {
    // The middle leaves 500 units of room either way. At 600 per second, two ticks of 0.1 cover at
    // most 120, so neither end affects the glide.
    scroll->setVerticalNormalizedPosition(0.5f);
    scroll->setVelocity({0, 600});
    eng.tick(0.1f);
    float first = content->anchoredPosition().y - 500;
    EXPECT_GT(first, 0);
    eng.tick(0.1f);
    // Taking off the start offset and the first tick's travel leaves the second tick's travel
    // alone, which must be shorter as the speed falls.
    float second = content->anchoredPosition().y - 500 - first;
    EXPECT_GT(second, 0);
    EXPECT_LT(second, first);
    EXPECT_LT(scroll->velocity().y, 600);
}

class LayoutTest : public UguiTest {
protected:
    void SetUp() override {
        GameObject* canvas = makeCanvas();
        panel = makeRect("Panel", canvas, {0, 0}, {300, 400});
    }
    // Children all start at the panel's centre, so a correct position afterwards can only come
    // from the layout group.
    RectTransform* child(const std::string& name, Vec2 size) { return rectOf(*makeRect(name, panel, {0, 0}, size)); }
    // Offset of a child's top-left corner from the panel's top-left corner (x right, y down).
    Vec2 topLeft(RectTransform* r) const {
        Rect p = rectOf(*panel)->screenRect();
        Rect c = r->screenRect();
        // Screen y grows upwards, so a top edge is y + height, and subtracting the child's from
        // the panel's makes the distance count downwards.
        return {c.x - p.x, (p.y + p.height) - (c.y + c.height)};
    }
    GameObject* panel = nullptr;
};

TEST_F(LayoutTest, VerticalGroupStacksChildrenAndFitterSizesThePanel) {
    auto* group = panel->AddComponent<VerticalLayoutGroup>();
    // The order is left, right, top, bottom.
    group->padding = RectOffset{10, 10, 20, 0};
    group->spacing = 5;
    // With expansion off, children keep their own sizes and spare room is left to the alignment.
    group->childForceExpandWidth = false;
    group->childForceExpandHeight = false;
    group->childAlignment = TextAnchor::UpperCenter;
    panel->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    RectTransform* a = child("A", {100, 50});
    RectTransform* b = child("B", {200, 30});
    RectTransform* c = child("C", {100, 40});
    // This child must take no slot and add nothing to the fitted height.
    child("Skipped", {100, 100})->gameObject().AddComponent<LayoutElement>()->ignoreLayout = true;

    LayoutRebuilder::ForceRebuildLayoutImmediate(*rectOf(*panel));
    // Padding leaves 280 units starting at x = 10. A is 100 wide and starts at 10 + 180 / 2 = 100,
    // while B is 200 wide and starts at 10 + 80 / 2 = 50. Downwards, B follows at 20 + 50 + 5 = 75
    // and C at 75 + 30 + 5 = 110.
    EXPECT_EQ(topLeft(a), (Vec2{100, 20}));
    EXPECT_EQ(topLeft(b), (Vec2{50, 75}));
    EXPECT_EQ(topLeft(c), (Vec2{100, 110}));
    // 20 padding, 50 + 30 + 40 for the children and two gaps of 5 make 150.
    EXPECT_FLOAT_EQ(rectOf(*panel)->rect().height, 150);

    // The frame's own layout pass follows later changes.
    b->setSizeDelta({200, 80});
    // B grew by 50, so C and the panel's height both move by 50 without a forced rebuild.
    eng.tick(0.016f);
    EXPECT_EQ(topLeft(c), (Vec2{100, 160}));
    EXPECT_FLOAT_EQ(rectOf(*panel)->rect().height, 200);
}

TEST_F(LayoutTest, HorizontalGroupSharesSurplusWidthAmongChildren) {
    auto* group = panel->AddComponent<HorizontalLayoutGroup>();
    // The group sets the children's sizes itself, so the 10 x 10 they were created with does not
    // survive.
    group->childControlWidth = true;
    group->childControlHeight = true;
    std::vector<RectTransform*> kids;
    for (const char* n : {"A", "B", "C"}) {
        RectTransform* r = child(n, {10, 10});
        r->gameObject().AddComponent<LayoutElement>()->preferredWidth = 50;
        kids.push_back(r);
    }
    LayoutRebuilder::ForceRebuildLayoutImmediate(*rectOf(*panel));
    for (int i = 0; i < 3; ++i) {
        // Three preferred widths of 50 use 150 of the 300 units. The other 150 is shared equally,
        // so each child becomes 100 wide and they start at 0, 100 and 200.
        EXPECT_EQ(topLeft(kids[static_cast<std::size_t>(i)]), (Vec2{100.0f * static_cast<float>(i), 0}));
        EXPECT_EQ(kids[static_cast<std::size_t>(i)]->rect().width, 100);
        EXPECT_EQ(kids[static_cast<std::size_t>(i)]->rect().height, 400);
    }
}

TEST_F(LayoutTest, GridFillsRowsOfFixedColumns) {
    auto* grid = panel->AddComponent<GridLayoutGroup>();
    grid->cellSize = {100, 50};
    grid->spacing = {10, 10};
    grid->constraint = GridConstraint::FixedColumnCount;
    grid->constraintCount = 2;
    panel->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    std::vector<RectTransform*> cells;
    // The cells start at 1 x 1 to show that the grid imposes its own cell size.
    for (int i = 0; i < 5; ++i) cells.push_back(child("Cell" + std::to_string(i), {1, 1}));
    LayoutRebuilder::ForceRebuildLayoutImmediate(*rectOf(*panel));
    // Cell i goes to column i % 2 and row i / 2, with steps of 110 across and 60 down. Cell 3 is
    // in column 1, row 1, at (110, 60).
    const Vec2 expected[] = {{0, 0}, {110, 0}, {0, 60}, {110, 60}, {0, 120}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(topLeft(cells[static_cast<std::size_t>(i)]), expected[i]) << i;
        EXPECT_EQ(cells[static_cast<std::size_t>(i)]->rect().width, 100);
    }
    // Five cells need three rows: 3 x 50 plus two gaps of 10 make 170.
    EXPECT_FLOAT_EQ(rectOf(*panel)->rect().height, 170);
}

TEST_F(LayoutTest, TextSizesAFittedPanel) {
    auto* group = panel->AddComponent<HorizontalLayoutGroup>();
    group->padding = RectOffset{20, 20, 10, 10};
    group->childControlWidth = true;
    group->childControlHeight = true;
    auto* fitter = panel->AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = FitMode::PreferredSize;
    fitter->verticalFit = FitMode::PreferredSize;
    auto* text = child("Text", {10, 10})->gameObject().AddComponent<Text>();
    text->fontSize = 20;
    text->setText("ab");
    eng.tick(0.016f);
    float narrow = rectOf(*panel)->rect().width;
    // Changing the text is the only step before the tick, so the text itself has to cause the new
    // layout.
    text->setText("abcdef");
    eng.tick(0.016f);
    float wide = rectOf(*panel)->rect().width;
    EXPECT_GT(wide, narrow);
    // 40 is the left and right padding together. The height below adds 20 for top and bottom in
    // the same way.
    EXPECT_FLOAT_EQ(wide - 40, text->preferredWidth());
    EXPECT_FLOAT_EQ(rectOf(*panel)->rect().height, 20 + text->preferredHeight());
}

}  // namespace
}  // namespace uguitest
