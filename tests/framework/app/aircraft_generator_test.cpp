// SPDX-License-Identifier: MIT
#include <string>

#include "engine/tween.h"
#include "framework/app/aircraft_generator.h"
#include "framework/app/app_root_fixture.h"
#include "framework/ui/screen_fit.h"

namespace frameworktest {
namespace {

// Checks the pool of aircraft objects that the app root owns. The constructor registers the
// components and writes two resources, one with a GAircraft component and one without, before it
// builds the root. Each test then pops objects by resource path and returns them with recovery,
// which queues them under that path for a later pop.
class AircraftGeneratorTest : public AppRootTest {
protected:
    AircraftGeneratorTest() {
        catmerge::registerFrameworkComponents();
        writeResource("fx/plane.json", R"({"name": "plane", "components": [{"type": "GAircraft"}]})");
        writeResource("fx/bare.json", R"({"name": "bare"})");
        buildRoot();
    }
    catmerge::AircraftGenerator& pool() { return *root->AircraftMgr; }
};

TEST_F(AircraftGeneratorTest, ReturnedObjectsComeBackOldestFirst) {
    auto& p = pool();
    engine::GameObject* a = p.pop("fx/plane");
    engine::GameObject* b = p.pop("fx/plane");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetComponent<catmerge::GAircraft>()->getPath(), "fx/plane");

    auto* parent = engine::GameObject::create("parent");
    b->setParent(parent);
    // b is returned before a, so the queue reads b, a; the pops below yield b, then a, and the
    // third, finding the queue empty, makes a new object.
    p.recovery(b);
    p.recovery(a);
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(p.pooled("fx/plane"), 2u);

    EXPECT_EQ(p.pop("fx/plane"), b);
    EXPECT_TRUE(b->activeSelf());
    EXPECT_EQ(p.pop("fx/plane"), a);
    engine::GameObject* c = p.pop("fx/plane");
    EXPECT_TRUE(c != a && c != b && c != nullptr);
}

TEST_F(AircraftGeneratorTest, RecoveryStopsTweensWithoutCompletingThem) {
    engine::GameObject* a = pool().pop("fx/plane");
    bool completed = false;
    engine::tween::localMove(a->transform(), {100, 0, 0}, 1).onComplete([&] { completed = true; });
    eng->advance(0.5);
    // Half of the one-second move has run, so the tween is still live here; left running, the next
    // second would finish it and set completed.
    pool().recovery(a);
    eng->advance(1);
    EXPECT_FALSE(completed);
    EXPECT_LT(a->transform().localPosition().x, 100);
}

TEST_F(AircraftGeneratorTest, NoDuplicateCheckAndBadInputIsRefused) {
    auto& p = pool();
    engine::GameObject* a = p.pop("fx/plane");
    p.recovery(a);
    p.recovery(a);
    // Each recovery adds an entry, so one object returned twice counts as 2; returning it once is
    // up to the caller.
    EXPECT_EQ(p.pooled("fx/plane"), 2u);

    EXPECT_EQ(p.pop("fx/missing"), nullptr);
    EXPECT_EQ(p.pop("fx/bare"), nullptr);
    EXPECT_TRUE(logged(engine::LogKind::Error, "carries no GAircraft"));
    p.recovery(nullptr);
    p.recovery(engine::GameObject::create("loose"));
    // The one entry is fx/plane: refused pops, null and an object without GAircraft add no path.
    EXPECT_EQ(p.m_pool.size(), 1u);
}

TEST_F(AircraftGeneratorTest, ObjectsDestroyedWhilePooledAreSkipped) {
    auto& p = pool();
    engine::GameObject* a = p.pop("fx/plane");
    engine::GameObject* b = p.pop("fx/plane");
    p.recovery(a);
    p.recovery(b);
    engine::Destroy(a);
    eng->runFrames(1);
    // The dead entry for a is not counted, and the next pop passes over it to b although a was
    // returned first.
    EXPECT_EQ(p.pooled("fx/plane"), 1u);
    EXPECT_EQ(p.pop("fx/plane"), b);
}

}  // namespace
}  // namespace frameworktest
