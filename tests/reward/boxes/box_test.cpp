// SPDX-License-Identifier: MIT
#include "reward/boxes/box_models.h"

#include <gtest/gtest.h>

#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "framework/ui/screen_fit.h"
#include "reward/boxes/box_views.h"
#include "reward/core/sdk_config.h"
#include "reward/core/zoziv.h"
#include "reward/view/activity_fixture.h"

namespace rewardtest {
namespace {

using catmerge::BubbleModel;
using catmerge::FloatModel;
using catmerge::OfflineBoxModel;
using catmerge::PopupBoxModel;
using catmerge::SceneType;

// Drives the popup, floating, bubble and offline boxes through their models and checks when each
// one appears, which taps it accepts and which ad placement it asks for. Tests ask a model to show
// its box, fetch the live view by scene type and press its buttons. The results are read from the
// reported events and the requested placements. Time moves in two ways: advance() lets animations
// play, while shifting the wall clock passes a lock interval without them.
class BoxTest : public ActivityTest {
protected:
    template <class View>
    View* view(SceneType type) {
        // A scene type without an object gives null here, so the component lookup never runs on a
        // missing view.
        engine::GameObject* object = views().GetView(type);
        return object ? object->GetComponent<View>() : nullptr;
    }

    // An absence of `seconds` between the last pause and this run's start.
    void awayFor(double seconds) {
        // One reading of the clock serves both keys, so the stored times differ by `seconds` alone
        // and not also by the time between two readings.
        auto now = catmerge::DateTime::LocalNow();
        prefs->SetString(catmerge::FrameConst::SDK_GAME_START_TIME, now.ToString());
        prefs->SetString(catmerge::FrameConst::SDK_GAME_PAUSE_TIME, now.AddSeconds(-seconds).ToString());
    }
    void offlineThreshold(double seconds) {
        // Only the plain Show of the offline box is held to this value; the cases below show
        // AutoShow passing at 599 s away with 600 configured.
        catmerge::SDKConfig::Instance().sceneCfg.autoPopOfflineBoxInternalSeconds = seconds;
    }

    // The popup box up without its gates, as the glue's sixth merge would bring it.
    catmerge::QZPopupBoxView* popup() {
        // A popup that is already up is reused, so calling this twice in a test does not open a
        // second one.
        if (!shown(SceneType::PopupBox)) {
            auto data = catmerge::builtInBoxData(SceneType::PopupBox);
            PopupBoxModel::Instance().BoxToShow(SceneType::PopupBox, data.value(), nullptr);
            frame();
        }
        return view<catmerge::QZPopupBoxView>(SceneType::PopupBox);
    }
};

TEST_F(BoxTest, EachBoxFirstShowsAfterItsFirstTimesAsksAndIsNotAskedWhileOnScreen) {
    struct Seen {
        bool floating, bubble, popup;
    };
    // The state after each ask is kept and checked afterwards, so one trace covers all three
    // boxes: the floating box turns up at ask 3, the other two at ask 6.
    std::vector<Seen> seen;
    for (int merge = 1; merge <= 6; ++merge) {
        FloatModel::Instance().Show(std::nullopt, nullptr);
        BubbleModel::Instance().Show(nullptr);
        PopupBoxModel::Instance().Show(nullptr);
        seen.push_back({shown(SceneType::FloatBox), shown(SceneType::BubbleBox), shown(SceneType::PopupBox)});
    }
    for (int merge = 1; merge <= 6; ++merge) {
        SCOPED_TRACE(merge);
        EXPECT_EQ(seen[merge - 1].floating, merge >= 3);
        EXPECT_EQ(seen[merge - 1].bubble, merge >= 6);
        EXPECT_EQ(seen[merge - 1].popup, merge >= 6);
    }
    // The floating box was not asked again while it flew: asks 4 to 6 did not count.
    EXPECT_EQ(views().GetViewShowTimes(SceneType::FloatBox), 4);
    // One page_show for each box. The floating box stays up through asks 4 to 6 and reports
    // nothing more.
    EXPECT_EQ(reported("page_show").size(), 3u);
}

TEST_F(BoxTest, ABoxWhoseSwitchIsOffNeverShowsOrCounts) {
    // For the box switches 1 means on and 2 means off.
    loginWithBoxes(2);
    for (int i = 0; i < 4; ++i) FloatModel::Instance().Show(std::nullopt, nullptr);
    EXPECT_FALSE(shown(SceneType::FloatBox));
    // The counter starts at 1 and a counted ask adds one: three counted asks in the test above
    // leave 4, four refused asks here leave 1.
    EXPECT_EQ(views().GetViewShowTimes(SceneType::FloatBox), 1);
}

TEST_F(BoxTest, APopupClosedWithNoThanksStaysAwayForItsLockInterval) {
    auto* box = popup();
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < 5; ++i) PopupBoxModel::Instance().Show(nullptr);  // use up firstTimes; it is on screen
    box->noThanksBtn->Press();
    frame();
    EXPECT_FALSE(shown(SceneType::PopupBox));
    auto cancel = reported("buttom_click_cancel");
    ASSERT_EQ(cancel.size(), 1u);
    // Events call this page "popbox", while the ad placement is "PopupBox". The two strings are
    // separate and must not be merged.
    EXPECT_EQ(cancel[0].at("page_name"), "popbox");

