// SPDX-License-Identifier: MIT
#include <cmath>
#include <string>
#include <vector>

#include "engine/core_fixture.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// Covers the object tree and the engine's clocks. One part finds objects and components by name,
// path, tag and type, with inactive branches either skipped or seen. Another moves objects between
// parents and checks sibling order, active state and world transforms. The fixture builds one
// small tree with an inactive branch, which the tests alter in place. The last two tests leave the
// tree aside and check how wall-clock, scaled and unscaled time advance.
class Marker : public Component {};
// Lets the lookup tests ask for the base type and receive a derived component.
class SpecialMarker : public Marker {};

class ObjectTest : public EngineTest {
protected:
    // root
    //   a
    //     b (inactive)
    //       c
    //   d  (tag "Enemy")
    // other (tag "Enemy")
    ObjectTest() {
        // Creation order matters: it fixes the sibling order under root and the order in which tag
        // searches return d and other.
        root = eng.createObject("root");
        a = eng.createObject("a", root);
        b = eng.createObject("b", a);
        c = eng.createObject("c", b);
        d = eng.createObject("d", root);
        other = eng.createObject("other");
        d->setTag("Enemy");
        other->setTag("Enemy");
        // Turns off b's own flag only. c keeps its flag and is inactive just because of its
        // parent, so it becomes active again when moved elsewhere.
        b->SetActive(false);
    }
    GameObject *root, *a, *b, *c, *d, *other;
};

// Compares each axis with a tolerance, since rotations leave small float errors.
void expectNear(Vec3 got, Vec3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

}  // namespace

TEST_F(ObjectTest, FindByNamePathAndTag) {
    struct Case {
        const char* query;
        GameObject* expected;
    };
    const Case cases[] = {
        {"a", a},
        {"root/a", a},
        {"root/d", d},
        {"/root/d", d},
        {"other", other},
        {"c", nullptr},  // under an inactive object
        {"root/a/b", nullptr},
        {"a/b", nullptr},  // a path starts at a root
        {"missing", nullptr},
        {"", nullptr},
        {"/", nullptr},
    };
    // A bare name matches at any depth, while a path has to begin at a root; the leading slash is
    // optional there.
    for (const auto& cs : cases) EXPECT_EQ(GameObject::Find(cs.query), cs.expected) << cs.query;
    EXPECT_EQ(GameObject::FindWithTag("Enemy"), d);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Enemy"), (std::vector<GameObject*>{d, other}));
    d->SetActive(false);
    EXPECT_EQ(GameObject::FindWithTag("Enemy"), other);
    EXPECT_EQ(GameObject::FindWithTag("Nobody"), nullptr);
}

TEST_F(ObjectTest, TransformFindSeesInactiveDescendants) {
    // Transform paths are relative to the transform searched from, so root itself is not named.
    EXPECT_EQ(root->transform().find("a/b/c"), &c->transform());
    EXPECT_EQ(root->transform().find("a/b"), &b->transform());
    EXPECT_EQ(root->transform().find("a/x"), nullptr);
    EXPECT_EQ(root->transform().find(""), nullptr);
    // Two siblings share a name: the path is followed through whichever has the rest.
    GameObject* a2 = eng.createObject("a", root);
    GameObject* e = eng.createObject("e", a2);
    EXPECT_EQ(root->transform().find("a/e"), &e->transform());
}

TEST_F(ObjectTest, ComponentLookupsAcrossTheTree) {
    auto* onC = c->AddComponent<SpecialMarker>();
    auto* onRoot = root->AddComponent<Marker>();
    EXPECT_EQ(a->GetComponentInChildren<Marker>(), nullptr) << "c is under an inactive object";
    EXPECT_EQ(a->GetComponentInChildren<Marker>(true), onC);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), onRoot);
    // The object searched from comes first, then its descendants.
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true), (std::vector<Marker*>{onRoot, onC}));
    // The upward search starts at the object itself.
    EXPECT_EQ(c->GetComponentInParent<SpecialMarker>(true), onC);
    EXPECT_EQ(c->GetComponentInParent<Marker>(false), onRoot) << "inactive c is passed over";
    EXPECT_EQ(a->GetComponentInParent<Marker>(), onRoot);
    EXPECT_EQ(onC->GetComponent<SpecialMarker>(), onC);
    EXPECT_EQ(d->GetComponent<Marker>(), nullptr);
}

TEST_F(ObjectTest, ReparentingMovesOwnershipAndActiveState) {
    c->setParent(d);
    // c has left the inactive b for the active d.
    EXPECT_TRUE(c->activeInHierarchy());
    EXPECT_EQ(d->children().size(), 1u);
    EXPECT_TRUE(b->children().empty());
    c->setParent(nullptr);
    EXPECT_EQ(c->parent(), nullptr);
    // An object without a parent belongs to its scene, which appends it after the existing roots.
    EXPECT_EQ(eng.activeScene()->rootObjects().back().get(), c);
    // Cycles are refused.
    root->setParent(a);
    // root may not become a child of its own descendant; the call logs an error and leaves the
    // tree unchanged.
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(logCount(LogKind::Error), 1);
}

TEST_F(ObjectTest, SiblingOrder) {
    GameObject* e = eng.createObject("e", root);
    auto names = [&] {
        std::string s;
        for (auto& ch : root->children()) s += ch->name();
        return s;
    };
    EXPECT_EQ(names(), "ade");
    e->transform().setAsFirstSibling();
    EXPECT_EQ(names(), "ead");
    EXPECT_EQ(e->transform().siblingIndex(), 0);
    // The index is the final position: from "ead", e moves to 1 and gives "aed".
    e->transform().setSiblingIndex(1);
    EXPECT_EQ(names(), "aed");
    e->transform().setAsLastSibling();
    EXPECT_EQ(names(), "ade");
    EXPECT_EQ(root->transform().getChild(1), &d->transform());
    EXPECT_EQ(root->transform().getChild(3), nullptr);
    EXPECT_EQ(root->transform().childCount(), 3);
}

