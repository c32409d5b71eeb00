// SPDX-License-Identifier: MIT
#include <functional>
#include <string>
#include <vector>

#include "engine/core_fixture.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// Exercises calls scheduled by name: when they fire, how often, and what cancels or holds them
// back. Counter exposes two methods and a message handler under string names, and counts or stores
// what reaches it. Tests schedule through Invoke or InvokeRepeating, move time with tick or
// advance, then read the counters. The table tests build a new engine for each case so that its
// clock starts from zero. SendMessage, which calls by name at once, is checked last.
class Counter : public Component {
public:
    int f = 0, g = 0;
    // Runs after f has been incremented, so the callback sees a count that includes the current
    // call.
    std::function<void(Counter&)> onF;
    Counter() {
        exposeMethod("f", [this] {
            ++f;
            if (onF) onF(*this);
        });
        exposeMethod("g", [this] { ++g; });
        exposeMessage("say", [this](const std::string& s) { said.push_back(s); });
    }
    std::vector<std::string> said;
};

class InvokeTest : public EngineTest {
protected:
    InvokeTest() {
        obj = eng.createObject("obj");
        c = obj->AddComponent<Counter>();
    }
    GameObject* obj;
    Counter* c;
};

}  // namespace

TEST_F(InvokeTest, FiresOnceDueInScaledTime) {
    struct Case {
        const char* name;
        float delay;
        std::vector<float> ticks;
        int expected;
    };
    const Case cases[] = {
        {"just before", 1.f, {0.5f, 0.49f}, 0}, {"exactly due", 1.f, {0.5f, 0.49f, 0.01f}, 1},
        {"one long frame", 1.f, {3.f}, 1},      {"zero delay", 0.f, {0.f}, 1},
        {"negative delay", -2.f, {0.f}, 1},
    };
    for (const auto& cs : cases) {
        Engine e;
        auto* k = e.createObject("k")->AddComponent<Counter>();
        k->Invoke("f", cs.delay);
        for (float dt : cs.ticks) e.tick(dt);
        EXPECT_EQ(k->f, cs.expected) << cs.name;
        // A single call stops being pending once it has fired.
        EXPECT_EQ(k->IsInvoking("f"), cs.expected == 0) << cs.name;
    }
}

TEST_F(InvokeTest, AdvanceLandsOnTheBoundary) {
    c->Invoke("f", 1.f);
    eng.advance(0.99);
    EXPECT_EQ(c->f, 0);
    eng.advance(0.01);
    EXPECT_EQ(c->f, 1);
}

TEST_F(InvokeTest, RepeatingCountsEveryPeriodWhateverTheFrameLength) {
    struct Case {
        float delay, rate;
        double seconds;
        float frame;
        // With delay 0.5 and rate 0.25, the calls within 1.0 s are at 0.5, 0.75 and 1.0, so 3.
        // With delay 0 and rate 0.1, 0.95 s covers 0.0 to 0.9, so 10.
        int expected;
    };
    // Calls at delay, delay + rate, ... up to and including `seconds`.
    const Case cases[] = {
        {0.5f, 0.25f, 1.0, 0.05f, 3}, {0.5f, 0.25f, 1.0, 1.0f, 3}, {0.f, 0.25f, 1.0, 1.0f, 5},
        {0.f, 0.1f, 0.95, 0.01f, 10}, {2.f, 1.f, 1.99, 0.5f, 0},
    };
    for (const auto& cs : cases) {
        Engine e;
        auto* k = e.createObject("k")->AddComponent<Counter>();
        k->InvokeRepeating("f", cs.delay, cs.rate);
        double elapsed = 0;
        // The small margin keeps a rounding remainder from adding one more tiny frame.
        while (elapsed + 1e-9 < cs.seconds) {
            // The last frame is cut short so that the run ends on `seconds` and not past it.
            const float dt = static_cast<float>(std::min<double>(cs.frame, cs.seconds - elapsed));
            e.tick(dt);
            elapsed += dt;
        }
        EXPECT_EQ(k->f, cs.expected) << cs.delay << "/" << cs.rate << " over " << cs.seconds << " by " << cs.frame;
        // A repeating call stays pending whether or not it has fired yet.
        EXPECT_TRUE(k->IsInvoking("f"));
    }
}