    for (int i = 0; i < 6; ++i) PopupBoxModel::Instance().Show(nullptr);
    EXPECT_FALSE(shown(SceneType::PopupBox));
    eng->wallClock().shift(29.9);  // one frame of 1/60 s has passed since the close
    PopupBoxModel::Instance().Show(nullptr);
    EXPECT_FALSE(shown(SceneType::PopupBox));
    // The close is now 1/60 + 29.9 + 0.1 s ago, about 30.017 s. At the ask before it was about
    // 29.917 s, so the lock ends between the two.
    eng->wallClock().shift(0.1);
    PopupBoxModel::Instance().Show(nullptr);
    EXPECT_TRUE(shown(SceneType::PopupBox));
}

TEST_F(BoxTest, OpeningThePopupIgnoresTapsUntilItsAnimationEndsThenPlaysTheAd) {
    auto* box = popup();
    ASSERT_NE(box, nullptr);
    box->boxBtn->Press();
    // The lock is set within the press itself, before any frame runs, so no second tap can slip in
    // ahead of it.
    EXPECT_TRUE(box->isLockView);
    auto clicks = reported("buttom_click");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].at("page_name"), "popbox");
    EXPECT_EQ(clicks[0].at("buttom_stutas"), "2");
    EXPECT_EQ(clicks[0].at("check-day"), "");

    // At 0.4 s the opening animation is still running: both taps are dropped, the box stays up and
    // the click count stays at 1.
    advance(0.4);
    box->boxTextBtn->Press();
    box->noThanksBtn->Press();
    EXPECT_TRUE(shown(SceneType::PopupBox));
    EXPECT_EQ(reported("buttom_click").size(), 1u);
    EXPECT_TRUE(adPlacements().empty());
    // By 0.9 s after the tap the animation is over. The ad is requested then and the box closes by
    // itself.
    advance(0.5);
    EXPECT_EQ(adPlacements(), (std::vector<std::string>{"PopupBox"}));
    EXPECT_FALSE(shown(SceneType::PopupBox));
    // The no-thanks tap made during the animation was dropped, not queued, and closing through the
    // ad does not count as a cancel.
    EXPECT_TRUE(reported("buttom_click_cancel").empty());
    // No ad event is answered in this test, so the popup's own course sets this time, without
    // waiting for a settle reply.
    EXPECT_GT(PopupBoxModel::Instance().lastShowTime.seconds, 0);
}

