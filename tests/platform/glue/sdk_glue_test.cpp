// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/gui/gcomponent.h"
#include "engine/gui/stage.h"
#include "engine/ugui/canvas.h"
#include "engine/ugui/rect_transform.h"
#include "framework/node/glayout.h"
#include "framework/ui/ui_layer.h"
#include "game/board/params.h"
#include "game/guide/guide_fixture.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/glue/adjust_sdk_btn_pos.h"
#include "platform/glue/sdk_dialog.h"
#include "platform/glue/sdk_game_module.h"
#include "platform/glue/sdk_view_canvas.h"
#include "reward/core/frame_const.h"
#include "reward/view/qz_entrance.h"
#include "reward/view/registration.h"
#include "reward/view/scene_common_type.h"
#include "reward/view/sdk_res_config.h"
#include "reward_ext/frame/friend_reward_guide.h"
#include "reward_ext/frame/qz_entrance_base.h"
#include "reward_ext/points_mall/points_mall.h"

namespace gluetest {
namespace {

namespace gui = engine::gui;
using catmerge::EventType;
using catmerge::ExtendsSceneType;
using catmerge::Player;
using catmerge::SdkGameModule;
using Milestones = std::vector<std::string>;

// Drives the glue between the game's main screen and its reward views inside a running test
// engine. The fixture prepares the resources and the root, makeMain() builds a scene whose
// SdkGameModule the tests then poke by direct calls or bus events, and login() fills the static
// FrameConst::loginInfo. Results are read back from glue->milestones, from the static
// Player::sdkDialogNum and from the scene objects themselves. Since the login state is static, the
// steps that check behaviour before login must run before login() is called.
class GlueTest : public guidetest::GuideTest {
protected:
    GlueTest() {
        for (const char* asset : {"common/img/Common.json", "SDKResConfig.json", "SDKCommonResConfig.json",
                                  "ui/reward/Empty.json", "ui/reward/RateView.json", "ui/campaign/EntranceCanvas.json",
                                  "ui/campaign/FriendRewardGuide.json", "Prefabs/SdkEntrances.json"})
            writeResource(asset, guidetest::sourceResource(asset));
        catmerge::ensureRewardViewComponents(engine::ComponentRegistry::global());
        buildRoot();
    }

    // Replaces the whole login object, so switches set on the previous one are lost. A test that
    // needs more than Balance sets it after this call.
    void login(int balance) {
        auto info = std::make_shared<catmerge::LoginInfo>();
        info->configDto.gameScenesMap.Balance = balance;
        catmerge::FrameConst::loginInfo = info;
    }

    // The main screen's object with its panel (holding the balance button
    // "n34.n1") and the glue, given the entrance canvas when there is one; the
    // glue's inited runs 0.01 s after start.
    SdkGameModule* makeMain(engine::GameObject* entranceCanvas = nullptr) {
        auto* go = engine::GameObject::create("MainScene");
        auto [scene, g] = go->AddComponents<catmerge::GScene, SdkGameModule>();
        // Has to be set before run() below, because the glue looks up its entrance icons on this
        // canvas when inited runs.
        g->entranceCanvas = engine::Ref<engine::GameObject>(entranceCanvas);
        auto* panel = gui::make<gui::GComponent>();
        panel->setSize(1080, 1920);
        auto* hud = gui::make<gui::GComponent>();
        auto* balance = gui::make<gui::GComponent>();
        hud->setName("n34");
        balance->setName("n1");
        panel->addChild(hud);
        hud->addChild(balance);
        stage().root()->addChild(panel);
        // The tests reach the panel through the current scene's m_panel, so the panel must be
        // stored here as well as added to the stage.
        scene->m_panel = engine::Ref<gui::GComponent>(panel);
        glue = g;
        // 0.05 s is longer than the 0.01 s delay, so inited has run by the time the caller gets
        // the glue.
        run(0.05f);
        return g;
    }

    // Needs makeMain() first: it follows the current scene's m_panel, and the path matches the two
    // names given there.
    gui::GObject* balanceButton() {
        auto* scene = Player::getInstance()->CurScene.get();
        return scene->m_panel->getChildByPath("n34.n1");
    }

