// SPDX-License-Identifier: MIT
#include "reward/view/sdk_ui_manager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ugui/particles.h"
#include "framework/ui/gdialog.h"
#include "reward/view/qz_view.h"
#include "reward_ext/frame/qz_extends_view.h"
#include "view_fixture.h"

namespace rewardtest {
namespace {

using catmerge::ExtendsSceneType;
using catmerge::SceneCommonType;
using catmerge::SceneType;

// A game dialog that only counts its close requests.
class CountingDialog : public catmerge::GDialog {
public:
    // The override counts and does not call the base class, so the object stays alive and a second
    // close request would show as 2.
    int closes = 0;
    void closeDialog() override { ++closes; }
};

class SDKUIManagerTest : public RewardViewTest {
protected:
    // Replaces the shipped view tables with small ones before any view is opened. The particle
    // system starts on the Default layer, so a change to the configured UI layer can be seen.
    SDKUIManagerTest() {
        writeResource("test/View.json", R"({"name": "TestView",
            "components": [{"type": "Canvas"}, {"type": "QZView"}],
            "children": [{"name": "Fx", "components": [{"type": "ParticleSystem", "sortingLayerName": "Default"}]}]})");
        writeResource("test/Common.json",
                      R"({"name": "Common", "components": [{"type": "Canvas"}, {"type": "QZCommonView"}]})");
        writeResource("test/Page.json",
                      R"({"name": "Page", "components": [{"type": "Canvas"}, {"type": "QZExtendsView"}]})");
        // Has a canvas but no view component; the Withdraw row below points here to bring about
        // that refusal.
        writeResource("test/NoView.json", R"({"name": "NoView", "components": [{"type": "Canvas"}]})");
        // A row for every key, so the mirror rule can be seen for each.
        std::string rows;
        for (int i = 0; i < catmerge::kSceneTypeCount; ++i) {
            auto key = std::string(toString(static_cast<SceneType>(i)));
            if (key == "Balance") continue;  // left without a row on purpose
            // The comma is put before each row but the first, which keeps the list valid JSON when
            // a key is skipped. The order is 10 plus the position of the key, so Slot at position
            // 6 gets 16.
            rows += std::string(rows.empty() ? "" : ",") + R"({"type": ")" + key +
                    R"(", "view": "test/View", "sortingLayer": "UI", "sortingOrder": )" + std::to_string(10 + i) + "}";
        }
        writeResource("SDKResConfig.json", R"({"logViewEnabled": true, "uiConfig": [)" + rows + "]}");
        // Only two common views and one page get a row. Other keys, such as CreditCard and
        // BonusPool, stay without one for the refusal test.
        writeResource("SDKCommonResConfig.json", R"({"uiConfig": [{"type": "RateView", "view": "test/Common"},
            {"type": "Withdraw", "view": "test/NoView"}]})");
        writeResource("SDKExtendsResConfig.json", R"({"uiConfig": [{"type": "PointsMall", "view": "test/Page"}]})");
        // Records each request and opens no dialog. The lambda holds this fixture, so it must not
        // be called after the test has ended.
        views().SetMirrorDialogOpener([this](SceneType key, const catmerge::ViewListener& listener) {
            mirrors.push_back({key, listener});
        });
    }

    // The listener is kept along with the key, so that a test can compare it with the view's own
    // and attach a dialog to it.
    struct Mirror {
        SceneType key;
        catmerge::ViewListener listener;
    };
    std::vector<Mirror> mirrors;
};

