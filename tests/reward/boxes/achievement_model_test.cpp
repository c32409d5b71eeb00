// SPDX-License-Identifier: MIT
#include "reward/boxes/achievement_model.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "reward/core/score_sys.h"
#include "reward/view/activity_fixture.h"

namespace rewardtest {
namespace {

using catmerge::AchievementModel;
using catmerge::KDData_Achievement;
using catmerge::SceneType;

constexpr const char* kStart = "/api/game/achievement/start";
constexpr const char* kFinished = "/api/game/achievement/finished";
constexpr const char* kDoubles = "/api/game/doubles";

// Carries a balance of 40 and the fourth of four boxes as the current level, so tests that use it
// can expect both a sync and a wrapped box number.
constexpr const char* kClaim = R"({"code":0,"msg":"success","data":{
    "award":{"id":"achievement_1","sysCode":"item_2","amount":10,"doubles":1},
    "userCoin":{"sysCode":"item_2","coin":40,"totalAdd":40},
    "ads":{"levelMax":20,"currentLevel":4},"config":{"scores":[1000,5000,20000,100000]}}})";

// Records the order of events in one list: balance syncs come from the listener, outcomes from the
// callbacks. Comparing the whole list checks order, count and overlay state together.
class AchievementModelTest : public ActivityTest {
protected:
    // The cast to int makes a balance of 40 read "sync item_2 40"; std::to_string on the double
    // would give "40.000000".
    AchievementModelTest() {
        catmerge::ScoreInfoSys::scoreSyncListener.add([this](const std::string& code, double coin) {
            trail.push_back("sync " + code + " " + std::to_string(static_cast<int>(coin)));
        });
    }

    // The callbacks of one request: what they saw, with the overlay's state at the time.
    AchievementModel::Success success() {
        // The suffix is decided while the callback runs, so "success (loading)" means the overlay
        // was still up at that moment. The record is copied to outlive the call.
        return [this](const KDData_Achievement& data) {
            trail.push_back(std::string("success") + (shown(SceneType::Loading) ? " (loading)" : ""));
            got = data;
        };
    }
    AchievementModel::Fail fail() {
        return [this](const std::string& error) {
            trail.push_back("fail '" + error + "'" + (shown(SceneType::Loading) ? " (loading)" : ""));
        };
    }
    // A sync entry can come before the callback, so it must not end the wait; rfind with position
    // 0 matches only at the start of the entry.
    bool answered() const { return !trail.empty() && trail.back().rfind("sync", 0) != 0; }

    std::vector<std::string> trail;
    // Stays set between requests, so a loop has to rely on the trail to know that a new record
    // came in.
    std::optional<KDData_Achievement> got;
};

TEST_F(AchievementModelTest, TheDataTellsTheNextBoxAndTheOverlayHidesAfterTheCallerRan) {
    // Level 5 with four scores is past the last box and wraps round: box 1 is the claimed one and
    // box 2 is next.
    answer(kStart, R"({"code":0,"data":{"award":null,"userCoin":null,"ads":{"levelMax":20,"currentLevel":5},
                       "config":{"scores":[1000,5000,20000,100000]}}})");
    AchievementModel::Instance().GetData(true, success(), fail());
    EXPECT_TRUE(shown(SceneType::Loading));
    ASSERT_TRUE(pumpUntil([&] { return answered(); }));
    EXPECT_EQ(trail, (std::vector<std::string>{"success (loading)"}));
    EXPECT_FALSE(shown(SceneType::Loading));
    ASSERT_TRUE(got && got->config);
    EXPECT_EQ(got->config->scores.size(), 4u);
    EXPECT_EQ(got->nextBox(), 2);
    EXPECT_EQ(got->claimedBox(), 1);
    // An empty body: nothing is sent.
    ASSERT_EQ(requests(kStart), 1);
    EXPECT_FALSE(server.seen().back().hasBody);
    EXPECT_EQ(server.seen().back().method, "POST");
}

TEST_F(AchievementModelTest, AClaimSyncsTheBalanceItCarriesBeforeTheCallerHearsAndNoneWhenItCarriesNone) {
    struct Case {
        const char* reply;
        std::vector<std::string> trail;
    };
    // Named because Case keeps only a pointer; the string has to outlive the loop.
    const std::string withoutCoin = R"({"code":0,"data":{"award":{"sysCode":"item_2","amount":10},
                                        "ads":{"currentLevel":4},"config":{"scores":[1,2,3,4]}}})";
    for (const Case& c : {Case{kClaim, {"sync item_2 40", "success"}}, Case{withoutCoin.c_str(), {"success"}}}) {
        SCOPED_TRACE(c.reply);
        // Without this the last "success" would satisfy answered() before the new reply arrives.
        trail.clear();
        answer(kFinished, c.reply);
        AchievementModel::Instance().ReachReward(false, success(), fail());
        EXPECT_FALSE(shown(SceneType::Loading));
        ASSERT_TRUE(pumpUntil([&] { return answered(); }));
        EXPECT_EQ(trail, c.trail);
        ASSERT_TRUE(got);
        // Level 4 is the last of four boxes, so the next one wraps to 1.
        EXPECT_EQ(got->claimedBox(), 4);
        EXPECT_EQ(got->nextBox(), 1);
    }
}

