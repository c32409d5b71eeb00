// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "framework/node/delay_timers.h"
#include "framework/node/spine_fixture.h"

namespace frameworktest {
namespace {

using catmerge::GNode;

// Steps a simulated clock to check when GNode's named timers call back, how they are paused,
// removed or ended, and how the rolling number uses them. A test schedules callbacks, advances
// time with step() and then reads a counter, the list of fired labels with their times, or the
// number of timers still live. The rolling-number tests build on the same fixture, since a roll is
// a batch of timers under the name "default".
class TimerTest : public SpineTest {
protected:
    // False leaves the app root out: the timers have to work without one.
    TimerTest() : SpineTest(false) {}

    // Holds a reference to the counter, which must outlive the timer. It also checks that timers
    // pass an empty payload.
    catmerge::CallBack2 count(int& n) {
        return [&n](const std::any& p) {
            EXPECT_FALSE(p.has_value());
            ++n;
        };
    }
    catmerge::CallBack2 note(const std::string& what) {
        return [this, what](const std::any&) { fired.push_back({what, eng->time().time}); };
    }
    // find() gives null when there is no timer object, which counts as no live timers.
    std::size_t live() {
        auto* t = catmerge::DelayTimers::find();
        return t ? t->count() : 0;
    }

    struct Fired {
        std::string what;
        double at;
    };
    std::vector<Fired> fired;
};

TEST_F(TimerTest, AOneShotFiresInTheFrameItsTimeRunsOut) {
    struct Case {
        float delay;
        double before;  // seconds stepped without a call
        double after;   // more seconds, after which it has fired once
    };
    // `before` stops 0.01 s short of the due time. For the zero delay it is 0, which shows that
    // the callback is not run inside the scheduling call but in a later frame.
    const Case cases[] = {{0.2f, 0.19, 0.01}, {1.0f, 0.99, 0.01}, {0.0f, 0.0, 0.01}};
    for (const Case& c : cases) {
        int n = 0;
        GNode::doDelayCallBack(c.delay, count(n), "default");
        step(c.before);
        EXPECT_EQ(n, 0) << "delay " << c.delay;
        step(c.after);
        EXPECT_EQ(n, 1) << "delay " << c.delay;
        step(1);
        EXPECT_EQ(n, 1) << "delay " << c.delay;
        EXPECT_EQ(live(), 0u);
    }
}

TEST_F(TimerTest, RemovalByNameStopsEveryTimerOfThatNameWithoutCallingBack) {
    int defaults = 0, others = 0;
    GNode::doDelayCallBack(0.5f, count(defaults), "default");
    GNode::doDelayCallBackRepeat(0.1f, 0.1f, count(defaults), "default");
    GNode::doDelayCallBack(0.5f, count(others), "other");
    // Counts timers, not names: the one-shot and the repeating one share "default", so 2 are
    // removed, and a second removal finds 0.
    EXPECT_EQ(GNode::removeDelayCallBack("default"), 2);
    EXPECT_EQ(GNode::removeDelayCallBack("default"), 0);
    EXPECT_EQ(GNode::removeDelayCallBack("nobody"), 0);
    step(1);
    EXPECT_EQ(defaults, 0);
    EXPECT_EQ(others, 1);
}

TEST_F(TimerTest, APausedTimerKeepsItsRemainingTime) {
    int n = 0;
    GNode::doDelayCallBack(1.0f, count(n), "p");
    step(0.4);
    GNode::pauseDelayCallBack("p");
    // Far longer than the 0.6 s left, so a timer that kept counting while paused would fire here.
    step(5);
    EXPECT_EQ(n, 0);
    ASSERT_EQ(catmerge::DelayTimers::find()->list().size(), 1u);
    EXPECT_TRUE(catmerge::DelayTimers::find()->list()[0].paused);
    EXPECT_NEAR(catmerge::DelayTimers::find()->list()[0].remaining, 0.6, 1e-4);
    GNode::resumeDelayCallBack("p");
    step(0.59);
    EXPECT_EQ(n, 0);
    step(0.01);
    EXPECT_EQ(n, 1);
    GNode::pauseDelayCallBack("nobody");  // unknown names do nothing
    GNode::resumeDelayCallBack("nobody");
}

TEST_F(TimerTest, CountedRepeatsMeanWhatTheySay) {
    struct Case {
        int times;
        int callsAfterFiveSeconds;
        bool stillLive;
    };
    // The count is the total number of calls. Zero still gives one call, and -1 repeats without
    // end: five calls in five seconds, with the timer still live.
    const Case cases[] = {{3, 3, false}, {0, 1, false}, {1, 1, false}, {-1, 5, true}};
    for (const Case& c : cases) {
        fired.clear();
        const double t0 = eng->time().time;
        // The calls come at 1, 2 and 3 s, so the first argument sets the spacing as well as the
        // first delay; the 99 does not show in the timing.
        GNode::doDelayCallBackRepeatByTime(1.0f, 99.0f, c.times, note("r"), "counted");
        step(5);
        EXPECT_EQ(static_cast<int>(fired.size()), c.callsAfterFiveSeconds) << "times " << c.times;
        for (std::size_t i = 0; i < fired.size(); ++i)
            EXPECT_NEAR(fired[i].at - t0, static_cast<double>(i + 1), 0.011) << "times " << c.times;
        EXPECT_EQ(live() > 0, c.stillLive) << "times " << c.times;
        // The endless case leaves its timer running, so it is removed by name before anything else
        // is measured.
        GNode::removeDelayCallBack("counted");
    }
}

TEST_F(TimerTest, AnEndlessRepeatRunsAtItsPeriodUntilRemoved) {
    // Here the second argument does set the spacing: the first call comes after 1 s, the others
    // 0.5 s apart.
    GNode::doDelayCallBackRepeat(1.0f, 0.5f, note("e"), "endless");
    step(2.5);
    ASSERT_EQ(fired.size(), 4u);  // 1, 1.5, 2, 2.5
    EXPECT_NEAR(fired[1].at, 1.5, 0.011);
    EXPECT_EQ(GNode::removeDelayCallBack("endless"), 1);
    step(2);
    EXPECT_EQ(fired.size(), 4u);
}

TEST_F(TimerTest, TimersEndWithoutCallingBackWhenTheSceneIsReplaced) {
    eng->registerScene("Next", [](engine::Engine&, engine::Scene&) {});
    int n = 0;
    GNode::doDelayCallBack(0.5f, count(n), "default");
    GNode::doDelayCallBackRepeat(0.1f, 0.1f, count(n), "default");
    step(0.05);
    // Only 0.05 s have passed and the earliest timer is due at 0.1 s, so neither had a chance to
    // fire before the scene went.
    eng->loadScene("Next");
    step(1);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(live(), 0u);
    // The new scene gets timers of its own.
    GNode::doDelayCallBack(0.1f, count(n), "default");
    step(0.1);
    EXPECT_EQ(n, 1);
}

TEST_F(TimerTest, ATimerWithAnOwnerEndsSilentlyOnceTheOwnerIsGone) {
    auto* owner = engine::GameObject::create("owner")->AddComponent<catmerge::GNode>();
    int owned = 0, unowned = 0;
    GNode::doDelayCallBack(0.5f, count(owned), "default", owner);
    GNode::doDelayCallBack(0.5f, count(unowned), "default");
    // Both timers share a name and a delay; only the one given `owner` as its last argument goes
    // with it.
    engine::Destroy(&owner->gameObject());
    step(1);
    EXPECT_EQ(owned, 0);
    EXPECT_EQ(unowned, 1) << "a timer is not owned by the node that started it";
}

TEST_F(TimerTest, CallbacksMayScheduleAndRemoveDuringAPass) {
    int removedOne = 0;
    GNode::doDelayCallBack(
        0.1f,
        [&](const std::any&) {
            // "victim" is due in this same pass but was scheduled later, so it is still waiting
            // when it is removed and must not run.
            GNode::removeDelayCallBack("victim");
            // A zero delay is due at once, yet it must not join the running pass; otherwise
            // callbacks that reschedule themselves could keep one pass going for ever.
            GNode::doDelayCallBack(0, note("chained"), "default");
            fired.push_back({"first", eng->time().time});
        },
        "default");
    GNode::doDelayCallBack(0.1f, count(removedOne), "victim");
    step(0.1);
    ASSERT_EQ(fired.size(), 1u) << "a timer scheduled in a pass waits for the next pass";
    step(0.01);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[1].what, "chained");
    EXPECT_EQ(removedOne, 0);
}

TEST_F(TimerTest, ATimerWithoutCallbackEndsQuietlyAndAThrowingOneIsLogged) {
    GNode::doDelayCallBack(0.1f, nullptr, "default");
    GNode::doDelayCallBack(
        0.1f, [](const std::any&) { throw std::runtime_error("bad"); }, "boom");
    int after = 0;
    // Scheduled behind the throwing timer and due in the same pass: the error is logged under the
    // timer's name and the rest still run.
    GNode::doDelayCallBack(0.1f, count(after), "default");
    step(0.2);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(logged(engine::LogKind::Exception, "named timer 'boom': bad"));
    EXPECT_EQ(live(), 0u);
}

// ---- rolling number ----

class ScrollDigitTest : public TimerTest {
protected:
    engine::gui::GTextField* field = engine::gui::make<engine::gui::GTextField>();
    int ends = 0;
    catmerge::CallBack2 onEnd() {
        return [this](const std::any&) { ++ends; };
    }
};

TEST_F(ScrollDigitTest, RollsInFiftyStepsAndEndsOnTheExactValue) {
    field->setText("start");
    // The first number is the end value and the second the change leading to it. The roll starts
    // from 1000 - 100 = 900 and adds 100 / 50 = 2 per step, giving $902, $904 and so on up to
    // $1000 at step 50. Step 51 writes the exact value and calls the end. Until the first step the
    // old text stays.
    GNode::ScrollDigit(field, 1000, 100, 0, false, 0.02f, onEnd(), "$");
    EXPECT_EQ(field->text(), "start");
    std::vector<std::string> shown;
    for (int k = 1; k <= 51; ++k) {
        step(0.02, 0.02f);
        shown.push_back(field->text());
        EXPECT_EQ(ends, k == 51 ? 1 : 0) << "step " << k;
    }
    for (int k = 1; k <= 50; ++k) EXPECT_EQ(shown[k - 1], "$" + std::to_string(900 + 2 * k)) << "step " << k;
    EXPECT_EQ(shown[50], "$1000");
    step(1);
    EXPECT_EQ(ends, 1);
}

TEST_F(ScrollDigitTest, SmallNegativeOrZeroChangesEndAtOnce) {
    struct Case {
        float cur;
        float change;
        const char* text;
    };
    // A change of 1 or less is not rolled: the end value is written at once. A change of exactly 0
    // does not touch the text, but the end callback still runs.
    const Case cases[] = {{10, 0.5f, "10"}, {10, -20, "10"}, {12.5f, 1, "12.5"}, {10, 0, "before"}};
    for (const Case& c : cases) {
        field->setText("before");
        ends = 0;
        GNode::ScrollDigit(field, c.cur, c.change, 0, false, 0.02f, onEnd(), "");
        EXPECT_EQ(field->text(), c.text) << c.cur << " " << c.change;
        EXPECT_EQ(ends, 1) << c.cur << " " << c.change;
    }
    EXPECT_EQ(live(), 0u);
    GNode::ScrollDigit(field, 10, 0, 0, false, 0.02f, nullptr, "");  // no end: nothing to call
}

TEST_F(ScrollDigitTest, AbbrWritesTheRewardMoneyText) {
    GNode::ScrollDigit(field, 1.5e6f, 0.5f, 0, true, 0.02f, onEnd(), "$");
    EXPECT_EQ(field->text(), "$1.5M");
    GNode::ScrollDigit(field, 1234, 100, 0, true, 0.02f, onEnd(), "");
    step(0.02, 0.02f);
    // The roll starts at 1134 and its first step shows 1136, written as 1.13K: the text is cut to
    // two decimals, not rounded to 1.14K.
    EXPECT_EQ(field->text(), "1.13K");
    step(1.1, 0.02f);
    EXPECT_EQ(field->text(), "1.23K");
    EXPECT_EQ(ends, 2);
}

TEST_F(ScrollDigitTest, ADisposedFieldIsLeftAloneAndTheEndStillRuns) {
    GNode::ScrollDigit(field, 1000, 100, 0, false, 0.02f, onEnd(), "");
    step(0.1, 0.02f);
    EXPECT_EQ(field->text(), "910");
    field->dispose();
    // 46 of the 51 steps are still to come and need 0.92 s. They must not write to the freed
    // field, and the last one must still call the end.
    step(1.0, 0.02f);  // the stage frees the field at the end of the first frame
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(live(), 0u);
}

TEST_F(ScrollDigitTest, RemovingDefaultStopsTheRoll) {
    GNode::ScrollDigit(field, 1000, 100, 0, false, 0.02f, onEnd(), "");
    step(0.04, 0.02f);
    // A roll has no name of its own, so removing "default" for another purpose also stops it, and
    // its end callback never runs.
    EXPECT_EQ(GNode::removeDelayCallBack("default"), 49);  // 51 scheduled, 2 fired
    step(2, 0.02f);
    EXPECT_EQ(field->text(), "904");
    EXPECT_EQ(ends, 0);
}

}  // namespace
}  // namespace frameworktest