TEST_F(SDKUIManagerTest, FirstOpenMakesTheViewUnderTheHostAndTellsShowThenOpen) {
    auto listener = std::make_shared<RecordingListener>();
    views().ShowView(SceneType::Slot, listener);

    engine::GameObject* view = views().GetView(SceneType::Slot);
    ASSERT_NE(view, nullptr);
    // The object is named by the resource and not by the scene key.
    EXPECT_EQ(view->name(), "TestView");
    EXPECT_EQ(view->parent(), &host->gameObject());
    EXPECT_TRUE(view->activeInHierarchy());
    EXPECT_TRUE(views().IsShow(SceneType::Slot));
    EXPECT_EQ(listener->events, (std::vector<std::string>{"OnShow", "OnOpen"}));

    auto* qz = view->GetComponent<catmerge::QZView>();
    EXPECT_EQ(qz->sceneType, SceneType::Slot);
    EXPECT_EQ(qz->listener, listener);
    auto* canvas = view->GetComponent<engine::ugui::Canvas>();
    // The host's camera and the layer and order of the configuration row are put on the canvas;
    // the layer is also passed on to the particle system below it.
    EXPECT_EQ(canvas->worldCamera(), host->uiCamera.get());
    EXPECT_EQ(canvas->sortingLayerName(), "UI");
    EXPECT_EQ(canvas->sortingOrder(), 16);
    EXPECT_EQ(view->GetComponentInChildren<engine::ugui::ParticleSystem>(true)->sortingLayerName, "UI");
    ASSERT_EQ(mirrors.size(), 1u);
    EXPECT_EQ(mirrors[0].key, SceneType::Slot);
    EXPECT_EQ(mirrors[0].listener, listener);
}

TEST_F(SDKUIManagerTest, ReopenTellsOnlyOpenToTheFirstListener) {
    auto first = std::make_shared<RecordingListener>();
    auto second = std::make_shared<RecordingListener>();
    views().ShowView(SceneType::Slot, first);
    engine::GameObject* view = views().GetView(SceneType::Slot);
    views().ShowView(SceneType::Slot, second);

    EXPECT_EQ(views().GetView(SceneType::Slot), view);
    // The view stays with the listener it was made with: the second open reaches the first
    // listener, and the second listener is dropped without a call.
    EXPECT_EQ(first->events, (std::vector<std::string>{"OnShow", "OnOpen", "OnOpen"}));
    EXPECT_TRUE(second->events.empty());
    // Opening a view that already exists asks for no further mirror dialog.
    EXPECT_EQ(views().mirrorRequests(), 1);
    EXPECT_EQ(host->gameObject().transform().childCount(), 3);  // camera, staging, the one view
}

TEST_F(SDKUIManagerTest, HideKeepsTheViewAndShowBringsItBack) {
    login();
    // A banner has to be up before the view opens, or hiding and restoring it could not be
    // observed.
    catmerge::AdModel::ShowBanner("Main");
    auto listener = std::make_shared<RecordingListener>();
    views().ShowView(SceneType::Slot, listener);
    views().HideView(SceneType::Slot);
    EXPECT_FALSE(views().IsShow(SceneType::Slot));
    ASSERT_NE(views().GetView(SceneType::Slot), nullptr);
    // A hidden view stays registered; GetView still finds it, while IsShow goes by whether it is
    // active.
    EXPECT_FALSE(views().GetView(SceneType::Slot)->activeSelf());

    views().ShowView(SceneType::Slot, nullptr);
    EXPECT_TRUE(views().IsShow(SceneType::Slot));
    // OnShow belongs to the making of the view and comes once, whereas OnOpen comes with each
    // ShowView.
    EXPECT_EQ(listener->events, (std::vector<std::string>{"OnShow", "OnOpen", "OnHide", "OnOpen"}));
    // The make hides the banner, the hide shows it again, the re-open leaves it shown.
    EXPECT_EQ(bridge->callsOf("HideBanner").size(), 1u);
    // One of the two is the test's own call at the start, the other comes from the hide.
    EXPECT_EQ(bridge->callsOf("ShowBanner").size(), 2u);
    EXPECT_EQ(catmerge::AdModel::showBannerCount, 1);
}

