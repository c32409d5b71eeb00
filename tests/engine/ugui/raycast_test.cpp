// SPDX-License-Identifier: MIT
#include "ugui_fixture.h"

#include "engine/ugui/scroll_rect.h"

namespace uguitest {
namespace {

// Maps screen points to UI objects and checks which one, if any, receives the click. Each test
// starts with a 200 x 100 button at the canvas centre, which is pixel (540, 960), and a counter of
// its clicks. Tests then add covers, groups, masks or further canvases around it, send pointer
// events and compare counters. Within a canvas later siblings lie over earlier ones and children
// over their parents, so creation order matters. Other tests compare computed rectangles and draw
// items directly.
class RaycastTest : public UguiTest {
protected:
    void SetUp() override {
        canvas = makeCanvas();
        button = makeButton("Button", canvas, {0, 0}, {200, 100}, &clicks);
    }
    GameObject* canvas = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(RaycastTest, TapInsideClicksOnceAndOutsideNot) {
    // The button reaches 100 to each side and 50 up and down, so (90, 40) is inside and the next
    // two points miss by 10.
    events.tap(screen({90, 40}));
    EXPECT_EQ(clicks, 1);
    events.tap(screen({110, 0}));  // just right of the button
    events.tap(screen({0, -60}));  // just below it
    EXPECT_EQ(clicks, 1);
}

TEST_F(RaycastTest, AButtonScaledToNothingTakesNoTap) {
    // One flat axis is enough to leave no area. The tap goes to the exact centre, the one point
    // that a collapsed rectangle could still seem to contain.
    for (Vec3 scale : {Vec3{0, 0, 0}, Vec3{1, 0, 1}, Vec3{0, 1, 1}}) {
        button->transform().setLocalScale(scale);
        events.tap(screen({0, 0}));
        EXPECT_EQ(clicks, 0);
    }
    // Its parent's scale counts too; once grown back the centre takes the tap.
    button->transform().setLocalScale({1, 1, 1});
    canvas->transform().setLocalScale({0, 0, 0});
    events.tap(screen({0, 0}));
    EXPECT_EQ(clicks, 0);
    canvas->transform().setLocalScale({1, 1, 1});
    events.tap(screen({0, 0}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(RaycastTest, RectFollowsAnchorsPivotAndParentSize) {
    GameObject* panel = makeRect("Panel", canvas, {0, 0}, {400, 300});
    GameObject* corner = createUIObject("Corner", panel);
    auto* r = rectOf(*corner);
    // Both anchors sit on the panel's top right corner. With no distance between them, the size
    // delta is the full size.
    r->setAnchorMin({1, 1});
    r->setAnchorMax({1, 1});
    r->setPivot({1, 1});
    r->setSizeDelta({50, 20});
    r->setAnchoredPosition({-10, -5});
    // The panel's top right corner is at (740, 1110). The offset puts the child's pivot, its own
    // top right corner, at (730, 1105), and taking off 50 x 20 gives the lower left corner (680,
    // 1085).
    EXPECT_EQ(r->screenRect(), (Rect{540 + 200 - 60, 960 + 150 - 25, 50, 20}));

    // A parent that grows carries an anchored child along with it.
    rectOf(*panel)->setSizeDelta({600, 300});
    // The panel grows by 200 around its centre, so its right edge and the child move by 100, from
    // x = 680 to 780.
    EXPECT_EQ(r->screenRect(), (Rect{540 + 300 - 60, 960 + 150 - 25, 50, 20}));

    // Moving the engine Transform moves the rectangle.
    corner->transform().setLocalPosition({0, 0, 0});
    // The local position places the pivot, here the right edge, on the panel's centre at x = 540.
    // The left edge is then at 490.
    EXPECT_FLOAT_EQ(r->screenRect().x, 540 - 50);

    // A stretched child takes the parent's size less its offsets.
    GameObject* fill = createUIObject("Fill", panel);
    auto* f = rectOf(*fill);
    f->setAnchorMin({0, 0});
    f->setAnchorMax({1, 1});
    f->setSizeDelta({-20, -20});
    // The panel now spans 240 to 840 across and 810 to 1110 up. A size delta of -20 takes 10 off
    // each side, which gives (250, 820) and 580 x 280.
    EXPECT_EQ(f->screenRect(), (Rect{540 - 300 + 10, 960 - 150 + 10, 580, 280}));
}

TEST_F(RaycastTest, ScaledCanvasCoversScreenInReferenceUnits) {
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {540, 960};
    // 1 means that height alone decides: 1920 / 960 = 2. The width would give the same factor,
    // 1080 / 540.
    scaler->matchWidthOrHeight = 1;
    EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scaleFactor(), 2);
    EXPECT_EQ(rectOf(*canvas)->rect(), (Rect{-270, -480, 540, 960}));
    // The 200 x 100 button now covers 400 x 200 pixels.
    EXPECT_EQ(rectOf(button->gameObject())->screenRect(), (Rect{340, 860, 400, 200}));
    // This point is outside the unscaled button, which ends at 100 and 50, and inside the scaled
    // one, which ends at 200 and 100.
    events.tap(screen({190, 90}));
    EXPECT_EQ(clicks, 1);
}

// What lies over the button decides whether the tap reaches it.
TEST_F(RaycastTest, CoverDecidesWhetherClickGetsThrough) {
    struct Case {
        const char* name;
        bool raycastTarget;
        bool groupBlocks;
        bool active;
        int expected;
    };
    // Each row after the first turns off a single flag, which shows that any one of them is enough
    // to let the tap through.
    const Case cases[] = {
        {"opaque cover", true, true, true, 0},
        {"cover not a raycast target", false, true, true, 1},
        {"cover in a group that does not block", true, false, true, 1},
        {"inactive cover", true, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        // Created after the button, so it is the later sibling and lies over it.
        GameObject* cover = makeRect("Cover", canvas, {0, 0}, {1000, 1000});
        cover->AddComponent<Image>()->setRaycastTarget(c.raycastTarget);
        cover->AddComponent<CanvasGroup>()->blocksRaycasts = c.groupBlocks;
        cover->SetActive(c.active);
        events.tap(screen({0, 0}));
        EXPECT_EQ(clicks, c.expected);
        // No frame runs between rows, so the cover has to go at once or it would still lie over
        // the button in the next row.
        DestroyImmediate(cover);
    }
}

TEST_F(RaycastTest, ButtonThatTakesNoRaycastsGetsNoClick) {
    int below = 0;
    Button* under = makeButton("Under", canvas, {0, 0}, {300, 300}, &below);
    // It was created after the button and would otherwise lie on top of it.
    under->transform().setAsFirstSibling();
    auto* image = button->GetComponent<Image>();

    image->setRaycastTarget(false);
    events.tap(screen({0, 0}));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(below, 1) << "the tap falls through to what lies below";

    image->setRaycastTarget(true);
    // The image is a target again, so the group alone decides. A group acts on the object that
    // carries it, not just on its children.
    button->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
    events.tap(screen({0, 0}));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(below, 2);
}

TEST_F(RaycastTest, NonInteractableButtonSwallowsTheTap) {
    int below = 0;
    Button* under = makeButton("Under", canvas, {0, 0}, {300, 300}, &below);
    under->transform().setAsFirstSibling();  // drawn first: below the button
    // The button remains a raycast target: it takes the hit and does nothing with it. That differs
    // from turning off raycasts, where the object below gets the tap.
    button->setInteractable(false);
    events.tap(screen({0, 0}));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(below, 0);

    // A canvas group that forbids interaction does the same, until it allows it again.
    button->setInteractable(true);
    // The button's own flag was restored first, so the group is the only thing that forbids the
    // click.
    auto* group = button->gameObject().AddComponent<CanvasGroup>();
    group->interactable = false;
    events.tap(screen({0, 0}));
    EXPECT_EQ(clicks, 0);
    group->interactable = true;
    events.tap(screen({0, 0}));
    // The refused taps are not saved up: allowing interaction again yields one click for one tap.
    EXPECT_EQ(clicks, 1);
}

TEST_F(RaycastTest, RaycastAllListsTopmostFirstAcrossCanvases) {
    GameObject* top = makeCanvas("Top", 5);
    Button* popup = makeButton("Popup", top, {0, 0}, {100, 100});
    GameObject* label = makeRect("Label", &button->gameObject(), {0, 0}, {50, 50});
    label->AddComponent<Text>();

    auto hits = raycastAll(eng, screen({0, 0}));
    ASSERT_EQ(hits.size(), 3u);
    // Canvas order is compared first, 5 before the button's canvas. Within a canvas the label
    // comes before the button because a child is drawn after its parent.
    EXPECT_EQ(hits[0].gameObject.get(), &popup->gameObject());
    EXPECT_EQ(hits[1].gameObject.get(), label);
    EXPECT_EQ(hits[2].gameObject.get(), &button->gameObject());
    EXPECT_EQ(hits[0].sortingOrder, 5);

    // The label is a child of the button: tapping it clicks the button; the popup covers both.
    events.tap(screen({0, 0}));
    EXPECT_EQ(clicks, 0);
    // The popup ends at x = 50 and the label at 25, so this point meets the button itself.
    events.tap(screen({75, 0}));
    EXPECT_EQ(clicks, 1);

    // Lowering the popup's canvas below the first puts the button on top.
    top->GetComponent<Canvas>()->setSortingOrder(-1);
    events.tap(screen({0, 0}));
    // With the popup out of the way the centre hits the label first, and the click is passed up to
    // the button that contains it.
    EXPECT_EQ(clicks, 2);
}

TEST_F(RaycastTest, CanvasWithoutRaycasterIsNotHit) {
    GameObject* overlay = createUIObject("NoRaycaster", nullptr);
    // Order 10 would put the cover above the button, so the tap gets through only because this
    // canvas has no raycaster.
    overlay->AddComponent<Canvas>()->setSortingOrder(10);
    makeRect("Cover", overlay, {0, 0}, {500, 500})->AddComponent<Image>();
    events.tap(screen({0, 0}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(RaycastTest, MaskClipsHitsOutsideIt) {
    GameObject* viewport = makeRect("Viewport", canvas, {0, 300}, {200, 200});
    // The viewport's image takes no taps itself, yet the mask still clips its children.
    viewport->AddComponent<Image>()->setRaycastTarget(false);
    viewport->AddComponent<Mask>();
    int inner = 0;
    makeButton("Cell", viewport, {0, -150}, {200, 200}, &inner);  // half inside the viewport
    // The viewport spans y = 200 to 400 and the cell 50 to 250, so they share 200 to 250. The
    // point 240 lies in that strip, while 150 is inside the cell but clipped away.
    events.tap(screen({0, 240}));
    EXPECT_EQ(inner, 1);
    events.tap(screen({0, 150}));  // the visible part starts at y = 200
    EXPECT_EQ(inner, 1);
}

TEST_F(RaycastTest, ReleaseOverAnotherObjectIsNoClick) {
    int other = 0;
    makeButton("Other", canvas, {0, 500}, {200, 100}, &other);
    // A click needs press and release on the same object, so neither button counts this pair.
    events.pointerDown(screen({0, 0}));
    events.pointerUp(screen({0, 500}));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(other, 0);
}

TEST_F(RaycastTest, DragThatAScrollViewTakesCancelsTheClick) {
    GameObject* view = makeRect("Scroll", canvas, {0, 0}, {600, 600});
    view->AddComponent<Image>();
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* content = makeRect("Content", view, {0, 0}, {600, 1200});
    scroll->setContent(rectOf(*content));
    scroll->horizontal = false;
    int cell = 0;
    makeButton("Cell", content, {0, 0}, {300, 100}, &cell);

    events.tap(screen({0, 0}));
    EXPECT_EQ(cell, 1);
    // The content follows the pointer, so the cell is still under it on release. The click is
    // dropped because the scroll view took the drag, not because the pointer left the cell.
    events.drag(screen({0, 0}), screen({0, 120}));
    EXPECT_EQ(cell, 1);
    // The content is 600 taller than the view and can move 300 either way from the middle, so 120
    // arrives in full.
    EXPECT_FLOAT_EQ(rectOf(*content)->anchoredPosition().y, 120);
}

TEST_F(RaycastTest, DrawItemsAreBackToFrontWithGroupAlpha) {
    auto* group = canvas->AddComponent<CanvasGroup>();
    group->setAlpha(0.5f);
    button->GetComponent<Image>()->setColor(Color{1, 0, 0, 0.8f});
    GameObject* label = makeRect("Label", &button->gameObject(), {0, 0}, {50, 50});
    label->AddComponent<Text>()->setText("<b>Go</b>");

    auto items = collectDrawItems(eng);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].graphic.get(), button->GetComponent<Image>());
    // The group's alpha multiplies the image's own: 0.8 x 0.5 = 0.4.
    EXPECT_FLOAT_EQ(items[0].color.a, 0.4f);
    EXPECT_EQ(items[0].screenRect, (Rect{440, 910, 200, 100}));
    auto* text = dynamic_cast<Text*>(items[1].graphic.get());
    // Stops here if the second item is not a text, since the next line uses the pointer.
    ASSERT_NE(text, nullptr);
    // displayText leaves out the markup tags that setText was given.
    EXPECT_EQ(text->displayText(), "Go");
}

}  // namespace
}  // namespace uguitest