    // Null until makeMain() runs. It does not own the component, which belongs to the "MainScene"
    // object.
    SdkGameModule* glue = nullptr;
};

TEST_F(GlueTest, MergeMilestonesFireAtExactCounts) {
    makeMain();
    struct Case {
        int count;
        bool special;
        Milestones extra;
    };
    // These four are recorded on each merge until the envelope has shown. The extras of a case are
    // expected after them, and the order counts because the vectors are compared item by item.
    const Milestones boxes{"NoviceChest", "FloatChest", "BubbleChest", "PopupChest"};
    // The cases must stay in this order: the stored count carries over, so the third pass tests
    // count 3 because two merges came before it.
    for (const Case& c :
         {Case{1, false, {}}, Case{2, false, {}}, Case{3, false, {"NewcomerWelfare"}}, Case{4, false, {}},
          Case{5, false, {"EntranceGuide:PointsMall"}}, Case{6, false, {}}, Case{7, true, {"NewWheel"}}}) {
        SCOPED_TRACE(c.count);
        // Combine leaves the count alone, so the test raises it first. If Combine added to it as
        // well, the assertion below would fail on the second pass.
        store().AddCombineCatCount(1);
        ASSERT_EQ(store().GetCombineCatCount(), c.count);
        glue->milestones.clear();
        glue->Combine(c.special);
        Milestones expected = boxes;
        expected.insert(expected.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(glue->milestones, expected);
    }

    // Once the envelope has shown, merges skip it.
    prefs->SetInt(SdkGameModule::kNoviceChestKey, 1);
    glue->milestones.clear();
    // The count is still 7, but without the special flag no "NewWheel" is recorded, so reaching
    // the count is not enough for the wheel.
    glue->Combine(false);
    EXPECT_EQ(glue->milestones, (Milestones{"FloatChest", "BubbleChest", "PopupChest"}));
}

TEST_F(GlueTest, MainBuyMilestonesFollowTheBusEvent) {
    makeMain();
    Milestones seen;
    // The loop ends at 63 so that the wheel's third turn is included: 3, 33 and 63 lie 30 buys
    // apart.
    for (int buy = 1; buy <= 63; ++buy) {
        // Cleared before each event, so that a milestone is tagged with the buy that caused it, as
        // in "10:EntranceGuide:OldInvited".
        glue->milestones.clear();
        catmerge::GNode::pushEv(EventType::EV_CLICK_MAIN_BUY);
        for (auto& m : glue->milestones) seen.push_back(std::to_string(buy) + ":" + m);
    }
    // The test does not touch this counter itself, so 63 shows that handling the event adds
    // exactly one per push.
    EXPECT_EQ(store().GetMainBuyCatCount(), 63);
    EXPECT_EQ(seen, (Milestones{"3:NewWheel", "10:EntranceGuide:OldInvited", "20:EntranceGuide:IntegralWall",
                                "33:NewWheel", "63:NewWheel"}));
}

TEST_F(GlueTest, BonusPoolGuideOnceAtTheFirstGoldAfterLogin) {
    makeMain();
    // The payload is the same in each push. What differs between the steps is the stored gold, the
    // login and the overlay, so those decide whether the guide fires.
    auto goldChange = [] { catmerge::GNode::pushEv(EventType::EV_GOLD_CHANGE, catmerge::ValueChange{1, 1, 0}); };
    store().SetGold(5);
    goldChange();  // not logged in
    EXPECT_TRUE(glue->milestones.empty());

    login(1);
    auto* panel = Player::getInstance()->CurScene->m_panel.get();
    catmerge::GNode::OpenGuide(panel, "guide1", catmerge::GuideParam{});
    goldChange();  // a tutorial overlay is open
    EXPECT_TRUE(glue->milestones.empty());
    // Closes the overlay opened above. Left open, it would go on holding back the bonus pool guide
    // in the steps below.
    catmerge::GNode::pushEv(EventType::EV_GUIDE_CLICK);

    // Logged in and with no overlay, but no gold: the same event must still record nothing.
    store().SetGold(0);
    goldChange();
    EXPECT_TRUE(glue->milestones.empty());
    store().SetGold(5);
    goldChange();
    goldChange();
    // The list is not cleared anywhere in this test, so one entry after two events proves both
    // that the second push was ignored and that the earlier steps added nothing.
    EXPECT_EQ(glue->milestones, (Milestones{"EntranceGuide:BonusPool"}));
    EXPECT_TRUE(store().GetGuideSdkBonusPool());
}

TEST_F(GlueTest, BalanceButtonFollowsTheLoginSwitch) {
    makeMain();
    gui::GObject* button = balanceButton();
    EXPECT_TRUE(button->visible()) << "before login only the entrances refresh";
    EXPECT_TRUE(button->enabled());
    struct Case {
        int balance;
        bool visible, enabled;
    };
    // Only 1 gives a usable button. 2 shows it greyed out, while 0 and the unlisted value 7 both
    // hide and disable it.
    for (const Case& c : {Case{1, true, true}, Case{2, true, false}, Case{0, false, false}, Case{7, false, false}}) {
        SCOPED_TRACE(c.balance);
        login(c.balance);
        // login() merely swaps the data, so the button changes only once the glue refreshes.
        glue->FlushSdkUI();
        EXPECT_EQ(button->visible(), c.visible);
        EXPECT_EQ(button->enabled(), c.enabled);
    }
}

TEST_F(GlueTest, TheEntranceIconsAreFoundByKeyGuidedAndGiveWayToTheTutorial) {
    catmerge::SDKGaming::Create(*eng);
    login(1);
    // A reference into the current login object, so later writes through map are seen at the next
    // refresh. Another login() would replace that object and leave map behind.
    auto& map = catmerge::FrameConst::loginInfo->configDto.gameScenesMap;
    map.ad_rebate = 1;
    map.coin_wall = 1;
    engine::GameObject* canvas = SdkGameModule::CreateEntranceCanvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->name(), "EntranceCanvas");
    engine::GameObject* gameCanvas = SdkGameModule::CreateGameEntranceCanvas();
    ASSERT_NE(gameCanvas, nullptr);
    EXPECT_EQ(gameCanvas->name(), "SdkEntrances");
    // The campaign canvas goes in here so that inited can bind its icons. The mini-game canvas is
    // attached afterwards.
    makeMain(canvas);
    glue->gameEntranceCanvas = engine::Ref<engine::GameObject>(gameCanvas);

    // The campaign icons and the mini-games' icons share the screen's edge: none covers another.
    std::vector<engine::GameObject*> icons;
    // The true argument takes in inactive icons too, so an icon hidden by its switch is still
    // checked for overlap.
    for (auto* icon : canvas->GetComponentsInChildren<catmerge::QZEntranceBase>(true))
        icons.push_back(&icon->gameObject());
    for (auto* icon : gameCanvas->GetComponentsInChildren<catmerge::QZEntrance>(true))
        icons.push_back(&icon->gameObject());
    // Guards the pair loop, which would pass without checking anything on an empty list. 15 icons
    // make 105 pairs.
    ASSERT_EQ(icons.size(), 15u);
    for (std::size_t i = 0; i < icons.size(); ++i)
        for (std::size_t j = i + 1; j < icons.size(); ++j) {
            const engine::Rect a = icons[i]->GetComponent<engine::ugui::RectTransform>()->screenRect();
            const engine::Rect b = icons[j]->GetComponent<engine::ugui::RectTransform>()->screenRect();
            // Two boxes are apart when one ends at or before the start of the other on either
            // axis. Touching edges pass: a box from x 0 with width 100 is apart from one that
            // starts at x 100.
            const bool apart =
                a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << icons[i]->name() << " and " << icons[j]->name() << " overlap";
        }
    ASSERT_NE(glue->_pointsMallEntrance.get(), nullptr);
    ASSERT_NE(glue->_integralWallEntrance.get(), nullptr);
    EXPECT_EQ(glue->_pointsMallEntrance->gameObject().name(), "PointsMallEntrance");
    EXPECT_EQ(glue->_integralWallEntrance->gameObject().name(), "IntegralWallEntrance");
    // Holds the addresses of the glue's fields rather than copies, so the loop tests the bound
    // references themselves and can name the one that is missing.
    const std::pair<const engine::Ref<catmerge::QZEntranceBase>*, const char*> bound[] = {
        {&glue->_newcomerWelfareEntrance, "NewcomerWelfareEntrance"},
        {&glue->_bonusPoolEntrance, "BonusPoolEntrance"},
        {&glue->_oldFriendEntrance, "OldInvitedEntrance"}};
    for (const auto& [field, name] : bound) {
        ASSERT_NE(field->get(), nullptr) << name;
        EXPECT_EQ((*field)->gameObject().name(), name);
    }
    EXPECT_EQ(glue->EntranceFor(ExtendsSceneType::PointsMall), glue->_pointsMallEntrance.get());
    // A page with no icon of its own answers null, so callers of EntranceFor must check the
    // result.
    EXPECT_EQ(glue->EntranceFor(ExtendsSceneType::NewLuckyWheel), nullptr);

    // The switch goes off: the next refresh hides the icon.
    map.ad_rebate = 0;
    glue->FlushSdkUI();
    EXPECT_FALSE(glue->_pointsMallEntrance->gameObject().activeSelf());
    map.ad_rebate = 1;
    // Hiding is not final: the same refresh brings the icon back once its switch is on again.
    glue->FlushSdkUI();
    EXPECT_TRUE(glue->_pointsMallEntrance->gameObject().activeSelf());

    // The hand goes on the icon of the page; a page whose icon is hidden records its milestone only.
    ASSERT_FALSE(glue->_oldFriendEntrance->gameObject().activeInHierarchy());
    glue->OpenSdkEntranceGuide(ExtendsSceneType::OldInvited);
    EXPECT_EQ(catmerge::FriendRewardGuide::Instance(), nullptr);
    glue->OpenSdkEntranceGuide(ExtendsSceneType::PointsMall);
    // The guide is looked up after one tick, not straight after the call.
    eng->tick(0.01f);
    auto* guide = catmerge::FriendRewardGuide::Instance();
    ASSERT_NE(guide, nullptr);
    // Compares addresses, so the hand must point at the very icon bound in the glue and not at
    // another object of the same name.
    EXPECT_EQ(guide->friendRebateEntrance.get(), &glue->_pointsMallEntrance->gameObject());
    // The hidden page is listed too, ahead of the shown one: the milestone is recorded whether or
    // not a guide opens.
    EXPECT_EQ(glue->milestones, (Milestones{"EntranceGuide:OldInvited", "EntranceGuide:PointsMall"}));

    auto* uguiCanvas = canvas->GetComponent<engine::ugui::Canvas>();
    auto* gameUguiCanvas = gameCanvas->GetComponent<engine::ugui::Canvas>();
    EXPECT_TRUE(uguiCanvas->enabled());
    EXPECT_TRUE(gameUguiCanvas->enabled());
    auto* panel = Player::getInstance()->CurScene->m_panel.get();
    catmerge::GNode::OpenGuide(panel, "guide1", catmerge::GuideParam{});
    // The canvases are checked a tick after the overlay opens, and again a tick after it closes,
    // to give them a frame to follow.
    eng->tick(0.01f);
    EXPECT_FALSE(uguiCanvas->enabled()) << "the tutorial's overlay lies under the component UI";
    EXPECT_FALSE(gameUguiCanvas->enabled());
    catmerge::GNode::pushEv(EventType::EV_GUIDE_CLICK);
    eng->tick(0.01f);
    EXPECT_TRUE(uguiCanvas->enabled());
    EXPECT_TRUE(gameUguiCanvas->enabled());
}

TEST_F(GlueTest, TheMoneyButtonReportsAndAsksThePointsMallModel) {
    makeMain();
    ASSERT_TRUE(catmerge::ZOZIVExtends::HasPage(catmerge::ExtendsSceneType::PointsMall));
    glue->OpenPointsMall();
    bool reported = false;
    // Searches the whole log, and |= keeps an earlier hit when later lines do not match.
    for (const auto& m : logs) reported |= m.message.find("Points_Mall_entrance_click") != std::string::npos;
    EXPECT_TRUE(reported);
    EXPECT_NE(catmerge::QZPointsMallModel::Peek(), nullptr) << "the mall's model was asked";
}

TEST_F(GlueTest, MirrorDialogsCountTheRewardViewsOnScreen) {
    root->gameObject().AddComponent<catmerge::UILayer>();
    catmerge::SDKGaming::Create(*eng);
    eng->tick(0.01f);
    // Installed before any view is shown, so that the first ShowView already has an opener for its
    // mirror dialog.
    catmerge::InstallSdkDialogOpener();
    auto& views = catmerge::SDKUIManager::Instance();

    views.ShowView(catmerge::SceneCommonType::RateView, nullptr);
    eng->tick(0.01f);
    ASSERT_EQ(views.mirrorRequests(), 1);
    EXPECT_EQ(Player::sdkDialogNum, 1);
    views.DestroyView(catmerge::SceneCommonType::RateView);
    // 0.1 s is inside the 0.2 s delay, so the count holds. The next run brings the total to 0.3 s,
    // past it.
    run(0.1f);
    EXPECT_EQ(Player::sdkDialogNum, 1) << "the mirror closes 0.2 s later";
    run(0.2f);
    EXPECT_EQ(Player::sdkDialogNum, 0);

    // Two at once, closed in either order.
    views.ShowView(catmerge::SceneCommonType::RateView, nullptr);
    views.ShowView(catmerge::ExtendsSceneType::PointsMall, nullptr);  // no page yet: fails, nothing mirrored
    eng->tick(0.01f);
    views.DestroyView(catmerge::SceneCommonType::RateView);
    // Only RateView is destroyed here. Had the failed PointsMall view been mirrored too, the count
    // would stay at 1.
    run(0.3f);
    EXPECT_EQ(Player::sdkDialogNum, 0);
}

TEST_F(GlueTest, DialogWithoutAListenerOpensUnboundAndCountsOnce) {
    root->gameObject().AddComponent<catmerge::UILayer>();
    eng->tick(0.01f);
    auto listener = std::make_shared<catmerge::SdkDialog::SubSdkListener>();
    catmerge::CommonParam1 bound;
    // std::any hands a value back only for its exact type, so the listener is converted to
    // ViewListener before it is stored.
    bound.objParam = {std::any(catmerge::SceneType::None), std::any(catmerge::ViewListener(listener))};
    catmerge::GNode::openDialog<catmerge::SdkDialog>(bound, false, true, "sdk");
    catmerge::CommonParam1 unbound;
    // An int and a string sit where the scene type and the listener would be, so this dialog finds
    // nothing to bind to but must still open and count.
    unbound.objParam = {std::any(1), std::any(std::string("no listener"))};
    catmerge::GNode::openDialog<catmerge::SdkDialog>(unbound, false, true, "sdk");
    eng->tick(0.01f);
    EXPECT_EQ(Player::sdkDialogNum, 2);
    // Binding hands the dialog to the listener, which is how the test gets hold of the first of
    // the two.
    ASSERT_TRUE(listener->dialog);
    catmerge::GDialog* d = listener->dialog.get();
    d->DestorySelf();
    // The repeated call must not count down again: the number goes from 2 to 1, not to 0.
    d->DestorySelf();
    EXPECT_EQ(Player::sdkDialogNum, 1);
    // The other one goes with its scene object.
    for (catmerge::GDialog* open : catmerge::UILayer::instance()->openDialogs()) engine::Destroy(&open->gameObject());
    // Destroy takes effect later, not inside the call, so frames must pass before the count is
    // read.
    run(0.05f);
    EXPECT_EQ(Player::sdkDialogNum, 0);
}

TEST_F(GlueTest, ButtonsRespaceForTheScreenShape) {
    eng->screen() = {1080, 2340, 0};
    auto* canvas = engine::GameObject::create("canvas");
    auto* rect = canvas->AddComponent<engine::ugui::RectTransform>();
    rect->setSizeDelta({750, 1500});
    auto makeBtn = [canvas](float y) {
        auto* b = engine::GameObject::create("btn", canvas);
        b->transform().setLocalPosition({10, y, 0});
        return engine::Ref<engine::GameObject>(b);
    };
    auto a = makeBtn(50), b = makeBtn(100), follower = makeBtn(-20), fixed = makeBtn(600);
    // A scale other than 1 lets the test tell a restored scale from a default one.
    fixed->transform().setLocalScale({2, 2, 1});
    auto* adjust = canvas->AddComponent<catmerge::AdjustSdkBtnPos>();
    adjust->sdkBtns = {a, b};
    adjust->sdkFollowBtns = {follower};
    adjust->fixPosBtn = fixed;
    // A tick of zero length starts the component without letting time pass, so the state before
    // the re-anchoring can be checked.
    eng->tick(0.0f);

    // The screen height over the height a 750 by 1334 design would have at this width: 1334 * 1.44
    // = 1920.96, and 2340 / 1920.96 is about 1.218.
    const float c = 2340.0f / (1334.0f * 1080.0f / 750.0f);
    EXPECT_NEAR(c, 1.218f, 0.001f);
    // The y is scaled by c, then (c - 1) times half of the old y is added: 121.8 + 10.9 = 132.7.
    EXPECT_NEAR(b->transform().localPosition().y, 132.7f, 0.1f);
    EXPECT_NEAR(a->transform().localPosition().y, 50 * c + (c - 1) * 25, 0.01f);
    // The follower is not scaled. It moves by the 32.7 that b, the last of sdkBtns, has moved, not
    // by a's 16.4.
    EXPECT_NEAR(follower->transform().localPosition().y, -20 + 32.7f, 0.1f);
    // The button is kept out of sight by a zero scale until it has its final place.
    EXPECT_EQ(fixed->transform().localScale(), engine::Vec3::zero());

    // Re-anchored to the canvas's top edge on the second fixed step only.
    while (adjust->fixPosTimes < 2) eng->tick(0.02f);
    // Keeps the distance to the top edge: 667 - 600 = 67 in the design, so 750 - 67 = 683 on this
    // canvas.
    EXPECT_NEAR(fixed->transform().localPosition().y, 1500 * 0.5f - (1334 * 0.5f - 600), 0.01f);
    EXPECT_EQ(fixed->transform().localScale(), engine::Vec3(2, 2, 1));
    eng->tick(0.1f);
    // More time passes and the position stays, so the shift is not applied a second time.
    EXPECT_NEAR(fixed->transform().localPosition().y, 683, 0.01f);
}

TEST_F(GlueTest, RewardCanvasGoesOnTheRewardCameraAfterLogin) {
    auto* camGo = engine::GameObject::create("cam");
    auto* camera = camGo->AddComponent<engine::ugui::Camera>();
    catmerge::SDKUIManager::Instance().SetUICamera(camera);
    // A reward camera is already set, but this canvas starts before login. Its render mode changes
    // all the same, while its camera stays null.
    auto* before = engine::GameObject::create("before")->AddComponent<engine::ugui::Canvas>();
    before->gameObject().AddComponent<catmerge::SdkViewCanvas>();
    eng->tick(0.0f);
    EXPECT_EQ(before->renderMode(), engine::ugui::RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(before->worldCamera(), nullptr);

    login(1);
    // A second canvas is used because the case under test is one that starts with the login
    // already there.
    auto* after = engine::GameObject::create("after")->AddComponent<engine::ugui::Canvas>();
    after->gameObject().AddComponent<catmerge::SdkViewCanvas>();
    eng->tick(0.0f);
    EXPECT_EQ(after->renderMode(), engine::ugui::RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(after->worldCamera(), camera);
}

}  // namespace
}  // namespace gluetest
