// SPDX-License-Identifier: MIT
// The app root of AppRootTest plus a UI stage, a node that runs a hook when it
// hears an event, and stepping helpers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/gui/gui.h"
#include "framework/app/app_root_fixture.h"
#include "framework/node/event_mgr.h"
#include "framework/node/gnode.h"

namespace frameworktest {

// A node that appends "<name>" to a shared journal on each event it listens to
// and then runs its hook, if any.
class Ear : public catmerge::GNode {
public:
    std::vector<std::string>* journal = nullptr;
    std::function<void()> hook;

    void listen(catmerge::EventType type, std::string tag = {}) {
        if (tag.empty()) tag = gameObject().name();
        onEv(type, catmerge::CallBack2([this, tag](const std::any&) {
                 if (journal) journal->push_back(tag);
                 // A copy: the hook may replace itself.
                 if (auto h = hook) h();
             }));
    }
};

class SpineTest : public AppRootTest {
protected:
    // Builds the root at once: most tests need the bus.
    explicit SpineTest(bool withRoot = true) {
        if (withRoot) buildRoot();
    }

    catmerge::EventMgr& bus() { return *root->GetComponent<catmerge::EventMgr>(); }

    Ear* ear(const std::string& name) {
        auto* e = engine::GameObject::create(name)->AddComponent<Ear>();
        e->journal = &journal;
        return e;
    }

    // Runs frames of `dt` until `seconds` have passed (dt divides it).
    void step(double seconds, float dt = 0.01f) {
        const int n = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < n; ++i) eng->tick(dt);
    }

    std::vector<std::string> journal;
    engine::gui::Stage stage{*eng};
};

}  // namespace frameworktest