TEST_F(AchievementModelTest, DoublingAddsTheServersAwardAndHandsBackTheRecordWithTheNewBalance) {
    answer(kFinished, kClaim);
    AchievementModel::Instance().ReachReward(true, success(), fail());
    ASSERT_TRUE(pumpUntil([&] { return answered(); }));
    ASSERT_TRUE(got);
    trail.clear();
    // This reply has no award id and no config, so finding them in the result shows they were kept
    // from the claimed record.
    answer(kDoubles, R"({"code":0,"data":{"award":{"sysCode":"item_2","amount":10,"doubles":0},
                         "userCoin":{"sysCode":"item_2","coin":50,"totalAdd":50}}})");
    AchievementModel::Instance().DoubleReward(true, *got, success(), fail());
    ASSERT_TRUE(pumpUntil([&] { return answered(); }));
    EXPECT_EQ(trail, (std::vector<std::string>{"sync item_2 50", "success (loading)"}));
    // Compared as text, so the spaces after the colons count too.
    EXPECT_EQ(server.seen().back().body, R"({"data": {"gameCode": "Achievement"}})");
    ASSERT_TRUE(got->award && got->userCoin);
    // 10 from the claim plus 10 from this reply; the balance of 50 replaces the old 40 instead of
    // being added to it.
    EXPECT_EQ(got->award->amount, 20);
    EXPECT_EQ(got->award->doubles, 0);
    EXPECT_EQ(got->award->id, "achievement_1");
    EXPECT_EQ(got->userCoin->coin, 50);
    ASSERT_TRUE(got->config);
    EXPECT_EQ(got->config->scores.size(), 4u);
}

TEST_F(AchievementModelTest, EveryFailureHidesTheOverlayFirstAndReachesFail) {
    struct Case {
        int status;
        const char* body;
        const char* error;  // null: any non-empty text
    };
    // In order: a refusal without a message, a refusal whose message is passed on, an HTTP error,
    // a field of the wrong type, and a body that is not JSON.
    for (const Case& c : {Case{200, R"({"code":1})", ""}, Case{200, R"({"code":1,"msg":"202104"})", "202104"},
                          Case{500, "down", nullptr}, Case{200, R"({"code":0,"data":{"ads":"x"}})", nullptr},
                          Case{200, "not json", nullptr}}) {
        SCOPED_TRACE(c.body);
        trail.clear();
        answer(kFinished, c.body, c.status);
        AchievementModel::Instance().ReachReward(true, success(), fail());
        ASSERT_TRUE(pumpUntil([&] { return answered(); }));
        ASSERT_EQ(trail.size(), 1u);
        if (c.error) {
            // The exact match also rules out a "(loading)" suffix, which the free-text branch has
            // to check separately.
            EXPECT_EQ(trail[0], std::string("fail '") + c.error + "'");
        } else {
            EXPECT_NE(trail[0], "fail ''");
            EXPECT_EQ(trail[0].find("(loading)"), std::string::npos);
        }
        EXPECT_FALSE(shown(SceneType::Loading));
    }
    EXPECT_TRUE(logged("返回结果="));
}

TEST_F(AchievementModelTest, ACallerWhoseHandlerThrowsStillGetsTheOverlayHidden) {
    answer(kStart, kClaim);
    bool ran = false;
    AchievementModel::Instance().GetData(
        true,
        [&](const KDData_Achievement&) {
            ran = true;
            throw std::runtime_error("caller broke");
        },
        fail());
    // This handler writes nothing to the trail, so answered() would not become true; the flag is
    // awaited instead.
    ASSERT_TRUE(pumpUntil([&] { return ran; }));
    EXPECT_FALSE(shown(SceneType::Loading));
    EXPECT_TRUE(logged("caller broke"));
    // The reply carries a balance, yet GetData syncs none, and the exception does not turn into a
    // call of fail.
    EXPECT_TRUE(trail.empty());
}

TEST_F(AchievementModelTest, AnAnswerAfterTheProcessResetCallsNoOne) {
    answer(kStart, kClaim);
    AchievementModel::Instance().GetData(false, success(), fail());
    // Nothing is pumped between the request and the reset, so the answer is still outstanding
    // here.
    catmerge::ProcessState::ResetAll();
    EXPECT_EQ(AchievementModel::Peek(), nullptr);
    // Time has to run on, or the empty trail would only show that nothing had been delivered yet.
    advance(0.5);
    EXPECT_TRUE(trail.empty());
}

TEST_F(AchievementModelTest, TheFourAdOperationsOnlyReport) {
    auto& model = AchievementModel::Instance();
    model.AdClick();
    model.AdShow();
    model.AdSuccess();
    model.AdFailed();
    for (const char* event :
         {"achievement_ad_click", "achievement_ad_show", "achievement_ad_success", "achievement_ad_failed"}) {
        auto seen = reported(event);
        // One report per call, with no parameters, and below, no request to the server.
        ASSERT_EQ(seen.size(), 1u) << event;
        EXPECT_TRUE(seen[0].empty()) << event;
    }
    EXPECT_EQ(server.seen().size(), 0u);
}

}  // namespace
}  // namespace rewardtest