TEST_F(SDKUIManagerTest, DestroyTellsTheListenerClosesTheMirrorAndReportsPageTakeOnce) {
    auto listener = std::make_shared<RecordingListener>();
    auto* dialog = eng->createObject("Mirror")->AddComponent<CountingDialog>();
    // The listener is the link to the mirror: destroying the view closes whatever dialog is
    // attached to it.
    listener->dialog = engine::Ref<catmerge::GDialog>(dialog);
    views().ShowView(SceneType::Slot, listener);
    engine::Ref<engine::GameObject> view(views().GetView(SceneType::Slot));
    // A quarter of a second on screen becomes the interval of 250 in the report, which is
    // therefore in milliseconds.
    frame(0.25f);

    views().DestroyView(SceneType::Slot);
    // The key is no longer registered, so the second call closes nothing and sends no second
    // report.
    views().DestroyView(SceneType::Slot);

    EXPECT_EQ(listener->events.back(), "OnDestroy");
    EXPECT_EQ(dialog->closes, 1);
    EXPECT_EQ(views().GetView(SceneType::Slot), nullptr);
    auto takes = reported("page_take");
    ASSERT_EQ(takes.size(), 1u);
    EXPECT_EQ(takes[0], (catmerge::BridgeValues{{"interval", "250"}, {"pageName", "Slot"}}));
    // The view has left the register at once, but its object goes away only with the next frame.
    frame();
    EXPECT_FALSE(view);
}

TEST_F(SDKUIManagerTest, DefaultListenerStaysWithTheViewAndIsTheMirrorsLink) {
    views().ShowView(SceneType::Slot, nullptr);
    auto* qz = views().GetView(SceneType::Slot)->GetComponent<catmerge::QZView>();
    // Opening without a listener still gives the view one, so there is a place to attach the
    // mirror dialog.
    ASSERT_NE(qz->listener, nullptr);
    ASSERT_EQ(mirrors.size(), 1u);
    EXPECT_EQ(mirrors[0].listener, qz->listener);

    auto* dialog = eng->createObject("Mirror")->AddComponent<CountingDialog>();
    // Attached through the listener the mirror was given. The close below reaches the dialog only
    // because the view holds that same listener object.
    mirrors[0].listener->dialog = engine::Ref<catmerge::GDialog>(dialog);
    views().DestroyView(SceneType::Slot);
    EXPECT_EQ(dialog->closes, 1);
}

TEST_F(SDKUIManagerTest, AViewDestroyedInTheFrameItOpenedReportsAnEmptyInterval) {
    views().ShowView(SceneType::Slot, nullptr);
    // No frame runs between opening and destroying, so no time has passed; the report then carries
    // an empty text and not 0.
    views().DestroyView(SceneType::Slot);
    auto takes = reported("page_take");
    ASSERT_EQ(takes.size(), 1u);
    EXPECT_EQ(takes[0].at("interval"), "");
}

TEST_F(SDKUIManagerTest, OnlyTheSixOverlayKeysOpenNoMirrorDialog) {
    for (int i = 0; i < catmerge::kSceneTypeCount; ++i) {
        auto type = static_cast<SceneType>(i);
        // This key has no row, so opening it would be refused and no view would exist to check.
        if (type == SceneType::Balance) continue;
        std::size_t before = mirrors.size();
        views().ShowView(type, nullptr);
        ASSERT_NE(views().GetView(type), nullptr) << toString(type);
        bool overlay = type == SceneType::FloatBox || type == SceneType::BubbleBox || type == SceneType::Loading ||
                       type == SceneType::Toast || type == SceneType::AdLoad || type == SceneType::Empty;
        // The difference to the count taken before the open is compared, so each key is judged by
        // itself: 0 for an overlay, 1 for the others.
        EXPECT_EQ(mirrors.size() - before, overlay ? 0u : 1u) << toString(type);
        EXPECT_EQ(catmerge::SDKUIManager::IsMirrored(type), !overlay) << toString(type);
    }
    views().ShowView(SceneCommonType::RateView, nullptr);
    views().ShowView(ExtendsSceneType::PointsMall, nullptr);
    ASSERT_GE(mirrors.size(), 2u);
    // Common views and pages have no SceneType of their own, so both ask for their mirror under
    // None. The last two requests are those of RateView and PointsMall.
    EXPECT_EQ(mirrors[mirrors.size() - 2].key, SceneType::None);
    EXPECT_EQ(mirrors.back().key, SceneType::None);
}

