// SPDX-License-Identifier: MIT
#include "reward/games/sign_in.h"

#include <gtest/gtest.h>

#include "engine/ugui/graphic.h"
#include "framework/ui/screen_fit.h"
#include "games_fixture.h"
#include "reward/core/sdk_config.h"
#include "reward/core/zoziv.h"
#include "reward/view/settlement.h"

namespace rewardtest {
namespace {

using catmerge::QZSignInView;
using catmerge::SceneType;
using catmerge::SignInModel;

// Drives the check-in game from scripted start reply to view: signData builds the reply, open
// queues it, shows the model and pumps until the data is in and loading is gone, and the tests
// then read slots, events and request counts. The model is a singleton that outlives its view, so
// open clears commonData first; otherwise the wait could end at once on an earlier case's data.
// Looped cases close their view before the next opening.
GameJson signData(int currentDay, int checkedToday, const GameJson& award = nullptr) {
    GameJson awards = GameJson::array();
    // Ids "1" to "7" with amounts 0.1 to 0.7, so index 4 is day 5 and is worth 0.5.
    for (int i = 0; i < 7; ++i) awards.push_back(awardJson(std::to_string(i + 1), 0.1 * (i + 1)));
    // Without an award userCoin is null as well, as in a start reply; a claim's reply carries
    // both. checkedToday goes into the ads counters and the config, so the two agree.
    return {{"award", award},
            {"userCoin", award.is_null() ? GameJson() : GameJson{{"sysCode", "item_2"}, {"coin", 4.2}}},
            {"ads", adsJson(1, 1, checkedToday, 0)},
            {"config", {{"currentDay", currentDay}, {"checkedToday", checkedToday}, {"awards", awards}}}};
}

class SignInTest : public GamesTest {
protected:
    QZSignInView* open(const GameJson& data, bool quiet) {
        answer("/api/game/start", okReply(data));
        SignInModel& model = SignInModel::Instance();
        model.commonData.reset();
        model.Show(quiet, nullptr);
        // The result is not checked here: an opening that brings up no view shows as the null
        // returned below.
        pumpUntil([&] { return model.commonData.has_value() && !views().IsShow(SceneType::Loading); });
        frame();
        return view<QZSignInView>(SceneType::SignIn);
    }
    void close() {
        views().DestroyView(SceneType::SignIn);
        frame();
    }
};

TEST_F(SignInTest, TheSlotsShowTheDaysSignedTodayAndTheDaysToCome) {
    struct Case {
        int day, checked;
        const char* slots;  // per slot: S signed (mask and mark), F today's frame, - plain
        bool claim;
    };
    // currentDay counts the days signed before today. Day 3 unchecked gives three signed slots and
    // today's frame on index 3; once checked, that slot is signed too. Day 7 leaves no slot for
    // today, so nothing can be claimed although checkedToday is 0.
    for (Case c : {Case{3, 0, "SSSF---", true}, Case{3, 1, "SSSS---", false}, Case{7, 0, "SSSSSSS", false}}) {
        SCOPED_TRACE(c.slots);
        QZSignInView* sign = open(signData(c.day, c.checked), false);
        ASSERT_NE(sign, nullptr);
        for (int i = 0; i < 7; ++i) {
            const auto& item = sign->items[static_cast<std::size_t>(i)];
            const char want = c.slots[i];
            EXPECT_EQ(item.mask->activeSelf(), want == 'S') << i;
            EXPECT_EQ(item.signedIcon->activeSelf(), want == 'S') << i;
            EXPECT_EQ(item.signEffect->activeSelf(), want == 'F') << i;
        }
        EXPECT_EQ(sign->getBtn->gameObject().activeSelf(), c.claim);
        EXPECT_EQ(sign->items[4].dayText->text(), "Day 5");
        auto* title = sign->transform().find("Root/titleImage/Text")->gameObject().GetComponent<engine::ugui::Text>();
        EXPECT_EQ(title->text(), "<color=#FDE034>7</color>-day check-in");
        EXPECT_EQ(sign->items[4].amoutText->text(), "0.5");
        close();
    }
    // The events add up over the loop: three cases, one page_show each.
    EXPECT_EQ(reported("page_show").size(), 3u);
    EXPECT_EQ(reported("page_show")[0].at("page_name"), "check-in");
}

TEST_F(SignInTest, AQuietOpeningShowsNothingWhenThereIsNothingToClaim) {
    struct Case {
        int day, checked;
        bool quiet, shows;
    };
    // Nothing is left to claim when today is signed (2, 1) or all seven days are (7, 0), and a
    // quiet opening then stays away. The last case is also signed, but an explicit opening shows
    // the view regardless.
    for (Case c : {Case{2, 1, true, false}, Case{7, 0, true, false}, Case{2, 0, true, true}, Case{2, 1, false, true}}) {
        SCOPED_TRACE(std::to_string(c.day) + " " + std::to_string(c.checked) + (c.quiet ? " quiet" : ""));
        // Removes the loading view of the previous case, so that the GetView check below speaks
        // for this opening alone.
        views().DestroyView(SceneType::Loading);
        frame();
        QZSignInView* sign = open(signData(c.day, c.checked), c.quiet);
        EXPECT_EQ(sign != nullptr, c.shows);
        // open has already waited for loading to be hidden; GetView still finds the hidden view,
        // which tells that it was used.
        EXPECT_EQ(views().GetView(SceneType::Loading) == nullptr, c.quiet) << "only an explicit opening shows loading";
        if (sign) {
            EXPECT_EQ(sign->getBtn->gameObject().activeSelf(), c.checked == 0);
        }
        close();
    }
}

TEST_F(SignInTest, AClaimPaysTodayOnceAndASecondOneToastsWithoutARequest) {
    QZSignInView* sign = open(signData(3, 0), true);
    ASSERT_NE(sign, nullptr);
    answer("/api/game/finished", R"({"code": 1, "msg": "busy"})");
    sign->getBtn->Press();
    // The lock is taken by the press itself, before any reply can arrive.
    EXPECT_TRUE(sign->isLockView);
    // The request count alone could be met while the reply is still on its way; the released lock
    // tells that it has been handled.
    ASSERT_TRUE(pumpUntil([&] { return requests("/api/game/finished") == 1 && !sign->isLockView; }));
    EXPECT_TRUE(sign->getBtn->gameObject().activeSelf()) << "a failed claim leaves the view as it was";
    EXPECT_FALSE(shown(SceneType::Settlement));

    // currentDay stays 3 and only checkedToday changes, which turns index 3, the award with id
    // "4", from framed to signed.
    answer("/api/game/finished", okReply(signData(3, 1, awardJson("4", 0.4))));
    sign->getBtn->Press();
    ASSERT_TRUE(pumpUntil([&] { return requests("/api/game/finished") == 2 && !sign->isLockView; }));
    EXPECT_TRUE(shown(SceneType::Settlement));
    EXPECT_EQ(catmerge::SettlementModel::sceneType(), SceneType::SignIn);
    EXPECT_EQ(catmerge::SettlementModel::gameCode(), catmerge::GameCode::Checkin);
    EXPECT_EQ(SignInModel::Instance().config.currentDay, 3);
    EXPECT_EQ(SignInModel::Instance().config.checkedToday, 1);
    EXPECT_TRUE(sign->items[3].signedIcon->activeSelf());
    EXPECT_FALSE(sign->items[3].signEffect->activeSelf());
    EXPECT_FALSE(sign->getBtn->gameObject().activeSelf());
    auto clicks = reported("buttom_click");
    // The refused claim and the paid one are both reported, each press being one click.
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].at("page_name"), "check-in");
    EXPECT_EQ(clicks[0].at("check-day"), "3");

