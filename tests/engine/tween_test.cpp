// SPDX-License-Identifier: MIT
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core_fixture.h"
#include "engine/tween.h"

using namespace engine;
using enginetest::EngineTest;
using tween::Ease;
using tween::LoopType;
using Journal = std::vector<std::string>;

namespace {

// The tests start tweens on the transform of one object, move the engine's clock by known amounts
// and compare values and callback counts with results worked out by hand. moveX gives a linear
// move, so the fraction of time passed is also the fraction of the way covered, and note makes
// callbacks that write to a shared journal, which shows their order. Further tests cover
// sequences, killing, destroyed targets, time scale, rotation, paths and refused input.
class TweenTest : public EngineTest {
protected:
    // obj must stay declared before tr, whose initialiser reads it. Once a test destroys obj, tr
    // refers to a dead transform and x() must not be called.
    TweenTest() : obj(eng.createObject("cat")), tr(obj->transform()) {}

    float x() const { return tr.localPosition().x; }
    // A linear move of local x from its current value to `to`.
    tween::Tween moveX(float to, float duration) {
        return tween::localMove(tr, {to, 0, 0}, duration).setEase(Ease::Linear);
    }
    std::function<void()> note(std::string what) {
        return [this, what] { journal.push_back(what); };
    }

    GameObject* obj;
    Transform& tr;
    Journal journal;
};

}  // namespace

// The middle values follow from the formulas at 0.5: InQuad is 0.5 squared = 0.25, OutQuart is 1 -
// 0.5^4 = 0.9375, and OutCirc is the square root of 0.75. OutBack passes 1 on its way and comes
// back, so eased values may leave the range 0 to 1 although the progress does not.
TEST(Ease, StandardCurvesAtStartMiddleAndEnd) {
    struct Case {
        Ease ease;
        float mid;
    };
    const Case cases[] = {
        {Ease::Linear, 0.5f},        {Ease::InQuad, 0.25f},       {Ease::OutQuad, 0.75f},    {Ease::InOutQuad, 0.5f},
        {Ease::OutBack, 1.0876975f}, {Ease::OutCirc, 0.8660254f}, {Ease::OutQuart, 0.9375f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(tween::toString(c.ease)));
        EXPECT_FLOAT_EQ(tween::evaluate(c.ease, 0.0f), 0.0f);
        EXPECT_NEAR(tween::evaluate(c.ease, 0.5f), c.mid, 1e-6);
        EXPECT_FLOAT_EQ(tween::evaluate(c.ease, 1.0f), 1.0f);
        EXPECT_FLOAT_EQ(tween::evaluate(c.ease, 2.0f), 1.0f);  // progress is clamped
    }
    // The two halves mirror each other: 2 * 0.25^2 = 0.125, and 1 - 2 * 0.25^2 = 0.875.
    EXPECT_NEAR(tween::evaluate(Ease::InOutQuad, 0.25f), 0.125f, 1e-6);
    EXPECT_NEAR(tween::evaluate(Ease::InOutQuad, 0.75f), 0.875f, 1e-6);
}

