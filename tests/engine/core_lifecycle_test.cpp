// SPDX-License-Identifier: MIT
#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core_fixture.h"
#include "engine/routine.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::Recorder;
using enginetest::RecorderB;
using Journal = std::vector<std::string>;

namespace {

// Pins down the order in which life-cycle hooks, frame stages and deferred destruction happen.
// Recorder components, and systems in one test, append to the fixture's journal; a test triggers
// something, usually a tick, and compares what take() returns with the exact expected sequence.
// Many ticks are kept short on purpose: a fixed step is 0.02 s, so FixedUpdate stays out of the
// journal until that much time has gathered. Later tests cover teardown, exceptions, work posted
// from threads and systems that remove themselves.
class LifecycleTest : public EngineTest {
protected:
    // Recorder writes through a static pointer, so it must be set before a test attaches the first
    // component.
    LifecycleTest() { Recorder::journal = &journal; }
    // The journal is destroyed before the base class's engine, whose teardown still runs OnDisable
    // and OnDestroy. With the pointer cleared, those hooks write nothing instead of touching a
    // dead vector.
    ~LifecycleTest() override { Recorder::journal = nullptr; }
    // Empties the journal as it returns it, so each check sees just what happened since the
    // previous take().
    Journal take() { return std::exchange(journal, {}); }
    Journal journal;
};

// Looks for its sibling in Awake: the whole batch must exist by then.
class SiblingProbe : public Component {
public:
    bool sawSibling = false;
    void Awake() override { sawSibling = GetComponent<RecorderB>() != nullptr; }
};

// Marks the point in a frame where its stage runs by writing a label to the journal.
class StageSystem : public FrameSystem {
public:
    StageSystem(Journal& j, std::string label) : m_journal(j), m_label(std::move(label)) {}
    void onFrame(Engine&) override { m_journal.push_back(m_label); }

private:
    Journal& m_journal;
    std::string m_label;
};

}  // namespace

TEST_F(LifecycleTest, BatchIsBuiltBeforeAnyAwakeAndStartsBeforeFirstUpdate) {
    GameObject* a = eng.createObject("a");
    // The probe comes first in the batch, so its Awake finds RecorderB only if all three are
    // attached before hooks begin.
    auto [probe, r1, r2] = a->AddComponents<SiblingProbe, Recorder, RecorderB>();
    EXPECT_TRUE(probe->sawSibling);
    EXPECT_EQ(take(), (Journal{"a.Awake", "a.OnEnable", "a#B.Awake", "a#B.OnEnable"}));
    // Start waits for the first tick, unlike Awake and OnEnable.
    EXPECT_FALSE(r1->started());

    eng.tick(0.01f);
    EXPECT_EQ(take(), (Journal{"a.Start", "a#B.Start", "a.Update", "a#B.Update", "a.LateUpdate", "a#B.LateUpdate"}));
    EXPECT_TRUE(r2->started());
    // The two ticks add up to 0.02 s, one fixed step, so FixedUpdate now appears, ahead of Update.
    eng.tick(0.01f);
    EXPECT_EQ(take(), (Journal{"a.FixedUpdate", "a#B.FixedUpdate", "a.Update", "a#B.Update", "a.LateUpdate",
                               "a#B.LateUpdate"}));
}

TEST_F(LifecycleTest, FixedStepsAccumulateAndCarry) {
    eng.createObject("a")->AddComponent<Recorder>();
    take();
    struct Case {
        float dt;
        int fixedSteps;
    };
    // 0.05 -> 2 steps, 0.01 carried; +0.01 -> 1; +0.005 -> 0; +0.035 (0.04 pending) -> 2.
    const Case cases[] = {{0.05f, 2}, {0.01f, 1}, {0.005f, 0}, {0.035f, 2}, {0.0f, 0}};
    for (const auto& c : cases) {
        eng.tick(c.dt);
        auto frame = take();
        EXPECT_EQ(std::count(frame.begin(), frame.end(), "a.FixedUpdate"), c.fixedSteps) << "dt " << c.dt;
    }
    // The frames add up to 0.1 s and ran 5 steps of 0.02 s, so nothing is left over.
    EXPECT_NEAR(eng.time().fixedTime, 0.1, 1e-6);
}

