// SPDX-License-Identifier: MIT
#include "reward/view/settlement.h"

#include <gtest/gtest.h>

#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "framework/ui/screen_fit.h"
#include "reward/core/score_sys.h"
#include "reward/view/activity_fixture.h"

namespace rewardtest {
namespace {

using catmerge::KDDataCommon;
using catmerge::QZSettlementView;
using catmerge::SceneType;
using catmerge::SettlementModel;

// Drives the settlement popup from a payout to its close, with canned server answers and a bridge
// that records ad and report calls. payout() builds the data, open() shows it and runs a frame,
// and doubleByAd() presses get, plays ad events and pumps until the view unlocks. The fixture
// gathers balance syncs and close callbacks, so a test can compare what the view displays with
// what it tells the rest of the program.
constexpr const char* kDoubles = "/api/game/doubles";

// Award and ads are filled in on each call, while withCoin = false leaves userCoin empty, as in a
// reply without a balance. With doubles at 0 there is no offer; interstitial = 1 asks for an ad
// when get closes the view.
KDDataCommon payout(double amount, int doubles, int interstitial, bool withCoin = true) {
    KDDataCommon d;
    d.award = catmerge::KDAward{};
    d.award->id = "3";
    d.award->sysCode = "item_2";
    d.award->amount = amount;
    d.award->doubles = doubles;
    // The balance of 10 is independent of amount: it is what the tests expect in balanceTxt, in
    // the sync and in coin_count.
    if (withCoin) d.userCoin = catmerge::KDUserCoin{"item_2", "40726", "dev-1", 10, 10};
    d.ads = catmerge::KDAds{};
    d.ads->interstitial = interstitial;
    return d;
}

class SettlementTest : public ActivityTest {
protected:
    SettlementTest() {
        // Registered before a test opens the view, so the sync made while it opens already lands
        // in synced.
        catmerge::ScoreInfoSys::scoreSyncListener.add(
            [this](const std::string& code, double coin) { synced.emplace_back(code, coin); });
        SettlementModel::closeCallback().add([this] { ++closes; });
    }

    QZSettlementView* open(const KDDataCommon& data, SceneType key = SceneType::Turntable) {
        SettlementModel::Show(data, key, nullptr);
        frame();
        return QZSettlementView::Live();
    }
    // A missing reference counts as off, so the icon checks need no null test of their own.
    static bool on(engine::Ref<engine::GameObject>& o) { return o && o->activeSelf(); }
    // For the view itself, on means that its close button shows. That button goes with the
    // doubling offer: it is there while the player can decline and gone when get is the only
    // choice.
    static bool on(QZSettlementView* v) { return v->closeBtn && v->closeBtn->gameObject().activeSelf(); }
    std::string award(QZSettlementView* v) { return v->awardTxt->text(); }

    // Presses get, watches the ad to the end and waits for the doubling's answer.
    void doubleByAd(QZSettlementView* v, std::initializer_list<const char*> events) {
        // The lock is taken inside Press, before any ad event arrives, and that is why it can be
        // checked at once.
        v->getBtn->Press();
        EXPECT_TRUE(v->isLockView);
        adEvents(events);
        // The unlock comes on success and on refusal alike, so waiting for it works for whatever
        // answer the test has prepared.
        pumpUntil([&] { return !v->isLockView; });
    }

    std::vector<std::pair<std::string, double>> synced;
    int closes = 0;
};

TEST_F(SettlementTest, APayoutThatCannotBeDoubledClosesOnGetWithAnInterstitialWhenAsked) {
    for (int interstitial : {0, 1}) {
        SCOPED_TRACE(interstitial);
        // Both passes share one fixture, so the records are emptied first; otherwise the exact
        // counts below would include the first pass.
        bridge->calls.clear();
        synced.clear();
        closes = 0;
        auto* v = open(payout(2.5, 0, interstitial));
        ASSERT_NE(v, nullptr);
        EXPECT_FALSE(on(v->playIcon));
        EXPECT_FALSE(on(v->doubleIcon));
        EXPECT_FALSE(on(v));
        EXPECT_EQ(award(v), "2.5");
        EXPECT_EQ(v->balanceTxt->text(), "10");
        // One sync and no more, carrying the balance of 10 and not the award of 2.5.
        EXPECT_EQ(synced, (std::vector<std::pair<std::string, double>>{{"item_2", 10}}));
        auto received = reported("reward_receive");
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].at("coin_count"), "10");
        EXPECT_EQ(received[0].at("is_double"), "0");

        v->getBtn->Press();
        if (interstitial == 1) {
            ASSERT_EQ(bridge->callsOf("PlayAd").size(), 1u);
            EXPECT_EQ(bridge->callsOf("PlayAd")[0]->args[1], "1");
            EXPECT_TRUE(shown(SceneType::Settlement));
            adEvents({"loadFail", "close"});  // both: the view goes once
        }
        EXPECT_FALSE(shown(SceneType::Settlement));
        // With interstitial 0 the press alone has closed the view. With 1 the count is still one,
        // although two ad events have arrived.
        EXPECT_EQ(closes, 1);
        frame();
    }
}

