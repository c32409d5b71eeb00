// SPDX-License-Identifier: MIT
#include "reward_ext/frame/zoziv_extends.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/process_state.h"
#include "frame_fixture.h"
#include "reward_ext/frame/sdk_extends_res_config.h"

namespace rewardtest {
namespace {

using catmerge::ExtendsSceneType;
using catmerge::ZOZIVExtends;

// A page model on the one key that is gated but has no page of its own, so
// that no real page ever competes for it. Its start request is answered by the test.
class TestPageModel : public ZOZIVExtends::ViewModel<TestPageModel> {
public:
    static constexpr const char* kModelName = "TestPageModel";

    // Counts the start requests. A reset of the singleton brings it back to 0, because the next
    // Instance() builds a new model.
    int starts = 0;

    // BeginShow turns the call away when the switch is off or the page is already up, and then no
    // request starts. Otherwise the two callbacks decide the outcome: success opens the view,
    // failure tells the listener "refused".
    void Show(catmerge::ViewListener given) override {
        if (!BeginShow(ExtendsSceneType::WithdrawPage, std::move(given))) return;
        ReqStar([this] { ShowView(); }, [this] { Fail("refused"); });
    }
    // Sends nothing. It stores the callbacks and leaves the loading overlay up, so a test can look
    // at the state between request and reply before it calls answer().
    void ReqStar(Action success, Action fail) override {
        ++starts;
        SetReqCallBack(std::move(success), std::move(fail));
        ShowLoading();
    }
    // Plays the reply to the request held by ReqStar, so a ShowPage that got through the gate must
    // come first. The overlay goes down before the stored callback runs, whichever way the reply
    // turns out.
    void answer(bool ok) {
        HideLoading();
        if (ok) {
            ReqSuccessCallback();
        } else {
            ReqFailCallback();
        }
    }
};

// Puts the model in the page registry under WithdrawPage; no test registers it by hand, yet
// HasPage and ShowPage find it.
CATMERGE_CAMPAIGN_PAGE_MODEL(TestPageModel, ExtendsSceneType::WithdrawPage);

// Does nothing with its listener; it exists so that RegisterPage has an opener to refuse.
void noOpener(catmerge::ViewListener) {}

class ZOZIVExtendsTest : public CampaignFrameTest {
protected:
    ZOZIVExtendsTest() {
        // The model lives as long as the process, so it is dropped both here and in the
        // destructor; otherwise the start count and callbacks of one test would reach the next.
        catmerge::ProcessSingleton<TestPageModel>::Reset();
        writeResource("SDKExtendsResConfig.json",
                      R"({"uiConfig": [{"type": "WithdrawPage", "view": "ui/test/Page", "sortingOrder": 600}]})");
        writeResource("ui/test/Page.json", R"({"name": "Page", "components": [
            {"type": "Canvas", "renderMode": "ScreenSpaceCamera"}, {"type": "QZExtendsView"}]})");
        // Makes the config be read anew, so that the WithdrawPage row written above is the one in
        // force.
        catmerge::SDKExtendsResConfig::ResetForTests();
    }
    ~ZOZIVExtendsTest() override { catmerge::ProcessSingleton<TestPageModel>::Reset(); }

    bool loadingShown() { return views().IsShow(catmerge::SceneType::Loading); }
};

// Keys and the switch that opens them; the keys absent here are never allowed.
const std::map<ExtendsSceneType, std::string>& switchTable() {
    using T = ExtendsSceneType;
    // Several keys may share a switch: "ad_rebate" alone opens WithdrawPage, ConfirmInformation
    // and the three PointsMall pages.
    static const std::map<T, std::string> table = {
        {T::InviteTask, "invitation"},
        {T::NoviceTask, "new_user_envelope"},
        {T::WithdrawPage, "ad_rebate"},
        {T::LuckyDrawPhone, "lucky_draw"},
        {T::LuckyDrawPhoneRule, "lucky_draw"},
        {T::FriendRebate, "invitation_ad_rebate"},
        {T::FriendRebateRule, "invitation_ad_rebate"},
        {T::FriendRebateRank, "invitation_ad_rebate"},
        {T::FriendRebateRecord, "invitation_ad_rebate"},
        {T::PointsMall, "ad_rebate"},
        {T::ConfirmInformation, "ad_rebate"},
        {T::PointsMallRecord, "ad_rebate"},
        {T::PointsMallRule, "ad_rebate"},
        {T::IntegralWall, "coin_wall"},
        {T::IntegralWallRule, "coin_wall"},
        {T::BonusPool, "bonus_pool"},
        {T::BonusPoolRecord, "bonus_pool"},
        {T::BonusPoolRule, "bonus_pool"},
        {T::IntegralWallHome, "coin_wall"},
        {T::NewcomerWelfare, "newcomer_task"},
        {T::NewcomerWelfareTask, "newcomer_task"},
        {T::ChristmasTask, "christmas"},
        {T::ChristmasReward, "christmas"},
        {T::DailyBonus, "daily_bonus"},
        {T::DailyBonusRecord, "daily_bonus"},
        {T::OldInvited, "old_invited"},
        {T::OldInvitedRule, "old_invited"},
        {T::NewLuckyWheel, "new_lucky_wheel"},
    };
    return table;
}