TEST_F(LifecycleTest, OneFrameRunsItsStagesInOrder) {
    StageSystem input(journal, "input"), tweens(journal, "tweens"), completions(journal, "completions"),
        endOfFrame(journal, "endOfFrame");
    // Registered in the reverse of the order they run in, so the expected journal can come only
    // from the stages.
    eng.addSystem(FrameStage::EndOfFrame, &endOfFrame);
    eng.addSystem(FrameStage::Completions, &completions);
    eng.addSystem(FrameStage::Tweens, &tweens);
    eng.addSystem(FrameStage::Input, &input);

    class Staged : public Recorder {
    public:
        Staged() {
            exposeMethod("call", [this] { note("invoke"); });
        }
        void LateUpdate() override {
            note("LateUpdate");
            Destroy(&gameObject());  // routines and later stages still run in this frame
        }
        Routine waits() {
            // The coroutine is started before the tick, so the next frame is the one ticked below.
            co_await NextFrame{};
            note("routine");
            co_await EndOfFrame{};
            note("endOfFrameRoutine");
        }
    };
    GameObject* go = eng.createObject("s");
    auto* s = go->AddComponent<Staged>();
    // Due within the 0.02 s tick, which is also long enough for one fixed step.
    s->Invoke("call", 0.01f);
    s->StartCoroutine(s->waits());
    eng.post([&] { journal.push_back("posted"); });
    // Drops the Awake and OnEnable entries of the setup.
    take();

    eng.tick(0.02f);
    EXPECT_EQ(take(), (Journal{"input", "s.Start", "s.FixedUpdate", "s.Update", "s.invoke", "s.routine", "tweens",
                               "s.LateUpdate", "completions", "posted", "s.endOfFrameRoutine", "endOfFrame",
                               "s.OnDisable", "s.OnDestroy"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsAndUpdatesNextFrame) {
    class Spawner : public Component {
    public:
        void Update() override {
            // Created while the Update pass is running. The new component wakes at once, but Start
            // and its frame hooks wait for the next frame.
            if (!spawned) spawned = GameObject::create("late")->AddComponent<Recorder>();
        }
        Recorder* spawned = nullptr;
    };
    eng.createObject("spawner")->AddComponent<Spawner>();
    eng.tick(0.005f);
    EXPECT_EQ(take(), (Journal{"late.Awake", "late.OnEnable"}));
    eng.tick(0.005f);
    EXPECT_EQ(take(), (Journal{"late.Start", "late.Update", "late.LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivationDisablesTheSubtreeAndReactivationEnablesIt) {
    GameObject* root = eng.createObject("root");
    GameObject* child = eng.createObject("child", root);
    GameObject* hidden = eng.createObject("hidden", child);
    // Switched off before its Recorder is added, so that component has never been awake when the
    // tree is toggled.
    hidden->SetActive(false);
    root->AddComponent<Recorder>();
    child->AddComponent<Recorder>();
    auto* sleeper = hidden->AddComponent<Recorder>();
    EXPECT_EQ(take(), (Journal{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable"}))
        << "a component on an inactive object wakes on its first activation";
    EXPECT_FALSE(sleeper->isActiveAndEnabled());

    root->SetActive(false);
    // Parents come before children, and the hidden object stays silent because it was not enabled.
    EXPECT_EQ(take(), (Journal{"root.OnDisable", "child.OnDisable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    // A parent's state changes activeInHierarchy and leaves the child's own flag alone.
    EXPECT_TRUE(child->activeSelf());
    eng.tick(0.01f);
    EXPECT_TRUE(take().empty()) << "inactive objects get no frame hooks";

    root->SetActive(true);
    // No second Awake, and hidden stays asleep because its own flag is still off.
    EXPECT_EQ(take(), (Journal{"root.OnEnable", "child.OnEnable"}));
    hidden->SetActive(true);
    EXPECT_EQ(take(), (Journal{"hidden.Awake", "hidden.OnEnable"}));

    // Disabling a component, unlike deactivating its object, does not reach the children.
    root->GetComponent<Recorder>()->setEnabled(false);
    EXPECT_EQ(take(), (Journal{"root.OnDisable"}));
    // Setting the state it already has runs no hook.
    root->GetComponent<Recorder>()->setEnabled(false);
    EXPECT_TRUE(take().empty());
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
    GameObject* parent = eng.createObject("parent");
    GameObject* child = eng.createObject("child", parent);
    child->AddComponent<Recorder>();
    // Refs turn null when their target is destroyed, so they can be tested afterwards where raw
    // pointers could not.
    Ref<GameObject> parentRef(parent), childRef(child);
    Ref<Recorder> recRef(child->GetComponent<Recorder>());
    take();

    // The child is never destroyed explicitly; it goes with its parent.
    Destroy(parent);
    EXPECT_TRUE(parentRef && childRef && recRef) << "still there until the end of the frame";
    EXPECT_TRUE(parent->isDestroying());
    EXPECT_EQ(child->GetComponent<Recorder>(), recRef.get()) << "lookups still work meanwhile";
    eng.tick(0.01f);
    EXPECT_EQ(take(), (Journal{"child.OnDisable", "child.OnDestroy"})) << "marked: no Start or Update";
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(recRef);
    EXPECT_TRUE(eng.activeScene()->rootObjects().empty());
    Destroy(parentRef.get());  // null: no effect
}

TEST_F(LifecycleTest, DestroyDuringAnotherComponentsUpdateIsSafe) {
    class Killer : public Component {
    public:
        // Held as Refs because the killer goes on running after its victims are gone: its later
        // Updates get null from them, which Destroy ignores.
        std::vector<Ref<GameObject>> victims;
        void Update() override {
            for (auto& v : victims) {
                Destroy(v.get());
                Destroy(v.get());  // twice is harmless
            }
        }
    };
    GameObject* early = eng.createObject("early");
    early->AddComponent<Recorder>();
    auto* killer = eng.createObject("killer")->AddComponent<Killer>();
    GameObject* late = eng.createObject("late");
    late->AddComponent<Recorder>();
    // Gets the Start calls over with, so the journal of the next frame shows just the effect of
    // the kills.
    eng.tick(0.005f);
    take();

    killer->victims = {Ref<GameObject>(early), Ref<GameObject>(late)};
    eng.tick(0.005f);
    // early was created before the killer and has its Update before being marked; late would have
    // come after and gets none. Neither reaches LateUpdate.
    EXPECT_EQ(take(),
              (Journal{"early.Update", "early.OnDisable", "early.OnDestroy", "late.OnDisable", "late.OnDestroy"}))
        << "marked components get no more frame hooks, the one already updated included";
    EXPECT_FALSE(killer->victims[0]);
    EXPECT_FALSE(killer->victims[1]);
    eng.tick(0.005f);
    EXPECT_EQ(GameObject::Find("killer"), &killer->gameObject());
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsItsObject) {
    GameObject* go = eng.createObject("go");
    auto [r, b] = go->AddComponents<Recorder, RecorderB>();
    take();
    Ref<Recorder> ref(r);
    Destroy(r);
    // RecorderB derives from Recorder, so a lookup by the base type finds it once the first one is
    // passed over.
    EXPECT_EQ(go->GetComponent<Recorder>(), b) << "a marked component is skipped by lookups";
    eng.tick(0.01f);
    auto frame = take();
    // RecorderB writes "go#B.Update", so this name belongs to the destroyed recorder alone.
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "go.Update"), 0);
    EXPECT_EQ(frame.back(), "go.OnDestroy");
    EXPECT_FALSE(ref);
    EXPECT_EQ(go->components().size(), 1u);
}

TEST_F(LifecycleTest, ApplicationEventsReachActiveEnabledComponents) {
    eng.createObject("on")->AddComponent<Recorder>();
    eng.createObject("off")->AddComponent<Recorder>()->setEnabled(false);
    GameObject* inactive = eng.createObject("inactive");
    inactive->AddComponent<Recorder>();
    inactive->SetActive(false);
    take();
    eng.sendFocus(false);
    eng.sendPause(true);
    eng.sendPause(false);
    eng.sendFocus(true);
    eng.sendQuit();
    // The disabled component and the one on an inactive object receive nothing.
    EXPECT_EQ(take(), (Journal{"on.Focus0", "on.Pause1", "on.Pause0", "on.Focus1", "on.Quit"}));
}

TEST_F(LifecycleTest, EngineTeardownDisablesAndDestroysEverything) {
    {
        // The newest engine becomes the current one, and the fixture's engine takes over again
        // when this one is destroyed.
        Engine local;
        ASSERT_EQ(Engine::current(), &local);
        GameObject* kept = local.createObject("kept");
        kept->AddComponent<Recorder>();
        DontDestroyOnLoad(kept);
        local.createObject("plain")->AddComponent<Recorder>();
        GameObject::create("child", GameObject::Find("plain"))->AddComponent<Recorder>();
        local.tick(0.01f);
        take();
    }
    EXPECT_EQ(Engine::current(), &eng);
    // The scene goes first and the object kept by DontDestroyOnLoad last. Within the scene, all
    // OnDisable hooks run before the first OnDestroy, parents ahead of children.
    EXPECT_EQ(take(), (Journal{"plain.OnDisable", "child.OnDisable", "plain.OnDestroy", "child.OnDestroy",
                               "kept.OnDisable", "kept.OnDestroy"}));
}

TEST_F(LifecycleTest, HookExceptionsAreLoggedAndTheFrameGoesOn) {
    class Thrower : public Component {
    public:
        void Update() override { throw std::runtime_error("boom"); }
    };
    eng.createObject("t")->AddComponent<Thrower>();
    eng.createObject("r")->AddComponent<Recorder>();
    take();
    eng.tick(0.01f);
    // The exception is caught around the hook and logged once; the other object still gets its
    // LateUpdate in that frame.
    EXPECT_EQ(logCount(LogKind::Exception), 1);
    auto frame = take();
    EXPECT_NE(std::find(frame.begin(), frame.end(), "r.LateUpdate"), frame.end());
}

TEST_F(LifecycleTest, PostedWorkFromOtherThreadsRunsOnTheNextFrame) {
    std::vector<int> seen;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // The threads merely queue the lambdas. These run inside tick() on the test's thread,
            // so `seen` needs no lock.
            for (int i = 0; i < 50; ++i) eng.post([&seen, t] { seen.push_back(t); });
        });
    for (auto& th : threads) th.join();
    EXPECT_TRUE(seen.empty());
    // The outer task runs in the first tick and queues the inner one, which is why that tick ends
    // with 4 * 50 = 200 entries, not 201.
    eng.post([&] { eng.post([&] { seen.push_back(-1); }); });  // posted while draining: next frame
    eng.tick(0.01f);
    EXPECT_EQ(seen.size(), 200u);
    eng.tick(0.01f);
    EXPECT_EQ(seen.back(), -1);
}

TEST_F(LifecycleTest, SystemsCanBeRemovedWhileTheyRun) {
    class SelfRemoving : public FrameSystem {
    public:
        int runs = 0;
        void onFrame(Engine& e) override {
            ++runs;
            e.removeSystem(this);
        }
    } sys;
    eng.addSystem(FrameStage::Tweens, &sys);
    eng.addSystem(FrameStage::Tweens, &sys);  // duplicate registration is ignored
    eng.runFrames(3);
    // One run in three frames: the removal takes effect although it happens inside the system's
    // own call.
    EXPECT_EQ(sys.runs, 1);
}

TEST_F(LifecycleTest, TeardownHooksSeeTheirSiblingsAndCannotReviveThem) {
    class Reviver : public Component {
    public:
        bool* sawSibling = nullptr;
        void OnDisable() override {
            // Toggling the object during teardown must not enable anything again; if it did, the
            // journal would hold a "go#B.OnEnable".
            gameObject().SetActive(false);
            gameObject().SetActive(true);
        }
        // Teardown must keep the components attached until the OnDestroy hooks have run for this
        // lookup to succeed. The result goes to a variable of the test, since the component is
        // gone when it is checked.
        void OnDestroy() override { *sawSibling = GetComponent<RecorderB>() != nullptr; }
    };
    bool sawSibling = false;
    GameObject* go = eng.createObject("go");
    go->AddComponent<Reviver>()->sawSibling = &sawSibling;
    go->AddComponent<RecorderB>();
    take();
    Destroy(go);
    eng.tick(0.005f);
    EXPECT_EQ(take(), (Journal{"go#B.OnDisable", "go#B.OnDestroy"}));
    EXPECT_TRUE(sawSibling);
}
