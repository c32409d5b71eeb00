// SPDX-License-Identifier: MIT
#include <cmath>

#include "render_fixture.h"

namespace rendertest {
namespace {

// Records what a component-UI drag does to its object.
class DragProbe : public Component,
                  public ugui::IBeginDragHandler,
                  public ugui::IDragHandler,
                  public ugui::IEndDragHandler {
public:
    void OnBeginDrag(ugui::PointerEventData&) override { ++begins; }
    void OnDrag(ugui::PointerEventData& d) override {
        // Each event carries only the step since the last one, so the sum is the whole way
        // travelled, however many frames it was cut into.
        moved = moved + d.delta;
        ++drags;
    }
    void OnEndDrag(ugui::PointerEventData& d) override {
        ++ends;
        endAt = d.position;
    }
    int begins = 0, drags = 0, ends = 0;
    Vec2 moved, endAt;
};

// Each test starts with "play" on the stage, spanning x 100 to 300 and y 400 to 480. A gesture
// that lands there without being caught by something above shows up in playClicks.
class InputTest : public RenderTest {
protected:
    void SetUp() override { play = guiButton("play", nullptr, {100, 400, 200, 80}, &playClicks); }
    gui::GButton* play = nullptr;
    int playClicks = 0;
};

TEST_F(InputTest, TapReachesTheTopmostObjectAcrossBothToolkits) {
    const Vec2 centre{200, 440};
    // tap() only queues the gesture and returns whether it was accepted; the click is delivered
    // while a frame runs. That is why each tap here is followed by frames(1) before the counters
    // are read.
    ASSERT_TRUE(input.tap(centre));
    EXPECT_EQ(playClicks, 0) << "nothing happens before the next frame's input stage";
    frames(1);
    EXPECT_EQ(playClicks, 1);

    // A retained-mode cover takes the tap; an untouchable one lets it through.
    gui::GGraph* cover = guiRect("cover", nullptr, {0, 380, 400, 120}, {0, 0, 0, 0.5f});
    input.tap(centre);
    frames(1);
    EXPECT_EQ(playClicks, 1);
    cover->setTouchable(false);
    input.tap(centre);
    frames(1);
    EXPECT_EQ(playClicks, 2);

    // A reward view's canvas lies above the game's UI, whatever the game's order.
    GameObject* reward = canvas("Reward", -5);
    int closeClicks = 0;
    // The button spans x 150 to 250 and y 420 to 460, so the tap point (200, 440) lies inside both
    // it and "play". Only the stacking decides which counter moves.
    ugui::Button* close = uguiButton("Close", reward, {150, 420, 100, 40}, &closeClicks);
    EXPECT_EQ(screen().hitTest(centre), render::UiNode::ugui(&close->gameObject()));
    input.tap(centre);
    frames(1);
    EXPECT_EQ(closeClicks, 1);
    EXPECT_EQ(playClicks, 2);

    // A graphic that is no raycast target is not there for the finger.
    close->GetComponent<ugui::Image>()->setRaycastTarget(false);
    input.tap(centre);
    frames(1);
    EXPECT_EQ(closeClicks, 1);
    EXPECT_EQ(playClicks, 3);

    // Among canvases the sort key decides: the higher sorting order is on top.
    close->GetComponent<ugui::Image>()->setRaycastTarget(true);
    GameObject* above = canvas("Above", 10);
    int aboveClicks = 0;
    uguiButton("Ok", above, {150, 420, 100, 40}, &aboveClicks);
    input.tap(centre);
    frames(1);
    EXPECT_EQ(aboveClicks, 1);
    EXPECT_EQ(closeClicks, 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(InputTest, HiddenOrGrayedButtonsTakeNoClick) {
    struct Case {
        const char* what;
        void (*change)(gui::GButton*);
    } cases[] = {
        {"invisible", [](gui::GButton* b) { b->setVisible(false); }},
        {"untouchable", [](gui::GButton* b) { b->setTouchable(false); }},
        {"disabled", [](gui::GButton* b) { b->setEnabled(false); }},
        {"parent hidden", [](gui::GButton* b) { b->parent()->setVisible(false); }},
    };
    // Each case builds its own holder, so a change to a button or its parent cannot leak into the
    // next one. The tap at (60, 35) is the button's centre: 10 + 100 / 2 and 10 + 50 / 2.
    for (const auto& c : cases) {
        gui::GComponent* holder = guiPanel("holder", nullptr, {0, 0, 400, 600});
        int clicks = 0;
        gui::GButton* b = guiButton("b", holder, {10, 10, 100, 50}, &clicks);
        c.change(b);
        input.tap({60, 35});
        frames(1);
        EXPECT_EQ(clicks, 0) << c.what;
        // The holder goes before the iteration ends because its button was given the address of
        // the local clicks, and a leftover panel would lie under the next case's.
        holder->dispose();
    }
}

TEST_F(InputTest, DragSpreadsItsMovesOverFrames) {
    gui::GGraph* pad = guiRect("pad", nullptr, {0, 0, 400, 300}, {0.2f, 0.2f, 0.2f, 1});
    std::vector<Vec2> moves;
    int begins = 0, ends = 0;
    Vec2 endAt;
    pad->onTouchBegin().add([&](gui::EventContext&) { ++begins; });
    pad->onTouchMove().add([&](gui::EventContext& c) { moves.push_back(c.position); });
    pad->onTouchEnd().add([&](gui::EventContext& c) {
        ++ends;
        endAt = c.position;
    });

    ASSERT_TRUE(input.drag({20, 50}, {320, 50}, 0.5f));
    // The first frame only puts the finger down; moves start with the second.
    frames(1);
    EXPECT_EQ(begins, 1);
    EXPECT_TRUE(moves.empty());
    frames(14);
    EXPECT_TRUE(stage.isTouching()) << "a quarter of a second into a half-second drag";
    EXPECT_EQ(ends, 0);
    ASSERT_EQ(moves.size(), 14u);
    // Half a second is 30 moves, 10 units each. After 14 of them the finger is at 20 + 300 * 14 /
    // 30 = 160.
    EXPECT_NEAR(moves.back().x, 20 + 300 * (14.0f / 30), 1.0f);
    for (std::size_t i = 1; i < moves.size(); ++i) EXPECT_GT(moves[i].x, moves[i - 1].x);
    // settle() returns how many frames it ran until the input was done: 30 moves less the 14
    // already made leaves 16.
    const int rest = settle();
    EXPECT_EQ(rest, 16) << "30 frames of moves after the frame of the begin";
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(endAt, (Vec2{320, 50}));
    EXPECT_FALSE(stage.isTouching());

    // Gestures run one after another; a drag of no time is over in its frame.
    input.drag({20, 60}, {100, 60}, 0);
    input.tap({30, 30});
    EXPECT_EQ(input.pending(), 2u);
    frames(1);
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(begins, 2);
    frames(1);
    EXPECT_EQ(begins, 3);
    EXPECT_TRUE(input.idle());
}

TEST_F(InputTest, DragOfTheComponentUiBeginsAtItsThresholdAndEndsWhereTheFingerLifts) {
    GameObject* c = canvas("Reward");
    ugui::Image* handle = uguiImage("Handle", c, {0, 0, 400, 600}, {1, 1, 1, 1});
    auto* probe = handle->gameObject().AddComponent<DragProbe>();
    // At the pace of 30 frames per half second this is 15 moves of 20 units. The path crosses
    // "play", which lies under the handle, so a touch leaking through could reach it.
    input.drag({100, 500}, {100, 200}, 0.25f);
    frames(2);
    EXPECT_EQ(probe->begins, 1) << "the first move is past the event system's threshold";
    settle();
    EXPECT_EQ(probe->ends, 1);
    EXPECT_GE(probe->drags, 10);
    // The component UI counts y up: a drag up the screen is a positive delta.
    EXPECT_NEAR(probe->moved.y, 300, 0.01);
    // The gesture is given with y counted down from the top, but the handler receives y counted
    // up, so the lift at 200 arrives as kHeight - 200.
    EXPECT_EQ(probe->endAt, (Vec2{100, kHeight - 200.0f}));
    EXPECT_EQ(playClicks, 0) << "the retained-mode UI below never saw the touch";
}

TEST_F(InputTest, BadPointsAreRefusedAndCancelEndsARunningDrag) {
    // A refused gesture returns false, queues nothing and reports one error. For a drag, one bad
    // end point is enough.
    EXPECT_FALSE(input.tap({NAN, 5}));
    EXPECT_FALSE(input.drag({0, 0}, {INFINITY, 5}, 1));
    EXPECT_TRUE(input.idle());
    EXPECT_EQ(errors.size(), 2u);

    input.drag({10, 10}, {300, 10}, 2);
    frames(3);
    EXPECT_TRUE(stage.isTouching());
    // cancel() lifts the finger at once: no frame runs between it and the checks.
    input.cancel();
    EXPECT_FALSE(stage.isTouching());
    EXPECT_TRUE(input.idle());
}

}  // namespace
}  // namespace rendertest