TEST_F(ZOZIVExtendsTest, EachKeyFollowsItsOwnSwitchAndTheOthersNever) {
    // Walks the whole enum rather than the table, so a key added without a table entry is expected
    // to be refused until it gets one.
    for (int i = 0; i < catmerge::kExtendsSceneTypeCount; ++i) {
        auto key = static_cast<ExtendsSceneType>(i);
        const std::string name(catmerge::toString(key));
        auto found = switchTable().find(key);
        if (found == switchTable().end()) {
            loginWith(1);
            EXPECT_FALSE(ZOZIVExtends::SceneEntrance(key)) << name << " is never allowed";
            continue;
        }
        // The first argument of loginWith is the value for the switches in general, the second
        // overrides single ones. Here only the key's own switch is on, which shows that it is
        // enough by itself.
        loginWith(0, {{found->second.c_str(), 1}});
        EXPECT_TRUE(ZOZIVExtends::SceneEntrance(key)) << name << " with only " << found->second << " on";
        // The reverse case: all the others on and its own off, which shows that no other switch
        // can open the key.
        loginWith(1, {{found->second.c_str(), 0}});
        EXPECT_FALSE(ZOZIVExtends::SceneEntrance(key)) << name << " with all but " << found->second << " on";
        // Only the value 1 opens a key; the gate does not take just any nonzero number.
        loginWith(1, {{found->second.c_str(), 2}});
        EXPECT_FALSE(ZOZIVExtends::SceneEntrance(key)) << name << ": 2 is off";
    }
    loginWith(1);
    // Integers cast from outside the enum must be refused too, even with the switches on.
    for (int outside : {-1, 36, 1000})
        EXPECT_FALSE(ZOZIVExtends::SceneEntrance(static_cast<ExtendsSceneType>(outside))) << outside;
}

TEST_F(ZOZIVExtendsTest, WithoutALoginEveryKeyIsRefusedAndTheWallAsksTheAdIdEveryTime) {
    for (int i = 0; i < catmerge::kExtendsSceneTypeCount; ++i)
        EXPECT_FALSE(ZOZIVExtends::SceneEntrance(static_cast<ExtendsSceneType>(i))) << i;

    loginWith(1);
    // Counting starts here, so asks made during the login do not matter.
    bridge->adIdAsks = 0;
    bridge->adId = "";
    for (auto key :
         {ExtendsSceneType::IntegralWall, ExtendsSceneType::IntegralWallRule, ExtendsSceneType::IntegralWallHome})
        EXPECT_FALSE(ZOZIVExtends::SceneEntrance(key));
    // Three refusals and three asks: an empty id is not remembered as an answer, so an id that
    // arrives later can still open the wall.
    EXPECT_EQ(bridge->adIdAsks, 3);
    bridge->adId = "38400000-8cf0-11bd-b23e-10b96e40000d";
    EXPECT_TRUE(ZOZIVExtends::SceneEntrance(ExtendsSceneType::IntegralWall));
    EXPECT_EQ(bridge->adIdAsks, 4);
    // Other keys do not ask.
    EXPECT_TRUE(ZOZIVExtends::SceneEntrance(ExtendsSceneType::PointsMall));
    EXPECT_EQ(bridge->adIdAsks, 4);
}

