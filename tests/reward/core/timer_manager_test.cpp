// SPDX-License-Identifier: MIT
#include "reward/core/timer_manager.h"

#include <stdexcept>

#include "core_fixture.h"

namespace rewardtest {
namespace {

using catmerge::TimerManager;

// Frames are stepped by hand and every step runs the frame pass, as the host
// object does once per frame.
class TimerManagerTest : public RewardCoreTest {
protected:
    // Bound once per test object. The test that resets the singleton fetches its own reference
    // afterwards and leaves this one alone.
    TimerManager& timers = TimerManager::Instance();

    void step(float dt) {
        // Time moves first, so the pass sees the new frame's time and a timer due exactly then
        // fires in this frame.
        eng->tick(dt);
        timers.DoUpdate();
    }
    // Steps to game time `t` in frames of `dt`, recording when `fired` grew.
    std::vector<double> runTo(double t, const int& fired, float dt = 0.5f) {
        std::vector<double> at;
        int seen = fired;
        // The small tolerance keeps a rounding error in the summed frame times from adding one
        // frame too many.
        while (eng->time().time < t - 1e-9) {
            step(dt);
            if (fired != seen) {
                // One entry per firing, so two firings within a single frame would show as the
                // same time twice.
                for (int i = seen; i < fired; ++i) at.push_back(eng->time().time);
                seen = fired;
            }
        }
        return at;
    }
};

TEST_F(TimerManagerTest, AOneShotFiresAtTheFirstPassAtOrAfterItsDueTimeAndIsRemoved) {
    // Starting at 10 s shows that the due time counts from the call: 10 + 2 = 12, not 2.
    step(10);
    int fired = 0;
    auto id = timers.CallActionDelta([&] { ++fired; }, 2, 1, 0);
    ASSERT_GT(id, 0);
    EXPECT_EQ(runTo(14, fired), (std::vector<double>{12}));
    EXPECT_FALSE(timers.ContainTimer(id));
}

TEST_F(TimerManagerTest, CountsMeanWhatTheySayAndZeroRepeatsForEver) {
    struct Case {
        // A start of 0 means that the first firing waits one interval, hence 1, 2, 3 for three
        // firings. A positive start is itself the delay to the first firing, and the interval
        // applies after it: start 4 with count 2 gives 4 and 5.
        int count;
        float start;
        std::vector<double> firings;  // within the first 10 s
    } cases[] = {
        {1, 0, {1}},
        {3, 0, {1, 2, 3}},
        {2, 4, {4, 5}},
        {0, 5, {5, 6, 7, 8, 9, 10}},
    };
    for (const auto& c : cases) {
        // Each row gets a new manager and a new engine, so game time begins at 0 again and no
        // endless timer from an earlier row is still running.
        catmerge::TimerManager::ResetForTests();
        eng = std::make_unique<engine::Engine>();
        auto& t = TimerManager::Instance();
        int fired = 0;
        auto id = t.CallActionDelta([&] { ++fired; }, 1, c.count, c.start);
        std::vector<double> at;
        for (int frame = 0; frame < 20; ++frame) {
            int before = fired;
            eng->tick(0.5f);
            t.DoUpdate();
            if (fired != before) at.push_back(eng->time().time);
        }
        EXPECT_EQ(at, c.firings) << "count " << c.count;
        // Used-up timers are removed, and only the row with count 0 still holds its timer after 10
        // s.
        EXPECT_EQ(t.ContainTimer(id), c.count == 0) << "count " << c.count;
    }
}

TEST_F(TimerManagerTest, LatenessIsNotMadeUp) {
    int fired = 0;
    timers.CallActionDelta([&] { ++fired; }, 1, 0, 0);
    // The next due time is set from the late firing, not from the missed one: 3.5 + 1 = 4.5. The
    // pass at 4.0 therefore stays quiet and the one at 4.5 fires.
    step(3.5f);  // a hitch over three intervals
    EXPECT_EQ(fired, 1);
    step(0.5f);
    EXPECT_EQ(fired, 1);
    step(0.5f);  // 1 s after the late firing
    EXPECT_EQ(fired, 2);
}

TEST_F(TimerManagerTest, RefusedArgumentsGiveZeroAndAddNothing) {
    auto noop = [] {};
    EXPECT_EQ(timers.CallActionDelta(noop, -1, 1, 0), 0);
    EXPECT_EQ(timers.CallActionDelta(noop, 1, -1, 0), 0);
    EXPECT_EQ(timers.CallActionDelay(noop, 1, 1, -2), 0);
    // The text lists interval, count and start. The start passed was 0 but is logged as -1, since
    // 0 is replaced by the interval before the arguments are checked.
    EXPECT_TRUE(logged("error add timer args:-1,1,-1"));
    // This table's message has no separators: 1, 1 and -2 run together as "11-2". Unlike the other
    // table, it refuses a negative start.
    EXPECT_TRUE(logged("error add timer args:11-2"));
    EXPECT_TRUE(timers.deltaTimers().empty());
    EXPECT_TRUE(timers.unscaledTimers().empty());

    int fired = 0;
    auto id = timers.CallActionDelta([&] { ++fired; }, 1, 1, -2);  // accepted, due at once
    EXPECT_GT(id, 0);
    step(0.01f);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerManagerTest, IdsAreSharedAndNeverReusedAndUnscaledTimersAreNotRunByTheFramePass) {
    auto a = timers.CallActionDelta([] {}, 1, 1, 0);
    int unscaled = 0;
    auto b = timers.CallActionDelay([&] { ++unscaled; }, 1, 1, 0);
    timers.DeleteTimer(a);
    auto c = timers.CallActionDelta([] {}, 1, 1, 0);
    // Both tables draw from one counter, and deleting timer 1 does not free its number, so an old
    // id cannot come to mean a newer timer.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    step(5);
    EXPECT_EQ(unscaled, 0);
    EXPECT_TRUE(timers.ContainTimer(b));
    // The unscaled table is run by this call; the five seconds of frame passes before it left its
    // overdue timer alone.
    timers.DoFixUpdate();
    EXPECT_EQ(unscaled, 1);
}

TEST_F(TimerManagerTest, APausedTimerKeepsItsDueTimeAndFiresAtTheFirstPassAfterResuming) {
    int fired = 0;
    auto id = timers.CallActionDelta([&] { ++fired; }, 1, 0, 0);
    timers.PauseTimer(id);
    step(3);
    EXPECT_EQ(fired, 0);
    // The timer was due at 1 s and is resumed at 3 s, so it is overdue and fires at 3.01 s. The
    // pause neither shifts the due time nor saves up the missed firings.
    timers.RecoverTimer(id);
    step(0.01f);
    EXPECT_EQ(fired, 1);

    timers.PauseTimer(99);
    timers.RecoverTimer(98);
    EXPECT_TRUE(logged("pause timer no id:99"));
    EXPECT_TRUE(logged("recover timer no id:98"));

    timers.PauseAllTimer();
    step(5);
    EXPECT_EQ(fired, 1);
    // Several intervals went by while everything was paused, yet the first pass afterwards fires
    // once only.
    timers.RecoverAllTimer();
    step(0.01f);
    EXPECT_EQ(fired, 2);
}

TEST_F(TimerManagerTest, ActionsMayDeleteAndAddTimersDuringAPass) {
    std::vector<std::string> order;
    std::int32_t second = 0;
    std::int32_t self = 0;
    // Actions capture the ids by reference because second and self get their values after this
    // lambda is created. All three timers are due in the same pass, which must cope with its table
    // changing while it runs.
    timers.CallActionDelta(
        [&] {
            order.push_back("first");
            timers.DeleteTimer(second);                                                // due in this pass too, but gone
            timers.CallActionDelta([&] { order.push_back("added"); }, 0.001f, 1, -1);  // due, but next pass
        },
        1, 1, 0);
    second = timers.CallActionDelta([&] { order.push_back("second"); }, 1, 1, 0);
    self = timers.CallActionDelta(
        [&] {
            order.push_back("self");
            // With count 0 this timer would repeat for ever; deleting itself from inside its own
            // action must hold after the action returns.
            timers.DeleteTimer(self);
        },
        1, 0, 0);
    step(1);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "self"}));
    step(1);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "self", "added"}));
    EXPECT_TRUE(timers.deltaTimers().empty());
}

TEST_F(TimerManagerTest, AThrowingActionIsLoggedCountedAndStopsNoOtherTimer) {
    int other = 0;
    // The exception must not leave the pass. The firing still counts, so the one-shot is removed
    // instead of throwing again in the next frame.
    auto bad = timers.CallActionDelta([] { throw std::runtime_error("boom"); }, 1, 1, 0);
    timers.CallActionDelta([&] { ++other; }, 1, 1, 0);
    step(1);
    EXPECT_EQ(other, 1);
    EXPECT_FALSE(timers.ContainTimer(bad));
    EXPECT_TRUE(logged("boom"));
}

TEST_F(TimerManagerTest, CancelAllEmptiesBothTables) {
    // One endless timer in each table, so neither can empty by running out.
    timers.CallActionDelta([] {}, 1, 0, 0);
    timers.CallActionDelay([] {}, 1, 0, 0);
    timers.CancelAllTime();
    EXPECT_TRUE(timers.deltaTimers().empty());
    EXPECT_TRUE(timers.unscaledTimers().empty());
}

}  // namespace
}  // namespace rewardtest