TEST_F(SDKUIManagerTest, RefusedOpensTellFailAndRegisterNothing) {
    // One refused open: setUp prepares the state, open makes the attempt with the given listener,
    // and error is the single event expected.
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::function<void(const catmerge::ViewListener&)> open;
        std::string error;
    };
    // The log view comes last because its setUp changes the shared configuration, which stays
    // changed for whatever follows.
    const std::vector<Case> cases = {
        {"no row", [] {}, [this](const catmerge::ViewListener& l) { views().ShowView(SceneType::Balance, l); },
         "OnFail:config is null"},
        {"no common row", [] {},
         [this](const catmerge::ViewListener& l) { views().ShowView(SceneCommonType::CreditCard, l); },
         "OnFail:config is null"},
        {"no page row", [] {},
         [this](const catmerge::ViewListener& l) { views().ShowView(ExtendsSceneType::BonusPool, l); },
         "OnFail:config is null"},
        {"no view component", [] {},
         [this](const catmerge::ViewListener& l) { views().ShowView(SceneCommonType::Withdraw, l); },
         "OnFail:view component missing"},
        {"log view switched off", [] { catmerge::SDKResConfig::Instance().logViewEnabled = false; },
         [this](const catmerge::ViewListener& l) { views().ShowView(SceneType::Log, l); },
         "OnFail:the log view is off"},
    };
    for (const auto& c : cases) {
        c.setUp();
        auto listener = std::make_shared<RecordingListener>();
        // A new dialog for each case, so its count starts at 0 and the 1 below belongs to this
        // refusal.
        auto* dialog = eng->createObject("Mirror")->AddComponent<CountingDialog>();
        listener->dialog = engine::Ref<catmerge::GDialog>(dialog);
        c.open(listener);
        EXPECT_EQ(listener->events, std::vector<std::string>{c.error}) << c.name;
        // A refused open also closes the attached dialog, so no mirror is left standing without
        // its view.
        EXPECT_EQ(dialog->closes, 1) << c.name;
    }
    EXPECT_TRUE(views().RegisteredViews().empty());
    EXPECT_TRUE(mirrors.empty());
    // Destroying a key that never opened must not produce a report.
    views().DestroyView(SceneType::Balance);
    EXPECT_TRUE(reported("page_take").empty());
}

TEST_F(SDKUIManagerTest, WithoutAHostNothingOpens) {
    // The host goes at once, without waiting for a frame, and the reset drops what the manager had
    // remembered. The host pointer must not be used after this.
    engine::DestroyImmediate(&host->gameObject());
    catmerge::SDKUIManager::ResetForTests();
    auto listener = std::make_shared<RecordingListener>();
    views().ShowView(SceneType::Slot, listener);
    EXPECT_EQ(listener->events, std::vector<std::string>{"OnFail:no host object"});
    EXPECT_EQ(views().GetView(SceneType::Slot), nullptr);
}

TEST_F(SDKUIManagerTest, ShowTimesCountCallsPerKey) {
    // The call counts itself and returns the new number, so asking is not a plain read: two calls
    // give 1 and 2. Each key has its own count, and a reset starts it over.
    EXPECT_EQ(views().GetViewShowTimes(SceneType::Slot), 1);
    EXPECT_EQ(views().GetViewShowTimes(SceneType::Slot), 2);
    EXPECT_EQ(views().GetViewShowTimes(SceneType::ScratchCard), 1);
    EXPECT_EQ(views().GetViewShowTimes(SceneType::Slot), 3);
    catmerge::SDKUIManager::ResetForTests();
    EXPECT_EQ(views().GetViewShowTimes(SceneType::Slot), 1);
}

TEST_F(SDKUIManagerTest, CommonViewsAndPagesHideTheBannerWhileEnabled) {
    login();
    catmerge::AdModel::ShowBanner("Main");
    // Drops the calls made so far, so that the counts below start from 0.
    bridge->calls.clear();
    engine::GameObject* common = views().ShowView(SceneCommonType::RateView, nullptr);
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(views().GetCommonView(SceneCommonType::RateView), common);
    EXPECT_EQ(bridge->callsOf("HideBanner").size(), 1u);
    views().HideView(SceneCommonType::RateView);
    EXPECT_EQ(bridge->callsOf("ShowBanner").size(), 1u);

    views().ShowView(ExtendsSceneType::PointsMall, nullptr);
    EXPECT_TRUE(views().IsShow(ExtendsSceneType::PointsMall));
    // The calls are not cleared after the common view, so its one hide and this one add up to 2.
    EXPECT_EQ(bridge->callsOf("HideBanner").size(), 2u);
    views().DestroyView(ExtendsSceneType::PointsMall);
    // Lets the destruction finish before the page and the banner are checked.
    frame();
    EXPECT_FALSE(views().IsShow(ExtendsSceneType::PointsMall));
    EXPECT_EQ(bridge->callsOf("ShowBanner").size(), 2u);
    EXPECT_EQ(reported("page_take").back().at("pageName"), "PointsMall");
}