TEST_F(ZOZIVExtendsTest, AShowFollowsTheGateThenTheStartRequestThenOpensThePage) {
    auto listener = std::make_shared<RecordingListener>();
    auto& model = TestPageModel::Instance();

    // Refused: the listener hears OnFail(""), nothing starts; without a listener nothing at all.
    loginWith(1, {{"ad_rebate", 0}});
    // The result only says that a model exists for the key. It is true even though the gate
    // refuses this Show; the refusal itself reaches the listener alone.
    EXPECT_TRUE(ZOZIVExtends::ShowPage(ExtendsSceneType::WithdrawPage, listener));
    EXPECT_EQ(listener->events, std::vector<std::string>{"OnFail:"});
    ZOZIVExtends::ShowPage(ExtendsSceneType::WithdrawPage, nullptr);
    EXPECT_EQ(model.starts, 0);

    loginWith(1);
    // Drops the OnFail of the refused call, so that the list holds only what this Show causes.
    listener->events.clear();
    ZOZIVExtends::ShowPage(ExtendsSceneType::WithdrawPage, listener);
    EXPECT_EQ(model.starts, 1);
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(listener->events.empty()) << "nothing opens before the reply";
    EXPECT_TRUE(reported("page_show").empty());

    // The reply runs the stored success callback, which calls ShowView; only then do OnShow and
    // OnOpen arrive, in that order, along with one page_show report.
    model.answer(true);
    EXPECT_FALSE(loadingShown());
    EXPECT_TRUE(views().IsShow(ExtendsSceneType::WithdrawPage));
    EXPECT_EQ(listener->events, (std::vector<std::string>{"OnShow", "OnOpen"}));
    auto shown = reported("page_show");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].at("page_name"), "WithdrawPage");

    // Shown already: a second Show starts nothing.
    ZOZIVExtends::ShowPage(ExtendsSceneType::WithdrawPage, listener);
    EXPECT_EQ(model.starts, 1);

    // The page has to be gone before the next ShowPage, since a Show of a page that is still up
    // starts no request.
    model.DestroyView();
    frame();
    EXPECT_FALSE(model.ViewIsShow(ExtendsSceneType::WithdrawPage));
    listener->events.clear();
    ZOZIVExtends::ShowPage(ExtendsSceneType::WithdrawPage, listener);
    // The failure path runs through Fail("refused"), whose text arrives in OnFail, unlike the
    // empty text of a refusal by the gate.
    model.answer(false);
    EXPECT_EQ(listener->events, std::vector<std::string>{"OnFail:refused"});
    EXPECT_FALSE(views().IsShow(ExtendsSceneType::WithdrawPage));
}

TEST_F(ZOZIVExtendsTest, PagesAreFoundByKeyAndASecondModelForAKeyIsRefused) {
    EXPECT_TRUE(ZOZIVExtends::HasPage(ExtendsSceneType::WithdrawPage));
    // Without a model for the key the result is false and the log names the key.
    EXPECT_FALSE(ZOZIVExtends::ShowPage(ExtendsSceneType::PopUpAd, nullptr));
    EXPECT_TRUE(logged("no page model for PopUpAd"));

    // The first registration for a key wins, and a later one changes nothing.
    EXPECT_FALSE(ZOZIVExtends::RegisterPage(ExtendsSceneType::WithdrawPage, "Impostor", &noOpener));
    EXPECT_TRUE(logged("Impostor is a second page model for WithdrawPage; TestPageModel stays"));
    loginWith(1);
    ZOZIVExtends::ShowPage(ExtendsSceneType::WithdrawPage, nullptr);
    // One start shows that the call still reached TestPageModel and not noOpener.
    EXPECT_EQ(TestPageModel::Instance().starts, 1);

    // Other pages may be registered in the same program, so the loop looks for this one and relies
    // on neither count nor order.
    bool listed = false;
    for (const auto& page : ZOZIVExtends::RegisteredPages())
        listed |= page.key == ExtendsSceneType::WithdrawPage && page.modelName == "TestPageModel";
    EXPECT_TRUE(listed);
}

TEST_F(ZOZIVExtendsTest, ThePageShowOfAKeyNamesItsMemberAndTheResetDropsTheModel) {
    loginWith(1);
    // The key passed in names the page in the report, not the WithdrawPage key that the model is
    // registered under.
    TestPageModel::Instance().ReportEvent_pageShow(ExtendsSceneType::PointsMall);
    auto shown = reported("page_show");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (catmerge::BridgeValues{{"page_name", "PointsMall"}}));

    TestPageModel::Instance().starts = 5;
    const auto* state = catmerge::ProcessState::Find("TestPageModel");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->layer, catmerge::StateLayer::RewardExt);
    // Resets through the hooks kept in ProcessState, not through the type itself. Peek must be
    // asked before Instance(), because Instance() would build a new model and Peek would no longer
    // be null.
    state->hooks.reset();
    EXPECT_EQ(TestPageModel::Peek(), nullptr);
    EXPECT_EQ(TestPageModel::Instance().starts, 0);
}

}  // namespace
}  // namespace rewardtest
