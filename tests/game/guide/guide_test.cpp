// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/gui/basic.h"
#include "engine/gui/controller.h"
#include "engine/gui/gcomponent.h"
#include "engine/gui/stage.h"
#include "engine/gui/window.h"
#include "framework/node/event_type.h"
#include "guide_fixture.h"

namespace guidetest {
namespace {

namespace gui = engine::gui;
using catmerge::EventType;
using catmerge::Guide;
using catmerge::GuideParam;

// Drives the tutorial overlay through OpenGuide and checks its geometry, its touch filtering, the
// chaining of steps and the count of open overlays. The fixture puts one clickable control in a
// 1080x1920 parent, so a touch that gets past the overlay shows up in targetClicks. A test
// describes a step with tapStep, shows it with open and ends it by pushing EV_GUIDE_CLICK, the
// event that stands for the player's move. The open count and the current guide are static and
// shared between overlays, so a test that reopens one after a move first runs a few frames.
class OverlayTest : public GuideTest {
protected:
    OverlayTest() {
        buildRoot();
        parent = gui::make<gui::GComponent>();
        parent->setSize(1080, 1920);
        stage().root()->addChild(parent);
        // A control under the overlay, as the board's cells are.
        target = gui::make<gui::GGraph>();
        target->drawRect(200, 200, 0, {}, {1, 0, 0, 1});
        target->setPosition(100, 1300);
        target->onClick().add([this](gui::EventContext&) { ++targetClicks; });
        parent->addChild(target);
        eng->tick(0.0f);
    }

    // Runs one zero-length frame after opening, so a test sees the overlay laid out while the
    // finger is still at its starting point. Returns null when OpenGuide refuses.
    Guide* open(const GuideParam& p) {
        Guide* g = catmerge::GNode::OpenGuide(parent, "guide1", p);
        eng->tick(0.0f);
        return g;
    }

    // Fills only the hole and the tip. The effect type, the callbacks and the next step keep their
    // defaults until a test sets them.
    static GuideParam tapStep(engine::Vec2 pos, engine::Vec2 size, std::optional<std::string> tip = {}) {
        GuideParam p;
        p.waitClickPos = pos;
        p.waitClickArea = size;
        p.guideTipKey = std::move(tip);
        return p;
    }

    gui::GComponent* parent = nullptr;
    gui::GGraph* target = nullptr;
    int targetClicks = 0;
};

TEST_F(OverlayTest, OpensOverTheParentAndClosesOnTheMove) {
    int closed = 0;
    GuideParam p = tapStep({100, 1300}, {200, 200}, "tips_buy");
    p.closeGuideEv = [&](const std::any&) { ++closed; };
    Guide* g = open(p);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(Guide::IsOpenGuide());
    EXPECT_EQ(Guide::openGuideCount, 1);
    gui::GComponent* overlay = g->node.get();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->parent(), parent);
    EXPECT_EQ(overlay->size(), parent->size());
    EXPECT_EQ(g->gameObject().layer(), Guide::kGuideLayer);

    // The dim frame grows by 300 on every side.
    gui::GObject* dim = overlay->getChildByPath("n8.n8");
    EXPECT_EQ(dim->position(), engine::Vec2(-300, -300));
    // 1080 + 2 * 300 = 1680 and 1920 + 2 * 300 = 2520.
    EXPECT_EQ(dim->size(), engine::Vec2(1680, 2520));
    // Hole on the target, tapping finger centred on it less its offset, its loop playing.
    EXPECT_EQ(g->mask2->position(), engine::Vec2(100, 1300));
    EXPECT_EQ(g->mask2->size(), engine::Vec2(200, 200));
    // The hole's centre is (100 + 100, 1300 + 100) = (200, 1400), and the finger's offset is 30 on
    // both axes.
    EXPECT_EQ(g->finger->position(), engine::Vec2(170, 1370));
    EXPECT_TRUE(g->finger->getTransition("t1")->playing());
    EXPECT_EQ(g->tips->text(), "Tap to buy a cat");

    // Every object below the overlay joins its layer a moment later.
    gui::GObject* hole = overlay->getChildByPath("n8.n4");
    ASSERT_NE(hole->displayObject(), nullptr);
    // Knocks the object off the layer on purpose, so the check after the short run can pass only
    // if a later pass sets it again.
    hole->displayObject()->setLayer(0);
    run(0.05f);
    EXPECT_EQ(hole->displayObject()->layer(), Guide::kGuideLayer);

