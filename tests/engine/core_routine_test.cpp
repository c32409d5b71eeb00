// SPDX-License-Identifier: MIT
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core_fixture.h"
#include "engine/routine.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// Counts live instances: a routine's locals must be destroyed when it is stopped.
struct Guard {
    static inline int live = 0;
    Guard() { ++live; }
    // A copy would be made without raising the count yet lower it on destruction, so copying is
    // ruled out to keep constructions and destructions paired.
    Guard(const Guard&) = delete;
    ~Guard() { --live; }
};

// The component that owns the routines under test. Its trace records the order in which routine
// bodies reach their notes, across nested routines too.
class Host : public Component {
public:
    std::vector<std::string> trace;
    void note(std::string s) { trace.push_back(std::move(s)); }
};

class RoutineTest : public EngineTest {
protected:
    RoutineTest() {
        // The counter is static and outlives a single test, so it is set back to zero here,
        // whatever an earlier test left behind.
        Guard::live = 0;
        obj = eng.createObject("host");
        host = obj->AddComponent<Host>();
    }
    // Frames of `dt` until `pred` holds, at most `limit`; returns the frame count or -1.
    int framesUntil(const std::function<bool()>& pred, float dt = 0.1f, int limit = 100) {
        for (int i = 1; i <= limit; ++i) {
            eng.tick(dt);
            if (pred()) return i;
        }
        return -1;
    }
    GameObject* obj;
    Host* host;
};

}  // namespace