TEST_F(SettlementTest, AWatchedAdDoublesTheAwardThroughTheServerOnce) {
    // The reply repeats the amount 2.5, so the 5 checked below has to come from the view's own
    // doubling, while 12.5 is the balance as the server sends it.
    answer(kDoubles, R"({"code":0,"data":{"award":{"id":"3","sysCode":"item_2","amount":2.5,"doubles":0},
                         "userCoin":{"sysCode":"item_2","coin":12.5,"totalAdd":12.5}}})");
    auto* v = open(payout(2.5, 1, 1));
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(on(v->playIcon));
    EXPECT_TRUE(on(v->doubleIcon));
    EXPECT_TRUE(on(v));

    doubleByAd(v, {"loadShow", "playFinish", "close"});
    // One scene goes by three names: the ad placement is Turntable, the request's game code is
    // LuckyWheel and the event's page_name is spin.
    EXPECT_EQ(adPlacements(), (std::vector<std::string>{"Turntable"}));
    ASSERT_EQ(requests(kDoubles), 1);
    EXPECT_EQ(server.seen().back().body, R"({"data": {"gameCode": "LuckyWheel"}})");
    EXPECT_EQ(award(v), "5");
    EXPECT_EQ(v->balanceTxt->text(), "12.5");
    EXPECT_FALSE(on(v->playIcon));
    EXPECT_FALSE(on(v));
    EXPECT_EQ(synced.back(), (std::pair<std::string, double>{"item_2", 12.5}));
    EXPECT_EQ(reported("reward_receive").back().at("is_double"), "1");
    auto doubled = reported("sdk_double_reward");
    ASSERT_EQ(doubled.size(), 1u);
    EXPECT_EQ(doubled[0].at("page_name"), "spin");

    // Doubled: get closes at once, without the interstitial.
    v->getBtn->Press();
    EXPECT_FALSE(shown(SceneType::Settlement));
    // Still the single ad that earned the doubling, although this payout was built with
    // interstitial 1.
    EXPECT_EQ(bridge->callsOf("PlayAd").size(), 1u);
}

TEST_F(SettlementTest, ARefusedDoublingUnlocksAndOnlyAlreadyDoubledTurnsTheOfferOff) {
    struct Case {
        int status;
        const char* body;
        bool offerStays;
    };
    // The request is refused in all three cases, but only the message 202104 withdraws the offer.
    // Another message or an HTTP 500 keeps it up, so the player can try again.
    for (const Case& c : {Case{200, R"({"code":1,"msg":"202104"})", false}, Case{200, R"({"code":1,"msg":"x"})", true},
                          Case{500, R"({"code":500,"msg":"internal error"})", true}}) {
        SCOPED_TRACE(c.body);
        answer(kDoubles, c.body, c.status);
        auto* v = open(payout(2.5, 1, 0));
        ASSERT_NE(v, nullptr);
        // rewardFinish alone counts as an ad watched to its end, just as playFinish does in the
        // successful doubling; without either of them no request would go out.
        doubleByAd(v, {"rewardFinish", "close"});
        EXPECT_FALSE(v->isLockView);
        EXPECT_EQ(award(v), "2.5");
        EXPECT_EQ(on(v->playIcon), c.offerStays);
        EXPECT_EQ(SettlementModel::CanDouble(), c.offerStays);
        EXPECT_TRUE(shown(SceneType::Settlement));
    }
}

TEST_F(SettlementTest, AnAdClosedBeforeItsEndDoublesNothing) {
    auto* v = open(payout(2.5, 1, 0));
    ASSERT_NE(v, nullptr);
    v->getBtn->Press();
    // The close comes with no finish event before it. Time then runs for 0.3 s, so a request sent
    // a little late would be counted too.
    adEvents({"loadShow", "close"});
    advance(0.3);
    EXPECT_FALSE(v->isLockView);
    EXPECT_EQ(requests(kDoubles), 0);
    EXPECT_TRUE(on(v->playIcon));
}

TEST_F(SettlementTest, AShowOverAnOpenViewLaysOutTheNewPayoutAndAKeyWithoutCodeOffersNoDoubling) {
    auto* v = open(payout(2.5, 1, 0));
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(on(v->playIcon));
    // This payout has doubles = 1 like the first, so it is the scene alone that removes the offer:
    // Loading maps to GameCode::None, and the request would have no code to name.
    SettlementModel::Show(payout(7, 1, 0), SceneType::Loading, nullptr);
    // The same pointer means the open view is reused, and its text changes without a frame in
    // between.
    EXPECT_EQ(QZSettlementView::Live(), v);
    EXPECT_EQ(award(v), "7");
    EXPECT_EQ(SettlementModel::gameCode(), catmerge::GameCode::None);
    EXPECT_FALSE(on(v->playIcon));
    v->getBtn->Press();
    EXPECT_TRUE(bridge->callsOf("PlayAd").empty());
    EXPECT_FALSE(shown(SceneType::Settlement));
}

TEST_F(SettlementTest, APayoutWithoutBalanceSyncsNothing) {
    auto* v = open(payout(2.5, 0, 0, false));
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(synced.empty());
    EXPECT_FALSE(on(v->balanceLayout));
    // Without a balance the report carries an empty string and not "0", which would read as a real
    // balance of nothing.
    EXPECT_EQ(reported("reward_receive")[0].at("coin_count"), "");
    EXPECT_EQ(award(v), "2.5");

    SettlementModel::Show(std::nullopt, SceneType::Turntable, nullptr);
    EXPECT_TRUE(logged("postData is null"));
}

}  // namespace
}  // namespace rewardtest