    // Other events do not close it; the move does, once.
    catmerge::GNode::pushEv(EventType::EV_GUIDE_NEXT);
    EXPECT_TRUE(Guide::IsOpenGuide());
    // The callback, the count and Current() change inside this call, which is why they are checked
    // without a frame in between.
    catmerge::GNode::pushEv(EventType::EV_GUIDE_CLICK);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(Guide::IsOpenGuide());
    EXPECT_EQ(Guide::Current(), nullptr);
    run(0.05f);
    catmerge::GNode::pushEv(EventType::EV_GUIDE_CLICK);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Guide::openGuideCount, 0);
    // Only the target is left, so the overlay has also been taken out of its parent.
    EXPECT_EQ(parent->numChildren(), 1);
}

TEST_F(OverlayTest, TouchesPassOnlyThroughTheHole) {
    open(tapStep({100, 1300}, {200, 200}));
    // Inside the hole, which spans x 100 to 300 and y 1300 to 1500.
    stage().tap({150, 1350});
    EXPECT_EQ(targetClicks, 1);
    // The same control, outside the hole: a hole over its corner only.
    catmerge::GNode::pushEv(EventType::EV_GUIDE_CLICK);
    run(0.05f);
    open(tapStep({100, 1300}, {50, 50}));
    // On the control but outside the hole, which now spans only x 100 to 150 and y 1300 to 1350.
    // The click count must stay at 1.
    stage().tap({250, 1450});
    EXPECT_EQ(targetClicks, 1);
    stage().tap({120, 1320});
    EXPECT_EQ(targetClicks, 2);
}

TEST_F(OverlayTest, ChainedStepsShareOneOverlay) {
    std::vector<std::string> closed;
    GuideParam second = tapStep({500, 300}, {100, 100});
    second.effType = 2;
    second.closeGuideEv = [&](const std::any&) { closed.push_back("second"); };
    GuideParam first = tapStep({100, 1300}, {200, 200});
    first.closeGuideEv = [&](const std::any&) { closed.push_back("first"); };
    // Takes a copy, so the second step has to be filled in completely before this line.
    first.nextGuide = std::make_shared<GuideParam>(second);
    Guide* g = open(first);

    // Moves the same Guide on to the second step instead of closing it. The first step's callback
    // does not run on this change, as the final list holding just "second" shows.
    catmerge::GNode::pushEv(EventType::EV_GUIDE_CLICK);
    EXPECT_TRUE(Guide::IsOpenGuide());
    EXPECT_EQ(g->mask2->position(), engine::Vec2(500, 300));
    // Centre (550, 350) less the offset of 30.
    EXPECT_EQ(g->finger->position(), engine::Vec2(520, 320));
    // The pulse shrinks the finger toward 0.9 and starts again from full size.
    run(0.1f);
    EXPECT_LT(g->finger->scaleX(), 1.0f);
    EXPECT_GE(g->finger->scaleX(), 0.9f);

    catmerge::GNode::pushEv(EventType::EV_GUIDE_CLICK);
    EXPECT_EQ(closed, std::vector<std::string>{"second"});
    EXPECT_FALSE(Guide::IsOpenGuide());
}

// The tip goes above a hole in the lower half of the screen, below one in the
// upper half; no key hides it.
TEST_F(OverlayTest, TipSitsOnTheFarSideOfTheHole) {
    struct Case {
        float holeY;
        std::optional<std::string> key;
        bool above;
    };
    // 960 is exactly half of the 1920 height and counts as the lower half, while 959 is still the
    // upper half. An empty key and an absent key must behave alike.
    for (const Case& c : {Case{960, "speed_up", true}, Case{959, "speed_up", false}, Case{100, "", false},
                          Case{100, std::nullopt, false}}) {
        SCOPED_TRACE(c.holeY);
        Guide* g = open(tapStep({100, c.holeY}, {200, 80}, c.key));
        gui::GComponent* tip = g->tipCom.get();
        ASSERT_NE(tip, nullptr);
        if (!c.key || c.key->empty()) {
            EXPECT_FALSE(tip->visible());
        } else {
            EXPECT_TRUE(tip->visible());
            EXPECT_EQ(tip->width(), g->tips->width() + 100);
            EXPECT_EQ(tip->height(), g->tips->height() + 120);
            // The tip's y is its centre, kept 60 away from the hole's nearer edge. With a tip 200
            // high, a hole at 960 gives 960 - 60 - 100 = 800, and one at 959 with height 80 gives
            // 959 + 80 + 100 + 60 = 1199.
            const float expected = c.above ? c.holeY - 60 - tip->height() / 2 : c.holeY + 80 + tip->height() / 2 + 60;
            EXPECT_FLOAT_EQ(tip->y(), expected);
        }
        // Closes this case's overlay so that the next one does not open on top of it.
        catmerge::GNode::pushEv(EventType::EV_GUIDE_CLICK);
        run(0.05f);
    }
}

