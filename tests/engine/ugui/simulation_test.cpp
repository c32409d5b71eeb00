// SPDX-License-Identifier: MIT
// Particles, animation clips and curves, 2D triggers: state advanced by the frame loop.
#include "ugui_fixture.h"

#include <cmath>

#include "engine/ugui/animation.h"
#include "engine/ugui/particles.h"
#include "engine/ugui/physics2d.h"

namespace uguitest {
namespace {

using SimulationTest = UguiTest;

// Advances the engine by hand with fixed time steps and compares particles, clips and trigger
// reports after each step. Components that start by themselves are added to an inactive object,
// configured and then activated, so they never start on default settings; makeSystem does this for
// particles. Its particles get no start speed, so they stay put unless a test gives them a
// velocity. Curves need no frame loop and are evaluated directly. Trigger callbacks from both
// objects of a pair go into one journal.
ParticleSystem* makeSystem(Engine& eng, int cap, float rate, float lifetime) {
    GameObject* g = eng.createObject("Effect");
    g->SetActive(false);
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->setMaxParticles(cap);
    ps->rateOverTime = rate;
    ps->startLifetime = lifetime;
    ps->startSpeed = 0;
    g->SetActive(true);  // plays on awake
    return ps;
}

TEST_F(SimulationTest, ParticlesAgeDieAndStayWithinTheirCap) {
    ParticleSystem* ps = makeSystem(eng, 5, 100, 1);
    ASSERT_TRUE(ps->isPlaying());
    eng.tick(0.1f);  // 10 due, 5 allowed
    EXPECT_EQ(ps->particleCount(), 5);
    eng.tick(0.25f);
    std::vector<Particle> buf;
    ASSERT_EQ(ps->GetParticles(buf), 5);
    for (auto& p : buf) {
        // Particles born in the first tick end it at age 0, so the age is 0.25 and not 0.35. The
        // cap was full, so no younger ones joined them.
        EXPECT_NEAR(p.age(), 0.25f, 1e-4);
        EXPECT_NEAR(p.remainingLifetime, 0.75f, 1e-4);
    }
    // 0.25 + 0.8 passes the lifetime of 1. The dead are removed before new ones are emitted in the
    // same tick, or the full cap would leave no room for them.
    eng.tick(0.8f);  // all of them pass their lifetime; fresh ones take their places
    ASSERT_EQ(ps->GetParticles(buf), 5);
    for (auto& p : buf) EXPECT_NEAR(p.age(), 0, 1e-4);

    ps->setMaxParticles(2);
    // Lowering the cap drops the surplus at once, without waiting for a tick.
    EXPECT_EQ(ps->particleCount(), 2);
    ps->Stop(StopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(SimulationTest, WrittenBackParticlesMoveByTheirNewVelocity) {
    // A rate of 0 leaves Emit as the only source, so the count is exact.
    ParticleSystem* ps = makeSystem(eng, 3, 0, 2);
    ps->Emit(3);
    Particle buf[8];
    // The buffer has room for 8, and the return value tells how many entries were filled.
    int n = ps->GetParticles(buf, 8);
    ASSERT_EQ(n, 3);
    buf[0].position = {10, 0, 0};
    buf[0].velocity = {0, 50, 0};
    buf[1].remainingLifetime = 0;  // taken out
    ps->SetParticles(buf, n);
    // A particle written back with no lifetime left is gone immediately, before any tick.
    EXPECT_EQ(ps->particleCount(), 2);
    eng.tick(0.1f);
    n = ps->GetParticles(buf, 8);
    ASSERT_EQ(n, 2);
    EXPECT_NEAR(buf[0].position.x, 10, 1e-4);
    // 50 units per second for 0.1 seconds adds 5 to y, and the position written back is the
    // starting point.
    EXPECT_NEAR(buf[0].position.y, 5, 1e-4);
}

TEST_F(SimulationTest, OneShotBurstEndsThePlay) {
    GameObject* g = eng.createObject("Burst");
    g->SetActive(false);
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->loop = false;
    ps->duration = 0.5f;
    ps->rateOverTime = 0;
    // Four particles at time 0, the only ones in this play since the rate is 0.
    ps->bursts = {Burst{0, 4}};
    ps->startLifetime = 1;
    g->SetActive(true);
    eng.tick(0.1f);
    EXPECT_EQ(ps->particleCount(), 4);
    // The play is now at 0.6, past its duration of 0.5, but the particles have not used up their
    // lifetime of 1.
    eng.tick(0.5f);
    EXPECT_TRUE(ps->isPlaying()) << "still playing while its particles live";
    eng.tick(0.5f);
    // Two ticks of 0.5 after their birth the particles reach their lifetime, and with the last of
    // them the play ends.
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(SimulationTest, CurvesEvaluateBetweenAndBeyondTheirKeys) {
    struct Case {
        const char* name;
        AnimationCurve curve;
        float time;
        float expected;
    };
    // A key is time, value, incoming tangent, outgoing tangent. For the steep start at 0.5 the end
    // value contributes 0.5 and the outgoing tangent 0.125 x 3, together 0.875. The ease at 0.25
    // is 3t² - 2t³ = 0.1875 - 0.03125.
    const Case cases[] = {
        {"linear middle", AnimationCurve::Linear(0, 0, 2, 10), 1, 5},
        {"linear quarter", AnimationCurve::Linear(0, 0, 2, 10), 0.5f, 2.5f},
        {"before the first key", AnimationCurve::Linear(0, 0, 2, 10), -1, 0},
        {"after the last key", AnimationCurve::Linear(0, 0, 2, 10), 3, 10},
        {"ease in-out middle", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
        {"ease in-out quarter", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f, 0.15625f},
        {"overshooting tangents", AnimationCurve({{0, 0, 0, 4}, {1, 1, 4, 0}}), 0.5f, 0.5f},
        {"steep start", AnimationCurve({{0, 0, 0, 3}, {1, 1, 0, 0}}), 0.5f, 0.875f},
        {"single key", AnimationCurve({{1, 7, 0, 0}}), 5, 7},
        {"no keys", AnimationCurve(), 1, 0},
        {"keys out of order", AnimationCurve({{1, 10, 0, 0}, {0, 0, 0, 0}}), 1, 10},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5) << c.name;

    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(1, 1), 0);
    // The result is the key's index in time order. A key at time 0 goes before the one at 1, so it
    // gets index 0 as well.
    EXPECT_EQ(curve.AddKey(0, 0), 0);
    EXPECT_EQ(curve.AddKey(1, 5), -1) << "one key per time";
    EXPECT_EQ(curve.length(), 2);
}

TEST_F(SimulationTest, ClipsPlayForTheirLength) {
    GameObject* g = eng.createObject("Cell");
    g->SetActive(false);
    auto* anim = g->AddComponent<Animation>();
    anim->setClips({{"pop", 0.5f, WrapMode::Once}, {"idle", 1, WrapMode::Loop}});
    // The default clip has to be set before activation, which is what starts it.
    anim->setClip("idle");
    g->SetActive(true);
    EXPECT_TRUE(anim->IsPlaying("idle")) << "the default clip starts by itself";

    EXPECT_TRUE(anim->Play("pop"));
    EXPECT_FALSE(anim->IsPlaying("idle"));
    eng.tick(0.3f);
    EXPECT_TRUE(anim->IsPlaying("pop"));
    // 0.6 seconds is past the clip's length of 0.5, and a clip that plays once stops there.
    eng.tick(0.3f);
    EXPECT_FALSE(anim->isPlaying());

    EXPECT_FALSE(anim->Play("missing"));
    anim->Play("idle");
    // Five seconds is five times the clip's length. A looping clip keeps playing, and its time
    // wraps round to stay below 1.
    for (int i = 0; i < 10; ++i) eng.tick(0.5f);
    EXPECT_TRUE(anim->IsPlaying("idle"));
    EXPECT_LT(anim->state("idle")->time, 1);
    anim->Stop();
    EXPECT_FALSE(anim->isPlaying());
}

// Writes its own object's name, + or -, and the other's name. It does not own the journal, and the
// pointer must be set before the first report since the callbacks use it unchecked.
class TriggerLog : public Component, public ITriggerHandler2D {
public:
    std::vector<std::string>* journal = nullptr;
    void OnTriggerEnter2D(Collider2D& other) override {
        journal->push_back(gameObject().name() + "+" + other.gameObject().name());
    }
    void OnTriggerExit2D(Collider2D& other) override {
        journal->push_back(gameObject().name() + "-" + other.gameObject().name());
    }
};

TEST_F(SimulationTest, TriggersReportEnterOnceAndExit) {
    GameObject* coin = eng.createObject("Coin");
    coin->AddComponent<CircleCollider2D>()->radius = 1;
    coin->AddComponent<TriggerLog>()->journal = &journal;
    GameObject* slot = eng.createObject("Slot");
    auto* box = slot->AddComponent<BoxCollider2D>();
    box->size = {2, 2};
    box->isTrigger = true;
    slot->AddComponent<TriggerLog>()->journal = &journal;
    coin->transform().setPosition({5, 0, 0});

    eng.tick(0.02f);
    EXPECT_TRUE(journal.empty());
    // The circle's left edge is at 1.9 - 1 = 0.9, so it overlaps the box by 0.1.
    coin->transform().setPosition({1.9f, 0, 0});  // circle reaches the box's edge at x = 1
    eng.tick(0.02f);
    // A second tick with the overlap unchanged must not report entering again.
    eng.tick(0.02f);
    // Sorted because the test does not depend on which side is told first.
    std::sort(journal.begin(), journal.end());
    // One trigger in the pair is enough for both objects to be told, although the coin's collider
    // was not made one.
    EXPECT_EQ(journal, (std::vector<std::string>{"Coin+Slot", "Slot+Coin"}));

    journal.clear();
    // The left edge is now at 1.5, clear of the box.
    coin->transform().setPosition({2.5f, 0, 0});
    eng.tick(0.02f);
    std::sort(journal.begin(), journal.end());
    EXPECT_EQ(journal, (std::vector<std::string>{"Coin-Slot", "Slot-Coin"}));

    // Without a trigger on either side, overlapping is not reported.
    journal.clear();
    box->isTrigger = false;
    coin->transform().setPosition({0, 0, 0});
    eng.tick(0.02f);
    EXPECT_TRUE(journal.empty());

    // A trigger pair that ends because one side is disabled says so.
    box->isTrigger = true;
    // This tick starts the pair again. Its enter reports are cleared so that just the exits remain
    // to be checked.
    eng.tick(0.02f);
    journal.clear();
    // The exits are reported from within this call, with no tick in between.
    box->setEnabled(false);
    std::sort(journal.begin(), journal.end());
    EXPECT_EQ(journal, (std::vector<std::string>{"Coin-Slot", "Slot-Coin"}));
}

}  // namespace
}  // namespace uguitest