TEST_F(ObjectTest, WorldTransformsComposeThroughParents) {
    Transform& p = root->transform();
    Transform& t = a->transform();
    p.setLocalPosition({10, 0, 0});
    p.setLocalScale({2, 2, 2});
    p.setLocalEulerAngles({0, 0, 90});
    t.setLocalPosition({1, 0, 0});
    // (1,0,0) is scaled to (2,0,0), turned 90 degrees about z to (0,2,0), then moved by the
    // parent's (10,0,0).
    expectNear(t.position(), {10, 2, 0}, "rotated and scaled parent");
    expectNear(t.eulerAngles(), {0, 0, 90}, "world rotation");
    expectNear(t.lossyScale(), {2, 2, 2}, "world scale");
    expectNear(p.inverseTransformPoint(p.transformPoint({3, 4, 5})), {3, 4, 5}, "round trip");

    t.setPosition({10, 4, 0});
    // The inverse path: (10,4,0) less the parent's position is (0,4,0), turned back to (4,0,0) and
    // divided by scale 2.
    expectNear(t.localPosition(), {2, 0, 0}, "set world position");
    t.setEulerAngles({0, 0, 135});
    // 135 in the world less the parent's 90 leaves 45.
    expectNear(t.localEulerAngles(), {0, 0, 45}, "set world rotation");

    // Moving to another parent keeps the world position when asked to.
    t.setParent(&other->transform(), true);
    expectNear(t.position(), {10, 4, 0}, "world position stays");
    // other has no scale of its own, so the world scale of 2 has to be taken over into the local
    // scale.
    expectNear(t.localScale(), {2, 2, 2}, "world scale stays");
    t.setParent(&root->transform(), false);
    expectNear(t.localPosition(), {10, 4, 0}, "local values stay");

    // Order of rotations: Z, then X, then Y.
    Transform& q = other->transform();
    q.setLocalEulerAngles({90, 90, 0});
    GameObject* probe = eng.createObject("probe", other);
    probe->transform().setLocalPosition({0, 0, 1});
    // The x turn takes (0,0,1) to (0,-1,0), which the y turn leaves alone. In the opposite order
    // the result would be (1,0,0).
    expectNear(probe->transform().position(), {0, -1, 0}, "x then y");
    q.setLocalEulerAngles({0, 90, 90});
    probe->transform().setLocalPosition({1, 0, 0});
    // The z turn takes (1,0,0) to (0,1,0), which lies on the y axis and stays. With y first it
    // would end at (0,0,-1).
    expectNear(probe->transform().position(), {0, 1, 0}, "z then y");
    q.setLocalEulerAngles({30, 40, 50});
    probe->transform().setLocalEulerAngles({0, 0, 0});
    // The probe adds no rotation, so its world angles must give back the parent's three angles.
    expectNear(probe->transform().eulerAngles(), {30, 40, 50}, "euler round trip");
}

TEST_F(ObjectTest, WallClockFollowsTheEngineClock) {
    WallClock& clock = eng.wallClock();
    const double start = clock.now();
    eng.advance(2.5);
    EXPECT_NEAR(clock.now() - start, 2.5, 1e-4);
    clock.shift(600);
    // The shift of 600 s adds to the 2.5 s already advanced.
    EXPECT_NEAR(clock.now() - start, 602.5, 1e-4);
    clock.set(1'800'000'000);
    EXPECT_EQ(clock.nowSeconds(), 1'800'000'000);
    eng.advance(1);
    EXPECT_EQ(clock.nowSeconds(), 1'800'000'001);
    clock.setUtcOffsetSeconds(8 * 3600);
    EXPECT_EQ(clock.utcOffsetSeconds(), 8 * 3600);
    clock.useSystemClock(true);
    clock.set(1'000);
    // set() still works on the system clock, which then runs on in real time; the 5 s allow for a
    // slow machine.
    EXPECT_NEAR(clock.now(), 1'000, 5);
}

TEST_F(ObjectTest, TimeCountsFramesAndScaledTime) {
    eng.setTimeScale(0.5f);
    eng.tick(0.1f);
    eng.tick(0.1f);
    // A reference, so the later checks read the values after further frames.
    const Time& t = eng.time();
    EXPECT_EQ(t.frameCount, 2u);
    EXPECT_NEAR(t.time, 0.1, 1e-6);
    EXPECT_NEAR(t.unscaledTime, 0.2, 1e-6);
    EXPECT_NEAR(t.realtimeSinceStartup, 0.2, 1e-6);
    EXPECT_FLOAT_EQ(t.deltaTime, 0.05f);
    EXPECT_FLOAT_EQ(t.unscaledDeltaTime, 0.1f);
    eng.setTargetFrameRate(30);
    eng.advance(1);
    // One second at 30 frames per second adds 30 frames to the first 2.
    EXPECT_EQ(t.frameCount, 32u);
    eng.tick(-1);  // refused, runs a frame of 0 s
    EXPECT_EQ(logCount(LogKind::Error), 1);
    // 0.2 s from the two ticks plus 1 s advanced; the refused tick adds nothing.
    EXPECT_NEAR(t.unscaledTime, 1.2, 1e-5);
}
