// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <stdexcept>

#include "framework/node/event_type.h"
#include "framework/node/spine_fixture.h"

namespace frameworktest {
namespace {

using catmerge::EventType;
using Journal = std::vector<std::string>;
// Checks the event bus by registering nodes, pushing events and comparing the order in which the
// nodes answered. ear() makes a node whose listener writes its label to the shared journal and
// then runs its hook, if set; tests use the hook to change registrations, push again or throw in
// the middle of a push. Most tests use this one kind, which is also the default of push(). The bus
// comes with the app root, so the last fixture leaves the root out to see what happens without it.
constexpr EventType kGold = EventType::EV_GOLD_CHANGE;

class EventBusTest : public SpineTest {
protected:
    // Uses the static GNode entry point rather than the bus itself, so the route from a node to
    // the bus is tested too.
    void push(EventType type = kGold, const std::any& payload = {}) { catmerge::GNode::pushEv(type, payload); }
};

TEST(EventTypeTest, NumbersAndSpellingsAreTheGamesOwn) {
    struct Case {
        EventType type;
        int number;
        const char* name;
    };
    // Pins numbers and names together, odd spellings included: both can be parsed back from text,
    // so reordering the enum or correcting a name would change what a given text means.
    const Case cases[] = {
        {EventType::EV_BATTLE_LEVEL_START, 0, "EV_BATTLE_LEVEL_START"},
        {EventType::EV_BATTLE_EXEC_REPLNEISH, 1, "EV_BATTLE_EXEC_REPLNEISH"},
        {EventType::EV_BATTLE_CAT_COMBINED, 3, "EV_BATTLE_CAT_COMBINED"},
        {EventType::EV_BUY_CAT_SUCCESS, 13, "EV_BUY_CAT_SUCCESS"},
        {EventType::EV_BATTLE_EFF_GENERATE_CARRIGAGE, 26, "EV_BATTLE_EFF_GENERATE_CARRIGAGE"},
        {EventType::EV_BATTLE_EFF_BLOCK_EXPLOSE, 27, "EV_BATTLE_EFF_BLOCK_EXPLOSE"},
        {EventType::EV_GOLD_CHANGE, 30, "EV_GOLD_CHANGE"},
        {EventType::EV_MONEY_CHANGE, 31, "EV_MONEY_CHANGE"},
        {EventType::EV_CATCOIN_CHANGE, 32, "EV_CATCOIN_CHANGE"},
        {EventType::EV_DIALOG_OPEN, 34, "EV_DIALOG_OPEN"},
        {EventType::EV_DIALOG_CLOSE, 35, "EV_DIALOG_CLOSE"},
        {EventType::EV_AD_FINISH, 37, "EV_AD_FINISH"},
        {EventType::EV_LANGUAGE_CHANGE, 45, "EV_LANGUAGE_CHANGE"},
        {EventType::EV_CLOSE_LOAD, 46, "EV_CLOSE_LOAD"},
        {EventType::EV_CLICK_MAIN_BUY, 50, "EV_CLICK_MAIN_BUY"},
        {EventType::EV_CLICK_REFRESH, 51, "EV_CLICK_REFRESH"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(c.type), c.number);
        EXPECT_EQ(catmerge::eventTypeName(c.type), c.name);
    }
    // Every kind must survive the trip through its name and through its decimal number.
    for (int i = 0; i < catmerge::kEventTypeCount; ++i) {
        auto type = static_cast<EventType>(i);
        EXPECT_EQ(catmerge::parseEventType(catmerge::eventTypeName(type)), type);
        EXPECT_EQ(catmerge::parseEventType(std::to_string(i)), type);
    }
    // 51 is the last valid number. Beyond it parsing gives no value, and the name of such a kind
    // is empty.
    EXPECT_EQ(catmerge::parseEventType("52"), std::nullopt);
    EXPECT_EQ(catmerge::parseEventType("EV_NOPE"), std::nullopt);
    EXPECT_EQ(catmerge::eventTypeName(static_cast<EventType>(52)), "");
}

TEST_F(EventBusTest, DeliversInFirstRegistrationOrderAndAReplacementKeepsItsPlace) {
    auto* a = ear("a");
    auto* b = ear("b");
    auto* c = ear("c");
    a->listen(kGold);
    b->listen(kGold);
    c->listen(kGold);
    // A node has one listener per kind. Registering again swaps the listener but keeps the node's
    // first place, so "a2" still comes ahead of "b".
    a->listen(kGold, "a2");  // replaces a's listener in place
    push();
    EXPECT_EQ(journal, (Journal{"a2", "b", "c"}));
}

TEST_F(EventBusTest, PassesThePayloadAndTheRegisteredNodesToTwoArgumentListeners) {
    auto* a = ear("a");
    auto* b = ear("b");
    std::vector<catmerge::GNode*> nodes;
    std::string payload;
    // The explicit CallBack selects the two-argument form. any_cast throws when the type differs,
    // so this also checks that the first argument really holds a vector of nodes, in registration
    // order and with the receiver included.
    a->onEv(kGold, catmerge::CallBack([&](const std::any& obj, const std::any& param) {
                nodes = std::any_cast<std::vector<catmerge::GNode*>>(obj);
                payload = std::any_cast<std::string>(param);
            }));
    b->listen(kGold);
    push(kGold, std::string("tag"));
    EXPECT_EQ(payload, "tag");
    EXPECT_EQ(nodes, (std::vector<catmerge::GNode*>{a, b}));
}

TEST_F(EventBusTest, InactiveNodesAreSkippedAndHearAgainOnceActive) {
    auto* a = ear("a");
    auto* b = ear("b");
    a->listen(kGold);
    b->listen(kGold);
    // Two ways of being inactive: the whole object switched off, or just the component. Both only
    // silence the node; its registration and its place stay, so no new listen() is needed
    // afterwards.
    a->gameObject().SetActive(false);
    b->setEnabled(false);
    push();
    EXPECT_TRUE(journal.empty());
    a->gameObject().SetActive(true);
    b->setEnabled(true);
    push();
    EXPECT_EQ(journal, (Journal{"a", "b"}));
}

TEST_F(EventBusTest, ChangesDuringAPushFollowTheRegistrationsOfItsMoment) {
    auto* a = ear("a");
    auto* b = ear("b");
    auto* c = ear("c");
    a->listen(kGold);
    b->listen(kGold);
    c->listen(kGold);
    Ear* late = nullptr;
    // Runs while "a" is being served, with "b" and "c" still to come.
    a->hook = [&] {
        bus().removeEvents(kGold, b);  // removed: not called afterwards in this push
        c->listen(kGold, "c2");        // replaced: the new listener waits for the next push
        late = ear("late");
        late->listen(kGold);  // added: hears the next push only
        a->hook = nullptr;
    };
    push();
    // Neither the old nor the new listener of "c" runs: the old one is gone and the new one was
    // not there when the push began.
    EXPECT_EQ(journal, (Journal{"a"}));
    journal.clear();
    push();
    // "c2" took over the place of "c", so it comes before "late", which joined at the end.
    EXPECT_EQ(journal, (Journal{"a", "c2", "late"}));
}

TEST_F(EventBusTest, AListenerMayReplaceOrRemoveItselfWhileRunning) {
    auto* a = ear("a");
    auto* b = ear("b");
    int runs = 0;
    a->onEv(kGold, catmerge::CallBack2([&, a](const std::any&) {
                ++runs;
                // Replacing the running listener must not destroy it under its own feet.
                a->onEv(kGold, catmerge::CallBack2([&](const std::any&) { journal.push_back("a-new"); }));
            }));
    b->onEv(kGold, catmerge::CallBack2([&, b](const std::any&) {
                journal.push_back("b");
                // Without a kind, removeEvents() drops all registrations of the node.
                bus().removeEvents(b);
            }));
    push();
    push();
    EXPECT_EQ(runs, 1);
    // In the first push the old listener of "a" only counts and "b" writes its label. In the
    // second only the replacement is left, so "a-new" comes last.
    EXPECT_EQ(journal, (Journal{"b", "a-new"}));
}

TEST_F(EventBusTest, NestedPushesAreDeliveredAtOnceAndSeeListenersAddedBefore) {
    auto* a = ear("a");
    auto* b = ear("b");
    auto* m = ear("money");
    a->listen(kGold);
    b->listen(kGold);
    a->hook = [&] {
        a->hook = nullptr;
        m->listen(EventType::EV_MONEY_CHANGE);
        // The inner push is finished before the outer one goes on, so "money" lands between "a"
        // and "b". Its listener was added during the outer push but before the inner one began,
        // which is the moment that counts.
        push(EventType::EV_MONEY_CHANGE);
    };
    push();
    EXPECT_EQ(journal, (Journal{"a", "money", "b"}));
}

TEST_F(EventBusTest, DestroyedNodesAreNoLongerReached) {
    auto* a = ear("a");
    auto* b = ear("b");
    a->listen(kGold);
    b->listen(kGold);
    engine::Destroy(&a->gameObject());
    eng->tick(0.01f);
    push();
    EXPECT_EQ(journal, (Journal{"b"}));
    // The registration itself is gone, unlike that of an inactive node, which is only skipped.
    EXPECT_EQ(bus().listenersOf(kGold).size(), 1u);
}

TEST_F(EventBusTest, AListenerErrorEndsThePushAndReachesThePusher) {
    auto* a = ear("a");
    auto* b = ear("b");
    a->listen(kGold);
    b->listen(kGold);
    // Thrown after "a" has written its label. The error leaves push() at once, so "b" is not
    // reached.
    a->hook = [] { throw std::runtime_error("boom"); };
    EXPECT_THROW(push(), std::runtime_error);
    EXPECT_EQ(journal, (Journal{"a"}));
    // The bus is whole afterwards: removals sweep and pushes deliver again.
    a->hook = nullptr;
    bus().removeEvents(a);
    journal.clear();
    push();
    EXPECT_EQ(journal, (Journal{"b"}));
}

TEST_F(EventBusTest, BadKindsAreRefusedWithAnError) {
    auto* a = ear("a");
    // Values on both sides of the valid range, one in a registration and one in a push: each is
    // logged as an error and nothing is thrown.
    a->listen(static_cast<EventType>(99));
    push(static_cast<EventType>(-1));
    EXPECT_TRUE(logged(engine::LogKind::Error, "no event kind 99"));
    EXPECT_TRUE(logged(engine::LogKind::Error, "no event kind -1"));
}

TEST_F(EventBusTest, ThePushLogRecordsKindPayloadAndListeners) {
    auto* a = ear("a");
    a->listen(kGold);
    bus().setPushLogEnabled(true);
    push(kGold, std::string("x"));
    push(EventType::EV_DIALOG_OPEN);
    auto log = bus().takePushLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].type, kGold);
    EXPECT_EQ(log[0].payload, "x");
    EXPECT_EQ(log[0].listeners, 1);
    // An empty payload is recorded as "none", and a push that nobody hears is still logged, with 0
    // listeners.
    EXPECT_EQ(log[1].payload, "none");
    EXPECT_EQ(log[1].listeners, 0);
    // Taking the log also empties it.
    EXPECT_TRUE(bus().takePushLog().empty());
}

class NoRootBusTest : public SpineTest {
protected:
    NoRootBusTest() : SpineTest(false) {}
};

TEST_F(NoRootBusTest, WithoutAnAppRootNothingRegistersOrArrives) {
    auto* a = ear("a");
    // This registration is not kept for later: once the root exists, the node would have to listen
    // again to hear anything.
    a->listen(kGold);
    catmerge::GNode::pushEv(kGold);
    buildRoot();
    catmerge::GNode::pushEv(kGold);
    EXPECT_TRUE(journal.empty());
}

}  // namespace
}  // namespace frameworktest
