// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bridge_fixture.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "platform/bridge/sdk_gaming.h"

using namespace catmerge;
using bridgetest::BridgeTest;

namespace {

// Exercises the host object that links Java's text messages to waiting callbacks and keeps the
// online clock and time stamps in the preferences. A test binds a callback, then sends its id and
// a payload back; the host splits the text and passes the payload to the registry. Moving the
// engine's clock forward counts run time, and each new whole minute goes out as an event through
// Java. Stored totals and the clock's offset take effect when a host is made, so two tests destroy
// the first one and build another.
class SDKGamingTest : public BridgeTest {
protected:
    SDKGamingTest() { makeHost(); }

    // The method name picks the rules for answers: the default ends after one answer, while playAd
    // stays until a terminal event such as close.
    std::string bind(std::vector<std::string>& into, const char* method = "reportEvent") {
        return host->bindCallBack([&into](const std::string& p) { into.push_back(p); }, callSpecFor(method));
    }
    // The "interval" values of the "online_time" events sent so far.
    std::vector<std::string> onlineTimeEvents() const {
        std::vector<std::string> out;
        for (const auto& call : helper.calls) {
            // An event call carries its name first and its values as JSON second, so shorter calls
            // are skipped before either is read.
            if (call.method != "reportEvent" || call.raw.size() < 2) continue;
            if (std::get<std::string>(call.raw[0]) != "online_time") continue;
            auto values = nlohmann::json::parse(std::get<std::string>(call.raw[1]));
            // An event without an interval is listed as "?", so it breaks the comparison instead
            // of going unnoticed. An interval that is not a string makes value() throw.
            out.push_back(values.value("interval", std::string("?")));
        }
        return out;
    }
};

TEST_F(SDKGamingTest, JavaMessagesReachTheirCallbackByIdWithThePayload) {
    std::vector<std::string> a, b;
    std::string first = bind(a, "playAd");
    std::string second = bind(b);
    EXPECT_EQ(first, "1");
    EXPECT_EQ(second, "2");
    answer(first, "loadShow");
    answer(first, "close");
    answer(second, "1|x|y|z");
    EXPECT_EQ(a, (std::vector<std::string>{"loadShow", "close"}));
    // With the id in front, the message has five pieces and only the first four are kept: the id,
    // 1, x and y. The z is dropped.
    EXPECT_EQ(b, (std::vector<std::string>{"1|x|y"}));
    EXPECT_EQ(host->callbacks().size(), 0u);
}

TEST_F(SDKGamingTest, AnAnswerForAnIdNeverIssuedIsLoggedAndDropped) {
    std::vector<std::string> a;
    bind(a);
    answer("99", "1");
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(logsContaining("not find call-> 99"), 1);
    // An id that was never issued is an error, whereas an answer to a call that has already ended
    // is only a warning. The text is the same for both.
    EXPECT_EQ(logCount(engine::LogKind::Error), 1);
}

TEST_F(SDKGamingTest, AnAnswerAfterItsCallEndedIsDroppedWithAWarning) {
    std::vector<std::string> a;
    std::string id = bind(a);
    answer(id, "1");
    answer(id, "1");
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(logsContaining("not find call-> " + id), 1);
    EXPECT_EQ(logCount(engine::LogKind::Error), 0);
}

TEST_F(SDKGamingTest, TheAnswerLogLineMasksTheLoginsSecrets) {
    std::vector<std::string> a;
    std::string id = bind(a, "sdkInit");
    answer(id,
           "1|{\"accountDto\":{\"accessToken\":\"tok-9\",\"email\":\"p@x.y\",\"countryCode\":\"ID\"}}|"
           "{\"prdId\":\"40726\",\"deviceId\":\"dev-7\",\"signature\":\"c0ffee\"}");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_NE(a[0].find("tok-9"), std::string::npos);  // the callback gets the answer unmasked
    // The id and the leading status stay readable, so the line can still be matched to its call.
    ASSERT_EQ(logsContaining("Sdk回调=" + id + "|1|"), 1);
    for (const auto& m : logs)
        for (const char* secret : {"tok-9", "p@x.y", "dev-7", "c0ffee"})
            EXPECT_EQ(m.message.find(secret), std::string::npos) << m.message;
}

TEST_F(SDKGamingTest, TheOnlineClockReportsEachNewWholeMinuteOfTotalRunTime) {
    eng.advance(59.5);
    // Only whole seconds count, so 59.5 reads as 59 and no minute is due. One more second gives
    // 60.5 and the first report.
    EXPECT_EQ(SDKGaming::OnlineTotalSeconds(), 59);
    EXPECT_EQ(SDKGaming::UploadOnlineMinutes(), 0);
    EXPECT_TRUE(onlineTimeEvents().empty());
    eng.advance(1);
    EXPECT_EQ(SDKGaming::UploadOnlineMinutes(), 1);
    EXPECT_EQ(onlineTimeEvents(), (std::vector<std::string>{"1"}));
}

TEST_F(SDKGamingTest, TheOnlineClockContinuesFromTheStoredTotal) {
    engine::DestroyImmediate(&host->gameObject());
    // 90 stored seconds plus 29.5 make 119.5, still within minute one, which is stored as
    // reported. At 120.5 the second minute is complete, and the event carries the total of 2, not
    // the minutes since this start.
    prefs->SetInt(SDKGaming::kOnlineSecondsKey, 90);
    prefs->SetInt(SDKGaming::kOnlineMinutesKey, 1);
    makeHost();
    eng.advance(29.5);
    EXPECT_TRUE(onlineTimeEvents().empty());
    eng.advance(1);
    EXPECT_EQ(SDKGaming::OnlineTotalSeconds(), 120);
    EXPECT_EQ(onlineTimeEvents(), (std::vector<std::string>{"2"}));
}

TEST_F(SDKGamingTest, StampsTheStartAndEachLossOfFocus) {
    EXPECT_EQ(prefs->GetString(SDKGaming::kStartTimeKey), "2026-01-01 00:00:00");
    EXPECT_FALSE(prefs->HasKey(SDKGaming::kPauseTimeKey));
    eng.wallClock().set(1767229200);  // 01:00:00
    eng.sendFocus(false);
    eng.wallClock().set(1767232805);  // 02:00:05
    eng.sendFocus(false);
    eng.wallClock().set(1767240000);
    eng.sendFocus(true);
    // The second loss of focus replaces the first stamp, and regaining focus at the later time
    // writes none.
    EXPECT_EQ(prefs->GetString(SDKGaming::kPauseTimeKey), "2026-01-01 02:00:05");
    EXPECT_EQ(logsContaining("the app focus status:False"), 2);
    EXPECT_EQ(logsContaining("the app focus status:True"), 1);
}

TEST_F(SDKGamingTest, StampsAreLocalTime) {
    engine::DestroyImmediate(&host->gameObject());
    // The offset has to be set before the new host is made, because the start stamp is written at
    // that point: midnight UTC plus seven hours gives 07:00.
    eng.wallClock().setUtcOffsetSeconds(7 * 3600);
    makeHost();
    EXPECT_EQ(prefs->GetString(SDKGaming::kStartTimeKey), "2026-01-01 07:00:00");
}

TEST_F(SDKGamingTest, ASecondHostLeavesTheFirstInCharge) {
    SDKGaming* first = host;
    std::vector<std::string> a;
    std::string id = bind(a);
    SDKGaming::Create(eng);
    EXPECT_EQ(SDKGaming::instance, first);
    // The roots are counted only after a frame, which gives the surplus host time to go away.
    frame();
    int hosts = 0;
    for (auto* scene : eng.loadedScenes())
        for (const auto& root : scene->rootObjects()) hosts += root->name() == "SDKGaming";
    EXPECT_EQ(hosts, 1);
    answer(id, "1");
    EXPECT_EQ(a, (std::vector<std::string>{"1"}));
    eng.advance(2);
    // Two seconds and not four: the second host must not add its own time to the shared total.
    EXPECT_EQ(SDKGaming::OnlineTotalSeconds(), 2);
}

TEST_F(SDKGamingTest, TheRegistryStaysSmallOverALongSession) {
    for (int i = 0; i < 200; ++i) {
        // Both callbacks refer to this list, which is gone after the pass, so both calls have to
        // end within it.
        std::vector<std::string> events;
        std::string ad = bind(events, "playAd");
        std::string report = bind(events);
        host->SDKCallBack(ad + "|loadShow");
        host->SDKCallBack(ad + "|playFinish");
        host->SDKCallBack(report + "|1");
        host->SDKCallBack(ad + "|close");
    }
    EXPECT_EQ(host->callbacks().size(), 0u);
    // Two calls in each of 200 rounds use up 400 ids, although no entry is left at the end.
    EXPECT_EQ(host->callbacks().lastId(), 400);
}

}  // namespace
