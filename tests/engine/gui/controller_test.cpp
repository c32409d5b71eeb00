// SPDX-License-Identifier: MIT
#include "gui_fixture.h"

namespace guitest {
namespace {

using ControllerTest = GuiTest;

// Drives controllers, which switch a panel between named pages, and transitions, which play timed
// animations on the engine clock. Tests build a panel, take a controller or transition from it by
// name and then change pages or advance time. Page tests look at events, visibility and hit
// testing; transition tests count completion callbacks to tell whether a play ended, was stopped
// or was replaced.
TEST_F(ControllerTest, SelectsByIndexAndNameAndReportsChanges) {
    gui::GComponent* panel = createPanel();
    gui::Controller* state = panel->getController("state");
    std::vector<std::string> seen;
    state->onChanged().add([&](gui::EventContext& ctx) { seen.push_back(ctx.controller->selectedPage()); });

    state->setSelectedPage("cat");
    EXPECT_EQ(state->selectedIndex(), 0);
    EXPECT_EQ(state->previousPage(), "empty");
    state->setSelectedPage("cat");  // same page: no event
    state->setSelectedIndex(2);
    EXPECT_EQ(state->selectedPage(), "add");
    state->setSelectedPage("no such page");  // falls back to the first page
    EXPECT_EQ(state->selectedPage(), "cat");
    state->setSelectedIndex(7);  // out of range: an error, no change
    EXPECT_EQ(state->selectedIndex(), 0);
    EXPECT_EQ(errorCount(), 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"cat", "add", "cat"}));
}

TEST_F(ControllerTest, PagesShowAndHideChildrenForDrawingAndTouch) {
    gui::GComponent* panel = createPanel();
    gui::Controller* state = panel->getController("state");
    gui::GObject* drager = panel->getChild("drager");
    gui::GObject* add = panel->getChild("addBtn");
    // The hit test works in stage coordinates, so a point inside the child is converted first. The
    // child and the button overlap there, which lets one point tell which page is showing.
    const gui::Vec2 spot = drager->localToGlobal({50, 20});  // under both

    EXPECT_FALSE(drager->internallyVisible());
    EXPECT_TRUE(add->internallyVisible());
    // The hit test returns the innermost object, here a part of the button, so its parent is
    // compared. After the page change the other child is hit directly.
    EXPECT_EQ(stage.hitTest(spot)->parent(), add) << "the add button's background is hit";

    state->setSelectedPage("cat");
    EXPECT_TRUE(drager->internallyVisible());
    EXPECT_FALSE(add->internallyVisible());
    EXPECT_EQ(stage.hitTest(spot), drager);
    EXPECT_TRUE(drager->visible()) << "own visibility is untouched";
}

struct TransitionCase {
    const char* name;
    // The number of rounds to play; -1 repeats without end.
    int times;
    // Seconds to wait before the first round. With a delay of 1 s, a single 0.5 s round ends at
    // 1.5 s.
    float delay;
    double runFor;  // seconds of engine time before the check
    bool finished;
};

class TransitionTimingTest : public GuiTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(TransitionTimingTest, CompletesOnTheEngineClock) {
    const TransitionCase& c = GetParam();
    gui::GComponent* panel = createPanel();
    gui::Transition* t0 = panel->getTransition("t0");  // 0.5 s
    int done = 0;
    t0->play(c.times, c.delay, [&] { ++done; });
    eng.advance(c.runFor);
    // The callback belongs to the whole play, not to a round: three rounds of 0.5 s still give one
    // call, at 1.5 s.
    EXPECT_EQ(done, c.finished ? 1 : 0);
    EXPECT_EQ(t0->playing(), !c.finished);
}

// The cases come in pairs, 0.05 s before the end and exactly at it, so an end that is too early or
// too late fails one of them. The last argument builds the test names from the case names, which
// must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TransitionTimingTest,
                         ::testing::Values(TransitionCase{"once_early", 1, 0, 0.45, false},
                                           TransitionCase{"once_on_time", 1, 0, 0.5, true},
                                           TransitionCase{"thrice_early", 3, 0, 1.45, false},
                                           TransitionCase{"thrice_on_time", 3, 0, 1.5, true},
                                           TransitionCase{"delayed_early", 1, 1, 1.45, false},
                                           TransitionCase{"delayed_on_time", 1, 1, 1.5, true},
                                           TransitionCase{"forever", -1, 0, 30, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerTest, TransitionStopsWithOrWithoutItsCompletion) {
    gui::GComponent* panel = createPanel();
    gui::Transition* light = panel->getTransition("light");
    int done = 0;
    light->play(-1, 0, [&] { ++done; });
    eng.advance(2.5);
    // A round lasts 1 s, so after 2.5 s two are finished and the third is half way.
    EXPECT_EQ(light->timesPlayed(), 2);
    // A plain stop drops the completion callback.
    light->stop();
    EXPECT_FALSE(light->playing());
    EXPECT_EQ(done, 0);

    light->play([&] { ++done; });
    // With both flags set, the callback runs inside this call, before time moves on.
    light->stop(true, true);
    EXPECT_EQ(done, 1);

    light->play([&] { done += 10; });
    light->play([&] { done += 100; });  // a restart drops the first completion
    eng.advance(1.0);
    // The count was 1 and the second play adds 100. Had the replaced play completed too, the
    // result would be 111.
    EXPECT_EQ(done, 101);
}

TEST_F(ControllerTest, TransitionOfADisposedComponentNeverCompletes) {
    gui::GComponent* panel = createPanel();
    int done = 0;
    panel->getTransition("t0")->play([&] { ++done; });
    panel->dispose();
    // Twice the length of t0, so a callback that outlived the panel would have been called by now.
    eng.advance(1.0);
    EXPECT_EQ(done, 0);
}

TEST_F(ControllerTest, TransitionFollowsTheTimeScale) {
    gui::GComponent* panel = createPanel();
    int done = 0;
    panel->getTransition("t0")->play([&] { ++done; });
    eng.setTimeScale(0.5f);
    // At half speed 0.9 s of engine input is 0.45 s for the transition, short of its 0.5 s. The
    // further 0.1 s adds the missing 0.05 s.
    eng.advance(0.9);
    EXPECT_EQ(done, 0);
    eng.advance(0.1);
    EXPECT_EQ(done, 1);
}

// A transition's own time scale shortens its rounds; a reverse play is one
// round, and a forward play afterwards is forward again.
TEST_F(ControllerTest, TransitionPlaysReverseAtItsOwnTimeScale) {
    gui::GComponent* panel = createPanel();
    gui::Transition* t0 = panel->getTransition("t0");  // 0.5 s
    t0->setTimeScale(0);
    t0->setTimeScale(2.5f);
    EXPECT_FLOAT_EQ(t0->timeScale(), 2.5f) << "a scale of 0 is ignored";
    int done = 0;
    t0->playReverse([&] { ++done; });
    EXPECT_TRUE(t0->reversed());
    // The play lasts 0.5 / 2.5 = 0.2 s. The checks fall at 0.15 s, before the end, and at 0.21 s,
    // just after it.
    eng.advance(0.15);
    EXPECT_EQ(done, 0);
    eng.advance(0.06);
    EXPECT_EQ(done, 1) << "0.5 s at 2.5 times the speed";
    t0->play();
    EXPECT_FALSE(t0->reversed());
}

}  // namespace
}  // namespace guitest
