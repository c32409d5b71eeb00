// SPDX-License-Identifier: MIT
// The per-frame passes visit only the components that have the pass's hook,
// in the order they were attached, while hooks add, disable and destroy others.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core_fixture.h"

namespace {

using enginetest::EngineTest;

std::vector<std::string> journal;

class Plain : public engine::Component {};

// Update from an intermediate base: the leaf has the hook too.
class UpdatesInBase : public engine::Component {
public:
    std::function<void()> onUpdate;
    void Update() override {
        journal.push_back(gameObject().name() + ".Update");
        if (onUpdate) onUpdate();
    }
};
class LeafOfUpdatesInBase : public UpdatesInBase {};

class LateOnly : public engine::Component {
public:
    void LateUpdate() override { journal.push_back(gameObject().name() + ".Late"); }
};

class HookPassesTest : public EngineTest {
protected:
    HookPassesTest() { journal.clear(); }
    std::vector<std::string> frame() {
        journal.clear();
        eng.tick(0.01f);
        return journal;
    }
};

TEST_F(HookPassesTest, OnlyComponentsWithTheHookRunInAttachOrderWhileThePassChangesThem) {
    auto* a = eng.createObject("a");
    auto* b = eng.createObject("b");
    auto* c = eng.createObject("c");
    a->AddComponent<Plain>();
    auto* first = a->AddComponent<LeafOfUpdatesInBase>();
    b->AddComponent<LateOnly>();
    b->AddComponent<Plain>();
    auto* doomed = c->AddComponent<UpdatesInBase>();
    c->AddComponent<LateOnly>();

    EXPECT_EQ(frame(), (std::vector<std::string>{"a.Update", "c.Update", "b.Late", "c.Late"}));
    // Hookless components have left the lists by now; the order of the rest stays.
    EXPECT_EQ(frame(), (std::vector<std::string>{"a.Update", "c.Update", "b.Late", "c.Late"}));

    // During the pass: destroy a later component, add one to an earlier object,
    // disable and re-enable another.
    first->onUpdate = [&] {
        engine::Destroy(doomed);
        b->AddComponent<UpdatesInBase>();
        b->AddComponent<Plain>();
        first->onUpdate = nullptr;
    };
    EXPECT_EQ(frame(), (std::vector<std::string>{"a.Update", "b.Late", "c.Late"}));
    EXPECT_EQ(frame(), (std::vector<std::string>{"a.Update", "b.Update", "b.Late", "c.Late"}));

    first->setEnabled(false);
    EXPECT_EQ(frame(), (std::vector<std::string>{"b.Update", "b.Late", "c.Late"}));
    first->setEnabled(true);
    EXPECT_EQ(frame(), (std::vector<std::string>{"a.Update", "b.Update", "b.Late", "c.Late"}));
}

TEST_F(HookPassesTest, ManyComponentsAddedAndRemovedAcrossFramesKeepTheirOrder) {
    // Enough churn to compact the lists several times.
    std::vector<UpdatesInBase*> live;
    for (int i = 0; i < 300; ++i) {
        auto* g = eng.createObject("o" + std::to_string(i));
        g->AddComponent<Plain>();
        live.push_back(g->AddComponent<UpdatesInBase>());
    }
    frame();
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i) {
        if (i % 3 == 0)
            engine::Destroy(&live[static_cast<std::size_t>(i)]->gameObject());
        else
            expected.push_back("o" + std::to_string(i) + ".Update");
    }
    frame();
    EXPECT_EQ(frame(), expected);
}

}  // namespace