TEST_F(BoxTest, TheOfflineBoxNeedsItsLockIntervalAwayWhateverTheConfiguredSeconds) {
    struct Case {
        double away;
        double threshold;
        bool autoShow;
        bool shows;
    };
    // Two conditions show up here. At 29 s away the box stays shut even with a threshold of 0, for
    // Show and AutoShow alike, and 31 s is enough. The configured threshold is inclusive, as 600
    // against 600 shows, and it binds Show but not AutoShow: 599 against 600 fails for the first
    // and passes for the second.
    for (const Case& c : {Case{29, 0, false, false}, Case{29, 0, true, false}, Case{600, 600, false, true},
                          Case{599, 600, false, false}, Case{599, 600, true, true}, Case{31, 0, false, true}}) {
        SCOPED_TRACE(std::to_string(c.away) + (c.autoShow ? " auto" : ""));
        // The box of the case before is removed first; otherwise a case that expects no box could
        // find the old one.
        views().DestroyView(SceneType::OfflineBox);
        frame();
        awayFor(c.away);
        offlineThreshold(c.threshold);
        if (c.autoShow)
            OfflineBoxModel::Instance().AutoShow(nullptr);
        else
            OfflineBoxModel::Instance().Show(nullptr);
        EXPECT_EQ(shown(SceneType::OfflineBox), c.shows);
    }
}

TEST_F(BoxTest, TheLoginPopsTheOfflineBoxOnlyWhenSwitchConfigurationAndAbsenceAllAgree) {
    struct Case {
        int offlineSwitch;
        bool autoPop;
        double away;
        bool shows;
    };
    // The first case meets all the conditions and each of the others breaks exactly one: the
    // switch, the configuration flag or the absence. The threshold is not set here; the pair 600
    // and 599 places it above 599 and at most 600.
    for (const Case& c :
         {Case{1, true, 600, true}, Case{2, true, 600, false}, Case{1, false, 600, false}, Case{1, true, 599, false}}) {
        SCOPED_TRACE(std::to_string(c.offlineSwitch) + " " + std::to_string(c.autoPop) + " " + std::to_string(c.away));
        views().DestroyView(SceneType::OfflineBox);
        frame();
        awayFor(c.away);
        catmerge::SDKConfig::Instance().sceneCfg.isAutoPopOfflineBox = c.autoPop;
        catmerge::LoginInfo reply;
        reply.configDto.gameScenesMap.Openbox__offline = c.offlineSwitch;
        // The login answer is one text with three parts joined by '|': the leading "1", the login
        // data as JSON and the header.
        const std::string answer = "1|" + catmerge::toJson(reply).dump() + "|" + nettest::kHeader;
        catmerge::ZOZIV::HandleLoginAnswer(answer, 0, {}, {}, false);
        EXPECT_EQ(shown(SceneType::OfflineBox), c.shows);
    }
}

TEST_F(BoxTest, PickingAGiftLocksTheBoxMovesItOpensItAndPaysOnce) {
    awayFor(600);
    OfflineBoxModel::Instance().Show(nullptr);
    frame();
    auto* box = view<catmerge::QZOfflineBoxView>(SceneType::OfflineBox);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->items.size(), 3u);
    // The scale is read anew at each call, so the same lambda follows the button as it grows.
    auto noThanksScale = [&] { return box->noThankBtn->transform().localScale().x; };
    EXPECT_EQ(noThanksScale(), 0);
    // The no-thanks button stays at scale 0 for at least the first 1.45 s and has reached full
    // size by 2.05 s.
    advance(1.45);
    EXPECT_EQ(noThanksScale(), 0);
    advance(0.6);
    EXPECT_FLOAT_EQ(noThanksScale(), 1);

    box->items[1]->close->Press();
    EXPECT_TRUE(box->isLockView);
    // The gifts that were not picked disappear at once, and the picked one loses its background
    // before it starts to move.
    EXPECT_FALSE(box->items[0]->gameObject().activeSelf());
    EXPECT_FALSE(box->items[2]->gameObject().activeSelf());
    EXPECT_FALSE(box->items[1]->bg->enabled());
    // A second tap on the gift and no-thanks during the move do nothing.
    box->items[1]->close->Press();
    box->noThankBtn->Press();
    EXPECT_EQ(reported("buttom_click").size(), 1u);
    // The gift is still closed 0.9 s after the tap and open at 1.05 s, by which time it has
    // arrived at (0, 51).
    advance(0.9);
    EXPECT_FALSE(box->items[1]->open->activeSelf());
    advance(0.15);
    EXPECT_TRUE(box->items[1]->open->activeSelf());
    const auto at = box->items[1]->transform().localPosition();
    EXPECT_NEAR(at.x, 0, 1e-3);
    EXPECT_NEAR(at.y, 51, 1e-3);
    EXPECT_TRUE(adPlacements().empty());
    // The ad waits for the opened gift to be seen: it is not yet requested at 1.05 s after the
    // tap, but is by 2.05 s.
    advance(1.0);
    EXPECT_EQ(adPlacements(), (std::vector<std::string>{"OfflineBox"}));
    EXPECT_FALSE(shown(SceneType::OfflineBox));
    EXPECT_TRUE(reported("buttom_click_cancel").empty());
}