    // The claim button is gone; its action on a signed day asks nothing.
    sign->GetReward();
    frame();
    EXPECT_EQ(toastText(), QZSignInView::kSignedToast);
    // Leaves time for a request to turn up before the count is compared; it must stay at the two
    // from above.
    advance(0.2);
    EXPECT_EQ(requests("/api/game/finished"), 2);
}

TEST_F(SignInTest, TheLoginPopsTheSignInWhenItsSwitchAndTheAutoPopSettingAgree) {
    struct Case {
        int checkin;
        bool autoPop;
        bool pops;
    };
    // Both the server's switch and the local setting are needed; the second and third case each
    // turn one of them off.
    for (Case c : {Case{1, true, true}, Case{2, true, false}, Case{1, false, false}}) {
        SCOPED_TRACE(std::to_string(c.checkin) + (c.autoPop ? " auto" : ""));
        catmerge::SDKConfig::Instance().sceneCfg.isAutoPopSignIn = c.autoPop;
        // The singleton keeps its scene type between cases, and the check below takes it as the
        // sign of an opening.
        SignInModel::Instance().sceneType = SceneType::None;
        catmerge::LoginInfo reply;
        reply.configDto.gameScenesMap.Checkin = c.checkin;
        // Day 0 with nothing signed leaves a reward to claim, without which the quiet opening
        // would show no view.
        answer("/api/game/start", okReply(signData(0, 0)));
        // Requests are counted over the whole test, so the check is against the number before this
        // login.
        const int before = requests("/api/game/start");
        catmerge::ZOZIV::HandleLoginAnswer("1|" + catmerge::toJson(reply).dump() + "|" + nettest::kHeader, 0, {}, {},
                                           false);
        // Read without pumping: the login handler has to start the opening before it returns. The
        // request and the view follow later and are waited for.
        EXPECT_EQ(SignInModel::Instance().sceneType == SceneType::SignIn, c.pops);
        EXPECT_FALSE(shown(SceneType::Loading)) << "the automatic opening is quiet";
        if (c.pops) {
            EXPECT_TRUE(SignInModel::Instance().isAutoShow);
            EXPECT_TRUE(pumpUntil([&] { return requests("/api/game/start") == before + 1; }));
            EXPECT_TRUE(pumpUntil([&] { return shown(SceneType::SignIn); }));
        }
        close();
    }
}

}  // namespace
}  // namespace rewardtest