TEST_F(TweenTest, EndsExactlyWhenItsTimeRunsOut) {
    int completes = 0;
    auto t = moveX(10, 1).onComplete([&] { ++completes; });
    eng.advance(0.5);
    EXPECT_NEAR(x(), 5, 1e-4);
    EXPECT_NEAR(t.elapsed(), 0.5, 1e-5);
    // This brings the clock to 0.99 s, just short of the end. The tween must still be active here
    // and finish with the next 0.01 s.
    eng.advance(0.49);
    EXPECT_TRUE(t.isActive());
    EXPECT_EQ(completes, 0);
    eng.advance(0.01);
    EXPECT_FALSE(t.isActive());
    EXPECT_TRUE(t.isComplete());
    EXPECT_EQ(completes, 1);
    EXPECT_FLOAT_EQ(x(), 10);
    // More time after the end must neither call onComplete again nor fail on the finished handle.
    eng.advance(1);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, DelayPassesFirstAndStartValueIsReadAfterIt) {
    auto t = moveX(10, 1).setDelay(0.5f);
    eng.advance(0.25);
    EXPECT_FLOAT_EQ(x(), 0);
    tr.setLocalPosition({4, 0, 0});  // moved while the tween waits
    // Of the 1.0 s passed by now, 0.5 s went to the delay and 0.5 s to the move, so x = 4 + 6 *
    // 0.5 = 7. elapsed() leaves the delay out.
    eng.advance(0.75);
    EXPECT_NEAR(x(), 7, 1e-4);  // halfway from 4 to 10
    EXPECT_NEAR(t.elapsed(), 0.5, 1e-5);
    eng.advance(0.5);
    EXPECT_TRUE(t.isComplete());
    EXPECT_FLOAT_EQ(x(), 10);
}

TEST_F(TweenTest, TweenMadeInsideAFrameCountsFromThen) {
    class Starter : public Component {
    public:
        tween::Tween made;
        void Update() override {
            // The handle tests false until a tween is assigned, so later frames do not start
            // another.
            if (!made) made = tween::localMove(transform(), {1, 0, 0}, 0.5f);
        }
    };
    auto* starter = obj->AddComponent<Starter>();
    eng.tick(0.1f);  // made in Update; the frame's 0.1 s had passed already
    ASSERT_TRUE(starter->made);
    // If the frame that made the tween had counted, 0.1 + 0.4 would reach the duration of 0.5 s
    // and the tween would be over. It ends with the next tick, at 0.4 + 0.1.
    eng.tick(0.4f);
    EXPECT_TRUE(starter->made.isActive());
    eng.tick(0.1f);
    EXPECT_TRUE(starter->made.isComplete());
}

// Each case runs a move from 0 to 10 that takes 1 s per loop. Odd-numbered runs of a yoyo,
// counting from 0, go backwards: at 1.25 s it is a quarter of the way back, at 7.5, and at 9.25 s
// run 9 gives the same. An even yoyo therefore ends at 0 and an odd one at 10. A loop count of 0
// is treated as 1.
TEST_F(TweenTest, LoopsRestartYoyoAndEndless) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        double at;
        float value;
        int steps;
        bool complete;
    };
    const Case cases[] = {
        {"restart mid", 3, LoopType::Restart, 1.5, 5, 1, false},
        {"restart end", 3, LoopType::Restart, 3.0, 10, 3, true},
        {"yoyo back", 2, LoopType::Yoyo, 1.25, 7.5f, 1, false},
        {"yoyo even end", 2, LoopType::Yoyo, 2.0, 0, 2, true},
        {"yoyo odd end", 3, LoopType::Yoyo, 3.0, 10, 3, true},
        {"endless", tween::kEndless, LoopType::Restart, 10.5, 5, 10, false},
        {"endless yoyo", tween::kEndless, LoopType::Yoyo, 9.25, 7.5f, 9, false},
        {"zero is one", 0, LoopType::Restart, 1.0, 10, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tr.setLocalPosition({0, 0, 0});
        int steps = 0, completes = 0;
        auto t =
            moveX(10, 1).setLoops(c.loops, c.type).onStepComplete([&] { ++steps; }).onComplete([&] { ++completes; });
        eng.advance(c.at);
        EXPECT_NEAR(x(), c.value, 1e-3);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(t.completedLoops(), c.steps);
        EXPECT_EQ(completes, c.complete ? 1 : 0);
        EXPECT_EQ(t.isActive(), !c.complete);
        // The endless cases would otherwise go on moving x during the next case, and their
        // callbacks refer to counters that end with this iteration.
        t.kill();
    }
}