TEST_F(InvokeTest, CancelByNameOrAllAndFromInsideTheCall) {
    c->InvokeRepeating("f", 0.1f, 0.1f);
    c->InvokeRepeating("g", 0.1f, 0.1f);
    eng.advance(0.25);
    EXPECT_EQ(c->f, 2);
    c->CancelInvoke("f");
    EXPECT_FALSE(c->IsInvoking("f"));
    EXPECT_TRUE(c->IsInvoking());
    eng.advance(0.2);
    EXPECT_EQ(c->f, 2);
    // By 0.45 s g has fired at 0.1, 0.2, 0.3 and 0.4; cancelling f did not disturb it.
    EXPECT_EQ(c->g, 4);
    c->CancelInvoke();
    EXPECT_FALSE(c->IsInvoking());
    eng.advance(0.5);
    EXPECT_EQ(c->g, 4);

    c->onF = [](Counter& self) {
        // f already stands at 2, so the first call of the new schedule makes it 3 and cancels the
        // rest.
        if (self.f == 3) self.CancelInvoke("f");
    };
    c->InvokeRepeating("f", 0, 0.1f);
    eng.tick(10.f);  // the backlog stops at the cancel
    EXPECT_EQ(c->f, 3);
}

TEST_F(InvokeTest, ScheduledFromInsideACallWaitsForTheNextPass) {
    // If a zero-delay call ran in the pass that scheduled it, this callback would keep that pass
    // going forever.
    c->onF = [](Counter& self) { self.Invoke("f", 0); };
    c->Invoke("f", 0);
    eng.tick(0.01f);
    EXPECT_EQ(c->f, 1);
    eng.tick(0.01f);
    EXPECT_EQ(c->f, 2);
}

TEST_F(InvokeTest, TimeScaleZeroPauses) {
    c->Invoke("f", 0.5f);
    eng.setTimeScale(0);
    eng.advance(5);
    EXPECT_EQ(c->f, 0);
    eng.setTimeScale(1);
    // The delay counts scaled time, so the 5 s spent at scale 0 used up none of the 0.5 s.
    eng.advance(0.5);
    EXPECT_EQ(c->f, 1);
    eng.setTimeScale(-1);  // refused
    EXPECT_EQ(eng.time().timeScale, 1.f);
    EXPECT_EQ(logCount(LogKind::Error), 1);
}

TEST_F(InvokeTest, InactiveObjectHoldsCallsUntilActiveAgain) {
    c->Invoke("f", 0.5f);
    c->InvokeRepeating("g", 0.5f, 0.5f);
    obj->SetActive(false);
    eng.advance(2.2);
    EXPECT_EQ(c->f, 0);
    EXPECT_EQ(c->g, 0);
    EXPECT_TRUE(c->IsInvoking("f"));
    obj->SetActive(true);
    eng.tick(0.01f);
    EXPECT_EQ(c->f, 1) << "a single call that fell due while inactive fires once active";
    // The clock goes from 2.21 to about 2.51 s and passes just one due time of g, 2.5 s.
    eng.advance(0.3);
    EXPECT_EQ(c->g, 1) << "a repeating call skips the periods it missed and keeps its phase (2.5 s)";
}

TEST_F(InvokeTest, UnknownNamesAndBadRatesScheduleNothing) {
    c->Invoke("nope", 0);
    c->InvokeRepeating("f", 0, 0);
    c->InvokeRepeating("f", 0, -1);
    c->Invoke("say", 0);  // a message handler takes an argument: not a method, but callable by name
    // One error each for the unknown name, the zero rate and the negative rate.
    EXPECT_EQ(logCount(LogKind::Error), 3);
    // The pending call is "say".
    EXPECT_EQ(c->IsInvoking(), true);
    eng.tick(0.01f);
    EXPECT_EQ(c->f, 0);
    EXPECT_EQ(c->said, std::vector<std::string>{""});
}

TEST_F(InvokeTest, DestroyedOwnerCancelsItsCalls) {
    // The count lives outside the component, because c may not be read once its object is
    // destroyed.
    int calls = 0;
    c->onF = [&calls](Counter&) { ++calls; };
    c->InvokeRepeating("f", 0, 0.1f);
    eng.tick(0.01f);
    Ref<Counter> ref(c);
    Destroy(obj);
    // The clock reaches 0.11 s, past the second due time at 0.1 s.
    eng.tick(0.1f);  // still runs in the frame it was marked
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(ref);
    eng.advance(1);  // nothing left to call into
    EXPECT_EQ(calls, 2);
}

TEST_F(InvokeTest, SendMessageCallsEveryComponentThatHasIt) {
    auto* second = obj->AddComponent<Counter>();
    // True as soon as some component has the name, false when none has.
    EXPECT_TRUE(obj->SendMessage("say", "hi"));
    EXPECT_TRUE(obj->SendMessage("g"));
    EXPECT_FALSE(obj->SendMessage("missing"));
    EXPECT_EQ(c->said, std::vector<std::string>{"hi"});
    EXPECT_EQ(second->said, std::vector<std::string>{"hi"});
    EXPECT_EQ(c->g + second->g, 2);
    EXPECT_TRUE(c->hasMethod("say"));
    EXPECT_FALSE(c->callMethod("missing"));
}