TEST_F(BoxTest, TheBubbleTakesNoTapUntilItHasFadedIn) {
    // Six asks are needed, as the bubble first appears at the sixth. The position goes along with
    // each ask, so the one that opens the box carries it too.
    for (int i = 0; i < 6; ++i) BubbleModel::Instance().Show(engine::Vec3{10, 20, 0}, nullptr);
    ASSERT_TRUE(shown(SceneType::BubbleBox));
    frame();
    auto* bubble = view<catmerge::QZBubbleBoxView>(SceneType::BubbleBox);
    ASSERT_NE(bubble, nullptr);
    advance(0.1);
    EXPECT_EQ(bubble->root->transform().localPosition().x, 10);
    EXPECT_FALSE(bubble->lizi->activeSelf());
    // This tap at 0.1 s and the next at 0.6 s fall within the fade and are lost. At 1.1 s the
    // image is opaque, the lizi object is active and taps count.
    bubble->bubbleBtn->Press();
    advance(0.5);
    bubble->bubbleBtn->Press();
    EXPECT_TRUE(adPlacements().empty());
    advance(0.5);
    EXPECT_TRUE(bubble->lizi->activeSelf());
    EXPECT_FLOAT_EQ(bubble->bubbleBtn->gameObject().GetComponent<engine::ugui::Image>()->color().a, 1);
    // Two taps in a row give one placement, so the first must shut out the second.
    bubble->bubbleBtn->Press();
    bubble->bubbleBtn->Press();
    EXPECT_EQ(adPlacements(), (std::vector<std::string>{"BubbleBox"}));
    EXPECT_FALSE(shown(SceneType::BubbleBox));
}

TEST_F(BoxTest, TheFloatingBoxFliesItsPathOnceAndGoes) {
    const std::vector<engine::Vec3> path{{-1, 0, 0}, {0, 1, 0}, {1, 0, 5}};
    for (int i = 0; i < 3; ++i) FloatModel::Instance().Show(path, nullptr);
    ASSERT_TRUE(shown(SceneType::FloatBox));
    // The test gives the view two frames before it expects the box root to be active and on its
    // path.
    frame();
    frame();
    auto* box = view<catmerge::QZFloatBoxView>(SceneType::FloatBox);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->boxRoot->activeSelf());
    // The tolerance of 0.05 allows for the little way the box has flown from its first point in
    // those frames.
    EXPECT_NEAR(box->boxRoot->transform().position().x, -1, 0.05);
    advance(10.1);
    EXPECT_FALSE(shown(SceneType::FloatBox));
    EXPECT_TRUE(adPlacements().empty());

    // Untapped, it may come at the next ask; a tap pays.
    FloatModel::Instance().Show(std::nullopt, nullptr);
    ASSERT_TRUE(shown(SceneType::FloatBox));
    frame();
    frame();
    // The view is looked up again because `box` belongs to the flight that has ended.
    view<catmerge::QZFloatBoxView>(SceneType::FloatBox)->boxBtn->Press();
    EXPECT_EQ(adPlacements(), (std::vector<std::string>{"FloatBox"}));
    EXPECT_FALSE(shown(SceneType::FloatBox));
}

}  // namespace
}  // namespace rewardtest
