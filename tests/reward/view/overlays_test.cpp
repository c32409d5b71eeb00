// SPDX-License-Identifier: MIT
#include "reward/view/overlays.h"

#include <gtest/gtest.h>

#include "engine/ugui/canvas.h"
#include "engine/ugui/graphic.h"
#include "reward/core/languages_tool.h"
#include "reward/view/qz_view.h"
#include "view_fixture.h"

namespace rewardtest {
namespace {

using catmerge::QZToastView;

// Tests the overlay views and their helpers: toasts, the ad loading text, the loading view, the
// canvas scaling, the pop-in animation and the demo listener. The toast tests read opacity, height
// and text from the single QZToastView instance while run() moves time on, so a toast has to be
// shown before alpha(), y() or text() is called. That instance outlives each toast, which is why a
// toast still running affects the next one.
class OverlaysTest : public RewardViewTest {
protected:
    QZToastView* toast() { return QZToastView::Instance(); }
    float alpha() { return toast()->canvasGroup->alpha(); }
    float y() { return toast()->toast->transform().localPosition().y; }
    std::string text() { return toast()->contentText->text(); }
};

TEST_F(OverlaysTest, AToastFadesInRestsAndRisesAway) {
    QZToastView::Show("hello", false, 2);
    ASSERT_NE(toast(), nullptr);
    const float rest = toast()->yPos;
    EXPECT_EQ(rest, 300);
    EXPECT_EQ(text(), "hello");
    EXPECT_TRUE(toast()->running);
    // No time has passed yet, so the toast is transparent and 30 below its resting height, at 270.
    EXPECT_FLOAT_EQ(alpha(), 0);
    EXPECT_FLOAT_EQ(y(), rest - 30);

    run(0.3);
    EXPECT_FLOAT_EQ(alpha(), 1);
    EXPECT_NEAR(y(), rest, 1e-3);
    run(1.6);  // 1.9 s
    // The rest of 2 s given to Show is not over at 1.9 s; half a second later the toast has faded
    // and moved 30 up, to 330.
    EXPECT_FLOAT_EQ(alpha(), 1);
    EXPECT_TRUE(toast()->running);
    run(0.5);  // 2.4 s
    EXPECT_FLOAT_EQ(alpha(), 0);
    EXPECT_NEAR(y(), rest + 30, 1e-3);
    EXPECT_FALSE(toast()->running);
    // The toast view stays registered for the next toast.
    EXPECT_TRUE(views().IsShow(catmerge::SceneType::Toast));
}

TEST_F(OverlaysTest, ASecondToastReplacesTheTextAndKeepsTheRunningTiming) {
    QZToastView::Show("first", false, 2);
    run(1.0);
    QZToastView::Show("second", false, 2);
    EXPECT_EQ(text(), "second");
    // Only 1.4 s after the second toast. Had it restarted the timing, it would still be opaque
    // here.
    run(1.4);  // 2.4 s after the first
    EXPECT_FLOAT_EQ(alpha(), 0);
    EXPECT_FALSE(toast()->running);
}

TEST_F(OverlaysTest, AFlippedToastRestsAtTheMirroredHeight) {
    QZToastView::Show("down here", true, 2);
    run(0.5);
    // The resting height of 300 is negated, so this toast settles at -300.
    EXPECT_NEAR(y(), -toast()->yPos, 1e-3);
}

TEST_F(OverlaysTest, FixedToastsRestForTheirDurations) {
    struct Case {
        void (*show)();
        const char* key;
        float seconds;
    };
    const Case cases[] = {
        {&QZToastView::ShowWithdrawSuccess, "WithdrawSuccessTips", 5},
        {&QZToastView::ShowWithdrawLimit, "WithdrawLimitTips", 5},
        {&QZToastView::ShowBindLimit, "BindLimitTips", 5},
        {&QZToastView::ShowWithdrawTotalLimit, "WithdrawTotalLimitTips", 5},
        {&QZToastView::ShowNetworkError, "NetworkError", 2},
        {&QZToastView::ShowLimitTips, "LimitTips", 2},
        {&QZToastView::ShowEmailFail, "EmailFail", 2},
        {&QZToastView::ShowWithdrawFailed, "WithdrawFailedTips", 2},
    };
    // Each toast must end before the next one starts, since a running toast keeps its timing. For
    // 5 s it is still opaque at 4.8 s and gone at 5.4 s; for 2 s the two moments are 1.8 s and 2.4
    // s.
    for (const auto& c : cases) {
        c.show();
        EXPECT_EQ(text(), catmerge::LanguagesTool::Ins().GetTextByKey(c.key));
        // The comparison above would also hold if both sides were strerror, so that text is ruled
        // out separately.
        EXPECT_NE(text(), "strerror") << c.key;
        run(c.seconds - 0.2);
        EXPECT_FLOAT_EQ(alpha(), 1) << c.seconds;
        run(0.6);
        EXPECT_FLOAT_EQ(alpha(), 0) << c.seconds;
        EXPECT_FALSE(toast()->running);
    }
}

TEST_F(OverlaysTest, AdLoadingDotsCycleEveryHalfSecond) {
    views().ShowView(catmerge::SceneType::AdLoad, nullptr);
    auto* view = views().GetView(catmerge::SceneType::AdLoad)->GetComponent<catmerge::QZAdLoadView>();
    ASSERT_NE(view, nullptr);
    std::vector<std::string> seen{view->text->text()};
    // Each frame lasts half a second and adds one dot; the fourth step drops from three dots back
    // to none.
    for (int i = 0; i < 4; ++i) {
        frame(0.5f);
        seen.push_back(view->text->text());
    }
    EXPECT_EQ(seen,
              (std::vector<std::string>{"ad loading", "ad loading.", "ad loading..", "ad loading...", "ad loading"}));
    // Shown again after a hide, it starts over.
    views().HideView(catmerge::SceneType::AdLoad);
    views().ShowView(catmerge::SceneType::AdLoad, nullptr);
    EXPECT_EQ(view->text->text(), "ad loading");
    frame(0.5f);
    EXPECT_EQ(view->text->text(), "ad loading.");
}

TEST_F(OverlaysTest, LoadingIsOnlyHiddenBetweenUses) {
    catmerge::ZOZIVCommon::ShowLoading();
    engine::GameObject* first = views().GetView(catmerge::SceneType::Loading);
    catmerge::ZOZIVCommon::HideLoading();
    EXPECT_FALSE(views().IsShow(catmerge::SceneType::Loading));
    catmerge::ZOZIVCommon::ShowLoading();
    // The same object comes back, so hiding has only switched it off and nothing is built twice.
    EXPECT_EQ(views().GetView(catmerge::SceneType::Loading), first);
    EXPECT_TRUE(views().IsShow(catmerge::SceneType::Loading));
}

TEST(QZViewAdjustTest, MatchesHeightOnWideScreensAndWidthOnNarrowOnes) {
    struct Case {
        int width, height;
        float match;
    };
    // A match of 1 follows the height and 0 the width. 1080/1920 is 0.5625 and 750/1334 about
    // 0.562, both matched by height; 720/1560 is about 0.46 and 1080/2400 is 0.45, both matched by
    // width. A height of 0 gives 1.
    for (const Case& c :
         {Case{1080, 1920, 1}, Case{750, 1334, 1}, Case{720, 1560, 0}, Case{1080, 2400, 0}, Case{1080, 0, 1}})
        EXPECT_EQ(catmerge::QZViewAdjust::MatchFor(c.width, c.height), c.match) << c.width << "x" << c.height;
}

TEST_F(OverlaysTest, AnAnimatedViewPopsInAgainAfterAHide) {
    engine::GameObject* object = eng->createObject("Pop");
    auto* ani = object->AddComponent<catmerge::QZViewAni>();
    ani->viewType = catmerge::ViewAniType::Scale_Outback;
    // The animation starts when the object is enabled. Switching it off and on makes it start with
    // the viewType just set.
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_FLOAT_EQ(object->transform().localScale().x, 0.85f);
    run(0.6);
    EXPECT_NEAR(object->transform().localScale().x, 1, 1e-4);
    object->SetActive(false);
    object->SetActive(true);
    // Enabling again starts from 0.85, not from the full size the first run reached.
    EXPECT_FLOAT_EQ(object->transform().localScale().x, 0.85f);
}

TEST_F(OverlaysTest, DemoListenerWithoutCloseEventOnlyLogs) {
    catmerge::SDKDemoLifeListener quiet("slot");
    quiet.OnDestroy();
    EXPECT_TRUE(logged("slot OnDestroy"));
    int closes = 0;
    // The close event receives an empty std::any, and one OnDestroy calls it once.
    catmerge::SDKDemoLifeListener counting("slot", [&closes](const std::any& param) {
        EXPECT_FALSE(param.has_value());
        ++closes;
    });
    counting.OnDestroy();
    EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace rewardtest