TEST_F(RoutineTest, EachWaitResumesWhenItIsDue) {
    struct Case {
        const char* name;
        // The factory receives the flag by reference as a parameter, and that reference is kept in
        // the coroutine frame. The lambdas capture nothing, so the frame does not depend on a
        // closure object.
        std::function<Routine(bool&)> make;
        float timeScale;
        // At normal speed 0.5 s takes 0.5 / 0.1 = 5 frames. At half speed a frame adds just 0.05 s
        // of scaled time, so the same wait takes 10.
        int frames;  // frames of 0.1 s until the routine is past its wait
    };
    const Case cases[] = {
        {"seconds",
         [](bool& done) -> Routine {
             co_await WaitForSeconds(0.5);
             done = true;
         },
         1.f, 5},
        {"seconds, half speed",
         [](bool& done) -> Routine {
             co_await WaitForSeconds(0.5);
             done = true;
         },
         0.5f, 10},
        {"seconds zero",
         [](bool& done) -> Routine {
             // A wait of zero still gives up the current run: the flag is false right after the
             // start and true after one frame.
             co_await WaitForSeconds(0);
             done = true;
         },
         1.f, 1},
        {"realtime, half speed",
         [](bool& done) -> Routine {
             // Half speed does not stretch this wait. It counts unscaled frame time, so 0.5 s is
             // over after 5 frames instead of 10.
             co_await WaitForSecondsRealtime(0.5);
             done = true;
         },
         0.5f, 5},
        {"next frame",
         [](bool& done) -> Routine {
             co_await NextFrame{};
             done = true;
         },
         1.f, 1},
        {"end of frame",
         [](bool& done) -> Routine {
             co_await EndOfFrame{};
             done = true;
         },
         1.f, 1},
        {"time scale zero, realtime",
         [](bool& done) -> Routine {
             // With the time scale at zero, scaled time stands still, but unscaled time still
             // gains 0.1 s a frame and reaches 0.3 s after 3 frames.
             co_await WaitForSecondsRealtime(0.3);
             done = true;
         },
         0.f, 3},
    };
    for (const auto& c : cases) {
        // A new engine per case keeps the time scale and the elapsed time of one case out of the
        // next.
        Engine e;
        auto* h = e.createObject("h")->AddComponent<Host>();
        e.setTimeScale(c.timeScale);
        bool done = false;
        h->StartCoroutine(c.make(done));
        EXPECT_FALSE(done) << c.name;
        int frames = 0;
        // The cap turns a wait that does not end into a failed comparison (100 frames against the
        // expected count) instead of a hanging test.
        while (!done && frames < 100) {
            e.tick(0.1f);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << c.name;
    }
}

TEST_F(RoutineTest, WaitUntilChecksOncePerFrameAfterItsFirstFrame) {
    bool ready = false;
    int checks = 0;
    bool done = false;
    // The lambda captures by reference, and the running coroutine reaches those captures through
    // the closure object. The closure therefore needs a name that lives as long as the routine can
    // run; a temporary lambda called on the spot would leave the captures dangling.
    auto routine = [&]() -> Routine {
        co_await WaitUntil([&] {
            ++checks;
            return ready;
        });
        done = true;
    };
    host->StartCoroutine(routine());
    // The first check happens inside StartCoroutine, before a frame has passed.
    EXPECT_EQ(checks, 1) << "a condition that already holds does not wait";
    eng.runFrames(3);
    // One check at the start plus one in each of the 3 frames makes 4.
    EXPECT_EQ(checks, 4);
    ready = true;
    eng.tick(0.01f);
    EXPECT_TRUE(done);
}

TEST_F(RoutineTest, RunsSynchronouslyToItsFirstWaitAndReportsRunning) {
    auto routine = [](Host* h) -> Routine {
        h->note("a");
        co_await NextFrame{};
        h->note("b");
    };
    RoutineHandle handle = host->StartCoroutine(routine(host));
    // The first note is there before a tick, because StartCoroutine runs the body up to its first
    // co_await before it returns.
    EXPECT_EQ(host->trace, std::vector<std::string>{"a"});
    EXPECT_TRUE(handle.running());
    eng.tick(0.01f);
    EXPECT_EQ(host->trace, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(handle.running());
    // A default-constructed handle refers to no routine and can still be asked.
    EXPECT_FALSE(RoutineHandle{}.running());
}

TEST_F(RoutineTest, OwnerDestroyedWhileWaitingNeverResumes) {
    bool resumed = false;
    auto routine = [&]() -> Routine {
        Guard g;
        co_await WaitForSeconds(0.2);
        resumed = true;
    };
    auto handle = host->StartCoroutine(routine());
    // The body has already run to its wait, so its local guard exists now, inside the suspended
    // coroutine frame.
    EXPECT_EQ(Guard::live, 1);
    Destroy(obj);
    eng.tick(0.05f);  // not yet due; the owner goes at the end of this frame
    EXPECT_FALSE(handle.running());
    EXPECT_EQ(Guard::live, 0) << "the routine's frame and locals are gone with its owner";
    // This goes well past the 0.2 s at which the wait was due, so a timer that survived its owner
    // would show up here.
    eng.advance(1.0);
    EXPECT_FALSE(resumed);
}

TEST_F(RoutineTest, RoutineDueInTheFrameItsOwnerIsMarkedStillRuns) {
    int steps = 0;
    auto routine = [&]() -> Routine {
        for (;;) {
            co_await NextFrame{};
            ++steps;
        }
    };
    host->StartCoroutine(routine());
    eng.tick(0.01f);
    // Destroy just marks the object. In the next tick the routine still takes its second step
    // before the owner goes at the end of that frame; the third tick finds nothing to resume,
    // which leaves steps at 2.
    Destroy(obj);
    eng.tick(0.01f);
    eng.tick(0.01f);
    EXPECT_EQ(steps, 2);
}

TEST_F(RoutineTest, DisablingStopsAndReenablingDoesNotResume) {
    struct Case {
        const char* name;
        // Both functions get the object and the component, so a case can switch the object, its
        // parent or the component alone.
        std::function<void(GameObject*, Host*)> off, on;
    };
    const Case cases[] = {
        {"object deactivated", [](GameObject* g, Host*) { g->SetActive(false); },
         [](GameObject* g, Host*) { g->SetActive(true); }},
        {"parent deactivated", [](GameObject* g, Host*) { g->parent()->SetActive(false); },
         [](GameObject* g, Host*) { g->parent()->SetActive(true); }},
        {"component disabled", [](GameObject*, Host* h) { h->setEnabled(false); },
         [](GameObject*, Host* h) { h->setEnabled(true); }},
    };
    for (const auto& c : cases) {
        GameObject* parent = eng.createObject("parent");
        GameObject* child = eng.createObject("child", parent);
        auto* h = child->AddComponent<Host>();
        int steps = 0;
        auto routine = [&]() -> Routine {
            Guard g;
            for (;;) {
                co_await NextFrame{};
                ++steps;
            }
        };
        auto handle = h->StartCoroutine(routine());
        eng.tick(0.01f);
        c.off(child, h);
        // The stop takes effect inside the switching call: no tick lies between it and these
        // checks, and the routine's guard is already destroyed.
        EXPECT_FALSE(handle.running()) << c.name;
        EXPECT_EQ(Guard::live, 0) << c.name;
        c.on(child, h);
        eng.runFrames(2);
        // The one step comes from the tick before switching off. Two more frames after switching
        // on add nothing, as the routine is gone and not paused.
        EXPECT_EQ(steps, 1) << c.name;
        DestroyImmediate(parent);
    }
}

TEST_F(RoutineTest, StartOnInactiveObjectIsRefused) {
    obj->SetActive(false);
    bool ran = false;
    auto routine = [&]() -> Routine {
        ran = true;
        co_return;
    };
    auto handle = host->StartCoroutine(routine());
    // The coroutine object was created by calling the lambda, yet its body has not run. A routine
    // begins its work when StartCoroutine accepts it, not when it is made.
    EXPECT_FALSE(ran);
    EXPECT_FALSE(handle.running());
    EXPECT_EQ(logCount(LogKind::Error), 1);
}

TEST_F(RoutineTest, StopByHandleByAllAndFromInside) {
    int a = 0, b = 0, self = 0;
    auto loop = [](int& n) -> Routine {
        for (;;) {
            co_await NextFrame{};
            ++n;
        }
    };
    auto ha = host->StartCoroutine(loop(a));
    auto hb = host->StartCoroutine(loop(b));
    // The handle is declared ahead of the routine that uses it. It gets its value after
    // StartCoroutine returns, which is early enough because the body waits a frame before it reads
    // the handle.
    RoutineHandle hs;
    auto stopsItself = [&]() -> Routine {
        Guard g;
        co_await NextFrame{};
        ++self;
        // A routine cannot have its frame destroyed while it is executing, so stopping itself
        // takes effect at the next wait. Here self goes to 1, then to 2 after this call, and the
        // third increment is not reached.
        host->StopCoroutine(hs);
        ++self;  // runs on to the next wait, then the routine ends
        co_await NextFrame{};
        ++self;
    };
    hs = host->StartCoroutine(stopsItself());
    eng.tick(0.01f);
    EXPECT_EQ(self, 2);
    EXPECT_EQ(Guard::live, 0);
    host->StopCoroutine(ha);
    eng.tick(0.01f);
    // Both loops stepped in the first tick; stopping the first one before the second tick leaves a
    // at 1 while b goes on to 2.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    host->StopAllCoroutines();
    eng.tick(0.01f);
    EXPECT_EQ(b, 2);
    EXPECT_FALSE(hb.running());
    // Another component's handle is not ours to stop.
    auto* other = obj->AddComponent<Host>();
    auto hc = host->StartCoroutine(loop(a));
    other->StopCoroutine(hc);
    EXPECT_TRUE(hc.running());
}

TEST_F(RoutineTest, NestedRoutinesRunToTheirEndBeforeTheParentGoesOn) {
    auto child = [](Host* h, int id) -> Routine {
        h->note("child" + std::to_string(id) + " start");
        co_await NextFrame{};
        h->note("child" + std::to_string(id) + " end");
    };
    auto parent = [&](Host* h) -> Routine {
        h->note("parent start");
        // Awaiting a child starts it at once within the same call: "child1 start" is in the trace
        // before StartCoroutine returns.
        co_await child(h, 1);
        h->note("between");
        co_await child(h, 2);
        h->note("parent end");
    };
    auto handle = host->StartCoroutine(parent(host));
    EXPECT_EQ(host->trace, (std::vector<std::string>{"parent start", "child1 start"}));
    // One tick carries the chain across several steps: the first child ends, the parent goes on,
    // and the second child starts and waits, with no frame lost in between.
    eng.tick(0.01f);
    EXPECT_EQ(host->trace,
              (std::vector<std::string>{"parent start", "child1 start", "child1 end", "between", "child2 start"}));
    eng.tick(0.01f);
    EXPECT_EQ(host->trace.back(), "parent end");
    EXPECT_FALSE(handle.running());
}

TEST_F(RoutineTest, StoppingAParentDestroysItsWaitingChild) {
    bool childResumed = false;
    auto child = [&]() -> Routine {
        Guard g;
        co_await WaitForSeconds(1);
        childResumed = true;
    };
    auto parent = [&]() -> Routine {
        Guard g;
        co_await child();
    };
    auto handle = host->StartCoroutine(parent());
    // One guard sits in the parent's frame and one in the child's. Stopping the parent's handle
    // has to release both, though the child has no handle of its own here.
    EXPECT_EQ(Guard::live, 2);
    host->StopCoroutine(handle);
    EXPECT_EQ(Guard::live, 0);
    eng.advance(2);
    EXPECT_FALSE(childResumed);
}

TEST_F(RoutineTest, ExceptionsEndTheRoutineAndReachAnAwaitingParent) {
    auto failing = []() -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("child failed");
    };
    std::string caught;
    auto catching = [&]() -> Routine {
        try {
            // The exception thrown in the child comes out of this co_await, so an ordinary try
            // block around it works.
            co_await failing();
        } catch (const std::exception& ex) {
            caught = ex.what();
        }
    };
    auto h1 = host->StartCoroutine(catching());
    auto h2 = host->StartCoroutine(failing());
    eng.tick(0.01f);
    EXPECT_EQ(caught, "child failed");
    EXPECT_FALSE(h1.running());
    EXPECT_FALSE(h2.running());
    // Two routines failed but one log entry is expected: the caught exception counts as handled,
    // while the one without an awaiting parent is logged. The assertion ends the test here on a
    // mismatch, since the next lines read the last entry.
    ASSERT_EQ(logCount(LogKind::Exception), 1);
    EXPECT_NE(logs.back().message.find("child failed"), std::string::npos);
    // The message also carries the name of the object that owned the routine.
    EXPECT_NE(logs.back().message.find("host"), std::string::npos);
}
