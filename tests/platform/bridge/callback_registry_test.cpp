// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core_fixture.h"
#include "platform/bridge/callback_registry.h"

using namespace catmerge;

namespace {

// Drives a bare CallbackRegistry, without a host or any Java side, through numbering, answering,
// expiry and failure. A callback is bound under the rules of a named call and then reached by
// dispatch, or by poll with a time handed in as an argument, so a time-out can be met exactly
// without waiting. Answers collect in lists that the callbacks hold by reference, so a list must
// still exist whenever its callback can run.
class CallbackRegistryTest : public enginetest::EngineTest {
protected:
    BridgeCallback record(std::vector<std::string>& into) {
        return [&into](const std::string& payload) { into.push_back(payload); };
    }
    CallbackRegistry registry;
    std::vector<std::string> got;
};

TEST_F(CallbackRegistryTest, IdsCountFromOneAndAreNeverReused) {
    EXPECT_EQ(registry.bind(record(got), callSpecFor("sdkInit"), 0), "1");
    EXPECT_EQ(registry.bind(record(got), callSpecFor("sdkInit"), 0), "2");
    // The first call is answered before the third bind, which still gives 3 and not 1 again. A
    // late answer can therefore never reach a newer call.
    registry.dispatch("1", "0", 0);
    EXPECT_EQ(registry.bind(record(got), callSpecFor("sdkInit"), 0), "3");
    EXPECT_EQ(registry.lastId(), 3);
}

TEST_F(CallbackRegistryTest, AnAnswerThatComesOnceFreesItsEntry) {
    std::string id = registry.bind(record(got), callSpecFor("getUserCoinInfo"), 0);
    EXPECT_EQ(registry.dispatch(id, "1|{}", 1), CallbackRegistry::Dispatch::Delivered);
    EXPECT_EQ(registry.size(), 0u);
    EXPECT_EQ(registry.dispatch(id, "1|{}", 2), CallbackRegistry::Dispatch::Finished);
    EXPECT_EQ(registry.dispatch("99", "x", 2), CallbackRegistry::Dispatch::Unknown);
    // "01" has the number of an id that was issued, yet it counts as Unknown and not Finished:
    // only the exact text handed out by bind is recognised.
    EXPECT_EQ(registry.dispatch("01", "x", 2), CallbackRegistry::Dispatch::Unknown);
    EXPECT_EQ(got, (std::vector<std::string>{"1|{}"}));
}

TEST_F(CallbackRegistryTest, AnAdKeepsItsEntryUntilATerminalEvent) {
    for (const char* terminal : {"close", "loadFail", "willShowFail"}) {
        got.clear();
        std::string id = registry.bind(record(got), callSpecFor("playAd"), 0);
        for (const char* event : {"loadShow", "willShow", "click", "playFinish", "rewardFinish"}) {
            registry.dispatch(id, event, 1);
            EXPECT_TRUE(registry.contains(id)) << event;
        }
        registry.dispatch(id, terminal, 1);
        EXPECT_FALSE(registry.contains(id)) << terminal;
        // Five events that keep the entry plus the terminal one make six deliveries, so the
        // terminal event reaches the callback too.
        EXPECT_EQ(got.size(), 6u);
    }
    EXPECT_EQ(registry.size(), 0u);
}

TEST_F(CallbackRegistryTest, ACallWithoutAnswerIsAnsweredWithItsFailureAtItsTimeOut) {
    std::string login = registry.bind(record(got), callSpecFor("sdkInit"), 100);
    std::vector<std::string> language;
    registry.bind(record(language), callSpecFor("getLanguagesAndCountry"), 100);
    // Both calls are bound at 100 but have their own time-outs: the language query ends at 110,
    // the login at 130. The boundary itself already counts as expired.
    EXPECT_EQ(registry.poll(109.9), 0u);
    EXPECT_EQ(registry.poll(110), 1u);
    EXPECT_EQ(language, (std::vector<std::string>{""}));
    EXPECT_EQ(registry.poll(129.9), 0u);
    EXPECT_EQ(registry.poll(130), 1u);
    EXPECT_EQ(got, (std::vector<std::string>{"0"}));
    EXPECT_EQ(registry.size(), 0u);
    // The late answer finds nothing.
    EXPECT_EQ(registry.dispatch(login, "1|{}", 131), CallbackRegistry::Dispatch::Finished);
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(logCount(engine::LogKind::Warning), 2);
}

TEST_F(CallbackRegistryTest, AnAdTimesOutOnlyAfterSilenceSinceItsLastEvent) {
    std::string id = registry.bind(record(got), callSpecFor("playAd"), 0);
    registry.dispatch(id, "loadShow", 100);
    // The event at 100 restarts the wait of 120. Counted from the bind at 0, the ad would already
    // have expired at 120.
    EXPECT_EQ(registry.poll(219.9), 0u);
    EXPECT_EQ(registry.poll(220), 1u);
    EXPECT_EQ(got, (std::vector<std::string>{"loadShow", "loadFail"}));
}

TEST_F(CallbackRegistryTest, AFailedCallIsAnsweredAtTheNextPoll) {
    std::string id = registry.bind(record(got), callSpecFor("playAd"), 0);
    registry.fail(id);
    EXPECT_TRUE(got.empty());
    // fail only marks the call; the callback runs from poll, here at the very time of the bind, so
    // no time-out has to pass.
    EXPECT_EQ(registry.poll(0), 1u);
    EXPECT_EQ(got, (std::vector<std::string>{"loadFail"}));
    EXPECT_FALSE(registry.contains(id));
}

TEST_F(CallbackRegistryTest, ExpiredCallsAreAnsweredOldestFirst) {
    std::vector<std::string> order;
    // Twelve entries are needed to tell number order from text order, which would run 1, 10, 11,
    // 12, 2 and end with 9.
    for (int i = 0; i < 12; ++i)
        registry.bind([&order, i](const std::string&) { order.push_back(std::to_string(i + 1)); },
                      callSpecFor("reportEvent"), 0);
    registry.poll(30);
    ASSERT_EQ(order.size(), 12u);
    EXPECT_EQ(order.front(), "1");
    EXPECT_EQ(order[9], "10");
    EXPECT_EQ(order.back(), "12");
}

TEST_F(CallbackRegistryTest, CallbacksMayBindAndAThrowingOneIsLogged) {
    std::string second;
    std::string id = registry.bind(
        [&](const std::string&) {
            // Binding from inside a callback changes the registry while dispatch is still running,
            // so dispatch must not depend on its entries staying put. The exception that follows
            // must not undo the new entry.
            second = registry.bind(record(got), callSpecFor("reportEvent"), 0);
            throw std::runtime_error("boom {\"accessToken\":\"t\"}");
        },
        callSpecFor("reportEvent"), 0);
    EXPECT_EQ(registry.dispatch(id, "1", 0), CallbackRegistry::Dispatch::Delivered);
    EXPECT_EQ(second, "2");
    EXPECT_TRUE(registry.contains("2"));
    ASSERT_EQ(logCount(engine::LogKind::Error), 1);
    // The exception's text goes to the log, so the token value inside it has to be masked there.
    EXPECT_EQ(logs.back().message.find("\"t\""), std::string::npos);
}

}  // namespace