TEST_F(OverlayTest, DragStepSpansBothCellsAndSlidesTheFinger) {
    // Second cell right of the first on the same row, then one to the lower left.
    GuideParam p;
    p.waitClickPos = {100, 400};
    p.waitClickArea = {200, 200};
    p.waitClickPos2 = {400, 400};
    p.waitClickRect = {200, 200};
    p.effType = 1;
    Guide* g = open(p);
    EXPECT_EQ(g->mask2->position(), engine::Vec2(100, 400));
    // The hole is the box around both cells: x runs from 100 to 400 + 200 = 600, so it is 500
    // wide.
    EXPECT_EQ(g->mask2->size(), engine::Vec2(500, 200));
    EXPECT_EQ(g->finger->position(), engine::Vec2(170, 470));
    run(0.3f);
    // The finger goes from 170 at the first cell to 470 at the second, so 320 is half way. The
    // tolerance allows for where the frames happen to fall.
    EXPECT_NEAR(g->finger->x(), 320, 15);
    EXPECT_FLOAT_EQ(g->finger->y(), 470);
    run(0.35f);  // a new round starts at the first cell again
    EXPECT_LT(g->finger->x(), 250);
    catmerge::GNode::pushEv(EventType::EV_GUIDE_CLICK);
    run(0.05f);

    p.waitClickPos = {700, 400};
    p.waitClickPos2 = {100, 700};
    g = open(p);
    EXPECT_EQ(g->mask2->position(), engine::Vec2(100, 400));
    // The box runs from the smaller corner (100, 400) to the larger one (900, 900), although the
    // first cell is now the right-hand one. The finger still starts at the first cell: 700 + 100 -
    // 30 = 770.
    EXPECT_EQ(g->mask2->size(), engine::Vec2(800, 500));
    EXPECT_EQ(g->finger->position(), engine::Vec2(770, 470));
}

TEST_F(OverlayTest, CountFallsWhenTheOverlayGoesAnotherWay) {
    open(tapStep({100, 100}, {10, 10}));
    open(tapStep({100, 100}, {10, 10}));
    EXPECT_EQ(Guide::openGuideCount, 2);
    // No move is made here: the overlays go down with their parent, and each of the two must still
    // take itself off the count.
    parent->dispose();
    run(0.05f);
    EXPECT_EQ(Guide::openGuideCount, 0);
    EXPECT_FALSE(Guide::IsOpenGuide());
}

TEST_F(OverlayTest, MissingPackageOrParentOpensNothing) {
    EXPECT_EQ(catmerge::GNode::OpenGuide(nullptr, "guide1", {}), nullptr);
    EXPECT_EQ(catmerge::GNode::OpenGuide(parent, "noSuchComponent", {}), nullptr);
    EXPECT_EQ(Guide::openGuideCount, 0);
    // A refused open is reported in the error log and leaves the count at zero.
    EXPECT_TRUE(logged(engine::LogKind::Error, "OpenGuide"));
}

TEST_F(OverlayTest, AtNewGuideNeedsAnOverlayAndAnUnfinishedTutorial) {
    store().SetGuideStep(1);
    EXPECT_FALSE(Guide::IsAtNewGuide());
    open(tapStep({100, 100}, {10, 10}));
    EXPECT_TRUE(Guide::IsAtNewGuide());
    store().SetGuideStep(3);
    EXPECT_FALSE(Guide::IsAtNewGuide());
    // The overlay is still up, so the false result above comes from the saved step alone.
    EXPECT_TRUE(Guide::IsOpenGuide());
}

}  // namespace
}  // namespace guidetest