TEST_F(TweenTest, SequenceTimelineAndCallbackOrder) {
    // a: move [0, 1]   b: scale [0, 0.5]   i: value [0.25, 0.5]   cb at 1.5   c: move [1.5, 2.5]
    for (bool oneStep : {false, true}) {
        SCOPED_TRACE(oneStep ? "one big step" : "frames");
        tr.setLocalPosition({0, 0, 0});
        tr.setLocalScale({1, 1, 1});
        journal.clear();
        float value = 0;
        // append places a child at the end of the timeline, join starts it together with the child
        // before, and insert uses an absolute time without moving the end. The length is thus 1 +
        // 0.5 + 1 = 2.5 s; b and i lie inside a's first second and add nothing.
        tween::Sequence s = tween::sequence();
        s.append(moveX(1, 1).onComplete(note("a")))
            .join(tween::scale(tr, 2.0f, 0.5f).onComplete(note("b")))
            .appendInterval(0.5f)
            .appendCallback(note("cb"))
            .insert(0.25f, tween::to([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.25f)
                               .setEase(Ease::Linear)
                               .onComplete(note("i")))
            .append(moveX(3, 1).onComplete(note("c")));
        s.onComplete(note("seq"));
        EXPECT_FLOAT_EQ(s.duration(), 2.5f);

        if (oneStep) {
            // A single step beyond the whole timeline must still fire the callbacks in time order
            // and start c from where a ended, just as small frames do.
            eng.tick(3);
        } else {
            eng.advance(0.4);
            // At 0.4 s the inserted tween has run 0.15 of its 0.25 s, which gives 0.6.
            EXPECT_NEAR(value, 0.6f, 1e-3);  // i started at 0.25
            EXPECT_EQ(journal, Journal{});
            // Now at 2.0 s. b and i both end at 0.5 and appear in the order they were added; c is
            // halfway from 1 to 3, so x is 2.
            eng.advance(1.6);
            EXPECT_EQ(journal, (Journal{"b", "i", "a", "cb"}));
            EXPECT_NEAR(x(), 2, 1e-3);  // c started where a ended
            eng.advance(0.5);
        }
        EXPECT_EQ(journal, (Journal{"b", "i", "a", "cb", "c", "seq"}));
        EXPECT_FLOAT_EQ(x(), 3);
        EXPECT_FLOAT_EQ(tr.localScale().x, 2);
        EXPECT_FALSE(s.isActive());
    }
}

TEST_F(TweenTest, SequenceLoopsReplayItsChildren) {
    struct Case {
        LoopType type;
        float midSecondRun;
        float end;
        int childCompletes;
    };
    // Both types pass 0.5 at 1.5 s, but Restart is going up again and ends at 1, while Yoyo is on
    // its way down and ends at 0.
    for (const Case& c : {Case{LoopType::Restart, 0.5f, 1, 2}, Case{LoopType::Yoyo, 0.5f, 0, 1}}) {
        SCOPED_TRACE(c.type == LoopType::Restart ? "restart" : "yoyo");
        tr.setLocalPosition({0, 0, 0});
        int childCompletes = 0, callbacks = 0, steps = 0, completes = 0;
        tween::Sequence s = tween::sequence();
        s.append(moveX(1, 1).onComplete([&] { ++childCompletes; }))
            .appendCallback([&] { ++callbacks; })
            .insertCallback(0, [&] { ++callbacks; });
        s.setLoops(2, c.type).onStepComplete([&] { ++steps; }).onComplete([&] { ++completes; });
        eng.advance(1.5);
        EXPECT_NEAR(x(), c.midSecondRun, 1e-3);
        eng.advance(0.5);
        EXPECT_NEAR(x(), c.end, 1e-4);
        EXPECT_EQ(childCompletes, c.childCompletes);  // a backwards run only sets values
        // Two callbacks sit in the sequence, one at its start and one at its end, and both fire
        // once per forward run: 4 for Restart, 2 for Yoyo. Steps count runs in either direction,
        // so there are 2 in both cases.
        EXPECT_EQ(callbacks, 2 * c.childCompletes);
        EXPECT_EQ(steps, 2);
        EXPECT_EQ(completes, 1);
    }
}

TEST_F(TweenTest, PauseKeepsPositionAndPlayGoesOn) {
    auto t = moveX(10, 1);
    eng.advance(0.5);
    t.pause();
    // A whole second passes while paused and must not count: x stays at 5 and the remaining 0.5 s
    // is still to run after play(). A paused tween is active but not playing.
    eng.advance(1);
    EXPECT_NEAR(x(), 5, 1e-4);
    EXPECT_TRUE(t.isActive());
    EXPECT_FALSE(t.isPlaying());
    t.play();
    EXPECT_TRUE(t.isPlaying());
    eng.advance(0.25);
    EXPECT_NEAR(x(), 7.5f, 1e-3);
    eng.advance(0.25);
    EXPECT_TRUE(t.isComplete());
}

TEST_F(TweenTest, KillOneAndAllOfATarget) {
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "complete" : "stop");
        tr.setLocalPosition({0, 0, 0});
        tr.setLocalScale({1, 1, 1});
        GameObject* other = eng.createObject("dog");
        int completes = 0;
        auto count = [&] { ++completes; };
        auto move = moveX(10, 1).onComplete(count);
        auto grow = tween::scale(tr, 3.0f, 1).setLoops(2, LoopType::Yoyo).onComplete(count);
        auto elsewhere = tween::localMove(other->transform(), {5, 0, 0}, 1);
        eng.advance(0.5);
        EXPECT_TRUE(tween::isTweening(&tr));

        // The return value counts the tweens ended, here move and grow. The one on the other
        // object has a different target and must go on.
        EXPECT_EQ(tween::killTweensOf(&tr, complete), 2);
        EXPECT_FALSE(move.isActive());
        EXPECT_FALSE(grow.isActive());
        EXPECT_FALSE(tween::isTweening(&tr));
        EXPECT_EQ(completes, complete ? 2 : 0);
        // Completing jumps to the end value and calls onComplete; a plain kill leaves x where it
        // was, halfway at 5.
        EXPECT_FLOAT_EQ(x(), complete ? 10 : 5);
        if (complete) {
            EXPECT_FLOAT_EQ(tr.localScale().x, 1);  // an even yoyo ends at its start
        }
        EXPECT_TRUE(elsewhere.isActive());

        const float stoppedAt = x();
        eng.advance(1);
        EXPECT_FLOAT_EQ(x(), stoppedAt);
        EXPECT_EQ(completes, complete ? 2 : 0);
        EXPECT_FLOAT_EQ(other->transform().localPosition().x, 5);
        DestroyImmediate(other);
    }
    // One tween: kill(true) on an endless tween ends its current run.
    int completes = 0;
    // Two runs are over and the third is halfway when the kill comes. Completing an endless tween
    // therefore means going to 4, the end of the current run, and a second kill does nothing.
    auto endless = moveX(4, 1).setLoops(tween::kEndless).onComplete([&] { ++completes; });
    eng.advance(2.5);
    endless.kill(true);
    EXPECT_FLOAT_EQ(x(), 4);
    EXPECT_EQ(completes, 1);
    endless.kill(true);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, CallbacksMayKillAndMakeTweensDuringThePass) {
    float other = 0;
    auto victim = tween::to([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1).setEase(Ease::Linear);
    tween::Tween late;
    int lateCompletes = 0;
    // This callback runs while the tweens are being updated. It ends one tween and adds another,
    // so the pass has to cope with its set of tweens changing under it.
    auto first = moveX(1, 0.5f).onComplete([&] {
        victim.kill();
        // With a duration of 0 this tween would complete at once if the running pass picked it up,
        // which is what the count of 0 below rules out.
        late = tween::to([] { return 0.0f; }, [](float) {}, 1.0f, 0).onComplete([&] { ++lateCompletes; });
    });
    eng.advance(0.5);
    EXPECT_FALSE(victim.isActive());
    // The victim may or may not have moved in the frame in which it was killed, so the test takes
    // its value now and checks just that it stays there.
    const float victimAt = other;
    ASSERT_TRUE(late);
    EXPECT_EQ(lateCompletes, 0);  // made during the pass: waits for the next one
    eng.tick(0.01f);
    EXPECT_EQ(lateCompletes, 1);
    EXPECT_FLOAT_EQ(other, victimAt);
}

TEST_F(TweenTest, DestroyedTargetEndsItsTweensSilently) {
    int completes = 0, updates = 0;
    auto t = moveX(10, 1).onComplete([&] { ++completes; }).onUpdate([&] { ++updates; });
    GameObject* marker = eng.createObject("marker");
    bool sequenceDone = false;
    tween::Sequence s = tween::sequence();
    // The move and the callback after it share one sequence. When marker goes, the move can no
    // longer run, but the timeline keeps its time and the callback still fires at 1 s.
    s.append(tween::localMove(marker->transform(), {1, 0, 0}, 1)).appendCallback([&] { sequenceDone = true; });
    eng.advance(0.5);
    Destroy(obj);
    Destroy(marker);
    // Destroy takes effect at the end of a frame, so one tick is needed before the update count is
    // taken as the baseline.
    eng.tick(0.01f);  // destroyed at the end of this frame
    const int updatesBefore = updates;
    eng.advance(1);
    EXPECT_FALSE(t.isActive());
    EXPECT_FALSE(t.isComplete());
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(updates, updatesBefore);
    // The sequence goes on without its tween whose target went.
    EXPECT_TRUE(sequenceDone);

    // A shared_ptr-owned target works the same way.
    auto owner = std::make_shared<float>(0.0f);
    float* raw = owner.get();
    // Getter and setter use a raw pointer. The weak pointer handed to setTarget is how the tween
    // learns that the owner has gone; without it the setter would write to freed memory after the
    // reset below.
    auto shared = tween::to([raw] { return *raw; }, [raw](float v) { *raw = v; }, 1.0f, 1)
                      .setTarget(raw, std::weak_ptr<const void>(owner));
    eng.advance(0.5);
    owner.reset();
    eng.advance(0.5);
    EXPECT_FALSE(shared.isActive());
}

TEST_F(TweenTest, TimeScaleZeroFreezesScaledTweensOnly) {
    float unscaled = 0;
    auto scaledTween = moveX(10, 1);
    auto unscaledTween = tween::to([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1.0f, 1)
                             .setEase(Ease::Linear)
                             .setTimeMode(tween::TimeMode::Unscaled);
    eng.advance(0.25);
    // With the scale at 0 the 0.5 s that follow reach just the unscaled tween: x stays at 2.5
    // while the other value goes from 0.25 to 0.75.
    eng.setTimeScale(0);
    eng.advance(0.5);
    EXPECT_NEAR(x(), 2.5f, 1e-3);
    EXPECT_NEAR(unscaled, 0.75f, 1e-3);
    eng.advance(0.25);
    EXPECT_TRUE(unscaledTween.isComplete());
    EXPECT_TRUE(scaledTween.isActive());
    eng.setTimeScale(2);
    // The scaled tween has 0.75 s left, which takes 0.375 s of real time at scale 2.
    eng.advance(0.375);
    EXPECT_TRUE(scaledTween.isComplete());
}

// ShortestRoute brings the start into [0, 360) and shifts the difference by 360 if it is more than
// half a turn: from 350 to 10, -340 becomes +20, so the end is 370. The shift happens once, so
// from 30 to -1485 the difference -1515 becomes -1155 and the end is -1125. Angles are not wrapped
// afterwards. Beyond360 goes straight to the value given.
TEST_F(TweenTest, RotationModes) {
    struct Case {
        const char* name;
        float from, to;
        tween::RotateMode mode;
        float mid, end;
    };
    const Case cases[] = {
        {"short way through 0", 350, 10, tween::RotateMode::ShortestRoute, 360, 370},
        {"short way back", 10, 350, tween::RotateMode::ShortestRoute, 0, -10},
        {"start read in [0, 360)", -350, 30, tween::RotateMode::ShortestRoute, 20, 30},
        {"wheel: folded once", 30, -1485, tween::RotateMode::ShortestRoute, -547.5f, -1125},
        {"as given", 350, 10, tween::RotateMode::Beyond360, 180, 10},
        {"turns", 0, -1440, tween::RotateMode::Beyond360, -720, -1440},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tr.setLocalEulerAngles({0, 0, c.from});
        tween::localRotate(tr, {0, 0, c.to}, 1, c.mode).setEase(Ease::Linear);
        eng.advance(0.5);
        EXPECT_NEAR(tr.localEulerAngles().z, c.mid, 1e-2);
        eng.advance(0.5);
        EXPECT_NEAR(tr.localEulerAngles().z, c.end, 1e-3);
    }
}

TEST_F(TweenTest, PathsMoveAtConstantSpeedThroughTheirPoints) {
    // The start (0, 0) counts as the first point, so the path is 1 unit right and 3 up. At a
    // quarter of the time 1 of 4 units is covered, which is the corner; at half, y is 1. Equal
    // time per segment would put the corner at 0.5 instead.
    tween::localPath(tr, {{1, 0, 0}, {1, 3, 0}}, 1).setEase(Ease::Linear);  // length 4
    eng.advance(0.25);
    EXPECT_NEAR(x(), 1, 1e-3);
    eng.advance(0.25);
    EXPECT_NEAR(tr.localPosition().y, 1, 1e-3);
    eng.advance(0.5);
    EXPECT_NEAR(tr.localPosition().y, 3, 1e-4);

    // A curve through the points, from the start given as its first point.
    tr.setLocalPosition({0, 0, 0});
    std::vector<Vec3> seen;
    // onUpdate records a position per frame. The curve's top can fall between two frames, hence
    // the wide tolerance of 0.05 on the highest y.
    tween::localPath(tr, {{0, 0, 0}, {2, 2, 0}, {4, 0, 0}}, 1, tween::PathType::CatmullRom)
        .setEase(Ease::Linear)
        .onUpdate([&] { seen.push_back(tr.localPosition()); });
    eng.advance(1);
    ASSERT_FALSE(seen.empty());
    EXPECT_NEAR(seen.back().x, 4, 1e-4);
    EXPECT_NEAR(seen.back().y, 0, 1e-4);
    float highest = 0;
    for (auto& p : seen) highest = std::max(highest, p.y);
    EXPECT_NEAR(highest, 2, 0.05);  // passes through the middle point
}

TEST_F(TweenTest, ValueColourAndAlphaTweens) {
    Color colour{1, 0, 0, 1};
    auto get = [&] { return colour; };
    auto set = [&](Color c) { colour = c; };
    // fade writes alpha into the colour it reads back through get, so the green channel set
    // halfway through survives. The colour tween below drives all four channels.
    tween::fade(get, set, 0, 1).setEase(Ease::Linear);
    eng.advance(0.5);
    EXPECT_NEAR(colour.a, 0.5f, 1e-3);
    colour.g = 1;  // changed by someone else meanwhile: kept
    eng.advance(0.5);
    EXPECT_EQ(colour, (Color{1, 1, 0, 0}));

    tween::to(get, set, Color{0, 0, 1, 1}, 1).setEase(Ease::Linear);
    Vec2 v{1, 1};
    // setRelative takes the target as an offset from the start: 1 + 2 = 3 and 1 - 1 = 0.
    tween::to([&] { return v; }, [&](Vec2 n) { v = n; }, Vec2{2, -1}, 1).setRelative();
    eng.advance(1);
    EXPECT_EQ(colour, (Color{0, 0, 1, 1}));
    EXPECT_EQ(v, (Vec2{3, 0}));
}

TEST_F(TweenTest, BadInputIsAnErrorWithADefinedOutcome) {
    float value = 0;
    auto get = [&] { return value; };
    auto set = [&](float v) { value = v; };

    // The negative duration and the NaN delay are logged separately, which makes at least two
    // errors. With both at 0 the tween completes on the next tick and still sets its end value.
    auto negative = tween::to(get, set, 1.0f, -1).setDelay(NAN);  // both read as 0
    EXPECT_GE(logCount(LogKind::Error), 2);
    eng.tick(0.01f);
    EXPECT_TRUE(negative.isComplete());
    EXPECT_FLOAT_EQ(value, 1);

    // Without a getter or without points there is nothing to run, so the returned handle is empty
    // and tests false. Calls on an empty handle, as on the one below, have no effect and can still
    // be chained.
    EXPECT_FALSE(tween::to(std::function<float()>{}, set, 1.0f, 1));
    EXPECT_FALSE(tween::path(tr, {}, 1));
    tween::Tween empty;
    empty.setEase(Ease::OutBack).setLoops(3).kill(true);
    EXPECT_FALSE(empty.isActive());

    const int errors = logCount(LogKind::Error);
    auto started = tween::to(get, set, 2.0f, 1);
    eng.advance(0.1);
    auto endless = tween::to(get, set, 2.0f, 1).setLoops(-1);
    tween::Sequence s = tween::sequence();
    // Three refusals, one error each: a tween that has already run, an endless one, and the
    // sequence itself. None of them lengthens the timeline, so the duration stays 0.
    s.append(started).append(endless).append(s);
    EXPECT_EQ(logCount(LogKind::Error), errors + 3);
    EXPECT_FLOAT_EQ(s.duration(), 0);
    EXPECT_TRUE(started.isActive());  // refused tweens run on their own

    // Steering a nested tween is refused; the sequence steers it.
    auto nested = tween::to(get, set, 3.0f, 1);
    tween::Sequence holder = tween::sequence();
    holder.append(nested);
    // Has no effect beyond a warning. The tween ends when its holder is killed.
    nested.kill();
    EXPECT_GE(logCount(LogKind::Warning), 1);
    EXPECT_TRUE(nested.isActive());
    holder.kill();
    EXPECT_FALSE(nested.isActive());
    holder = tween::Sequence{};  // the sequence goes; the nested handle must not point at it
    eng.tick(0.01f);
    EXPECT_FALSE(nested.isActive());
    nested.kill(true);
}

TEST_F(TweenTest, ATweenOutlivingItsEngineIsInert) {
    tween::Tween survivor;
    {
        Engine other;
        GameObject* go = other.createObject("x");
        // The callback holds a pointer to an object that dies with the inner engine. kill(true)
        // after the block would normally complete the tween, and here it must not reach this
        // callback.
        survivor = tween::localMove(go->transform(), {1, 0, 0}, 1).onComplete([go] { go->setName("y"); });
        other.advance(0.5);
        EXPECT_TRUE(survivor.isActive());
    }
    EXPECT_FALSE(survivor.isActive());
    survivor.kill(true);
    // The handle outlives the engine it ran on, so calls through it must find nothing left to act
    // on.
    survivor.play();
    // The fixture's engine gets a manager of its own.
    EXPECT_EQ(tween::TweenManager::find(eng), nullptr);
    // The manager appears with the first tween on this engine: find() gives null before this line
    // and a manager with one active tween after it. The survivor is not counted here.
    moveX(1, 1);
    ASSERT_NE(tween::TweenManager::find(eng), nullptr);
    EXPECT_EQ(tween::TweenManager::find(eng)->activeCount(), 1u);
}