TEST_F(SDKUIManagerTest, RegisteredViewsListWhatEachListenerWasTold) {
    views().ShowView(SceneType::Slot, nullptr);
    views().ShowView(SceneType::Toast, nullptr);
    views().HideView(SceneType::Toast);
    auto list = views().RegisteredViews();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].key, "Slot");
    EXPECT_TRUE(list[0].active);
    EXPECT_TRUE(list[0].mirrored);
    EXPECT_EQ(list[1].key, "Toast");
    // A hidden view stays in the list, marked inactive, together with the events its default
    // listener was told.
    EXPECT_FALSE(list[1].active);
    EXPECT_EQ(list[1].events, (std::vector<std::string>{"OnShow", "OnOpen", "OnHide"}));
}

}  // namespace
}  // namespace rewardtest

namespace rewardtest {
namespace {

// Takes over the view tables and the mirror recorder unchanged and only gives these tests a suite
// of their own.
class ViewBaseTest : public SDKUIManagerTest {};

TEST_F(ViewBaseTest, DestroyClearsTheLockWhileHideKeepsIt) {
    views().ShowView(catmerge::SceneType::Slot, nullptr);
    auto* view = views().GetView(catmerge::SceneType::Slot)->GetComponent<catmerge::QZView>();
    view->isLockView = true;
    // Hiding through the component also reaches the manager, which then no longer reports the view
    // as shown, but the lock outlasts it.
    view->Hide();
    EXPECT_TRUE(view->isLockView);
    EXPECT_FALSE(views().IsShow(catmerge::SceneType::Slot));
    view->Destroy();
    // The component can still be read because no frame has run since Destroy, although the manager
    // has already let go of the view.
    EXPECT_FALSE(view->isLockView);
    EXPECT_EQ(views().GetView(catmerge::SceneType::Slot), nullptr);
}

TEST_F(ViewBaseTest, QuitEventsCarryThePageNameAndKeysWithoutOneSendNothing) {
    views().ShowView(catmerge::SceneType::Slot, nullptr);
    views().ShowView(catmerge::SceneType::Toast, nullptr);
    views().GetView(catmerge::SceneType::Slot)->GetComponent<catmerge::QZView>()->ReportEvent_pageQuitClick();
    views().GetView(catmerge::SceneType::Slot)->GetComponent<catmerge::QZView>()->ReportEvent_buttomClickCancel();
    // Toast has no page name, so this call sends nothing and the list below holds only the event
    // of Slot.
    views().GetView(catmerge::SceneType::Toast)->GetComponent<catmerge::QZView>()->ReportEvent_pageQuitClick();
    EXPECT_EQ(reported("page_quit_click"), (std::vector<catmerge::BridgeValues>{{{"page_name", "slot"}}}));
    EXPECT_EQ(reported("buttom_click_cancel"), (std::vector<catmerge::BridgeValues>{{{"page_name", "slot"}}}));

    views().ShowView(ExtendsSceneType::PointsMall, nullptr);
    views()
        .GetExtendsView(ExtendsSceneType::PointsMall)
        ->GetComponent<catmerge::QZExtendsView>()
        ->ReportEvent_pageQuitClick();
    // The page is reported by its key as written, PointsMall, while Slot goes out in lower case.
    EXPECT_EQ(reported("page_quit_click").back(), (catmerge::BridgeValues{{"page_name", "PointsMall"}}));
}

}  // namespace
}  // namespace rewardtest
