// SPDX-License-Identifier: MIT
#include "reward/guides/qz_guide_view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/template.h"
#include "engine/tween.h"
#include "engine/ugui/canvas.h"
#include "reward/view/registration.h"
#include "reward/view/view_fixture.h"

namespace rewardtest {
namespace {

using catmerge::QZGuideBaseView;
using catmerge::QZGuideView;
using catmerge::QZGuideView_ButtonClick;
using catmerge::QZGuideView_DailyBonus;
using catmerge::SceneCommonType;

// Opens guides over a small page whose button writes to a shared trail, and checks how a guide
// borrows that button and returns it. ShowButton lifts the button above the guide and takes over
// its click; a tap or the guide's end must undo both. The trail records who acted and in which
// order. Hands are placed and animated only as time passes, so those checks depend on frame and
// run. Everything is stacked from kGuideOrder: the button one above it, the hand two above.
constexpr int kGuideOrder = 800;  // the guides' rows in the shipped "SDKCommonResConfig"

class QZGuideViewTest : public RewardViewTest {
protected:
    QZGuideViewTest() {
        // A page of the reward layer with one button, drawn under the guides.
        writeResource("test/GuidePage.json", R"({"name": "Page",
            "components": [{"type": "Canvas", "renderMode": "ScreenSpaceCamera", "sortingOrder": 500},
                           {"type": "GraphicRaycaster"}],
            "children": [{"name": "Btn", "position": [120, -300],
                          "components": [{"type": "RectTransform", "sizeDelta": [200, 100]}, {"type": "Image"},
                                         {"type": "Button"}]}]})");
        catmerge::ensureRewardViewComponents(engine::ComponentRegistry::global());
        // Needs the resource written above; the page goes under the same root as the views.
        page = engine::InstantiateResource("test/GuidePage", views().UIRoot());
        // On the reward views' camera, as the registry places every view.
        page->GetComponent<engine::ugui::Canvas>()->setWorldCamera(views().UICamera());
        button = page->transform().find("Btn")->gameObject().GetComponent<engine::ugui::Button>();
        // The page's only listener, so a count of 1 later means that the button has its own work
        // back and nothing of a guide's.
        button->onClick.AddListener([this] { trail.push_back("page"); });
    }

    bool open(SceneCommonType key) {
        engine::GameObject* view = views().GetCommonView(key);
        // A view already on its way out counts as closed, even while the registry can still return
        // it.
        return view && !view->isDestroying();
    }
    // The button's own sorting canvas, or null when it is not lifted.
    engine::ugui::Canvas* lift(engine::GameObject& object) {
        // A canvas that does not override its sorting leaves the button in the page's order, so it
        // does not count as a lift.
        auto* canvas = object.GetComponent<engine::ugui::Canvas>();
        return canvas && canvas->overrideSorting() ? canvas : nullptr;
    }
    bool atButton(const engine::GameObject& object) {
        // World positions, because the two objects have different parents. Depth is left out: the
        // hand only has to cover the button on screen.
        engine::Vec3 d =
            QZGuideBaseView::worldPositionOf(object) - QZGuideBaseView::worldPositionOf(button->gameObject());
        return std::abs(d.x) < 1e-4 && std::abs(d.y) < 1e-4;
    }

    engine::GameObject* page = nullptr;
    engine::ugui::Button* button = nullptr;
    std::vector<std::string> trail;
};

TEST_F(QZGuideViewTest, AHijackedButtonIsLiftedAndItsTapDoesThePagesWorkBeforeTheGuides) {
    QZGuideView* guide = QZGuideView::ShowView();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->sortingOrder(), kGuideOrder);
    // The qualified name picks the base class's version, which only borrows the button.
    // QZGuideView's own adds the hand and closes the guide on a tap, as a later test shows.
    guide->QZGuideBaseView::ShowButton(button, [this] {
        // By now the button has its own work back.
        trail.push_back("guide, page listeners " + std::to_string(button->onClick.GetListenerCount()));
    });
    ASSERT_NE(lift(button->gameObject()), nullptr);
    EXPECT_EQ(lift(button->gameObject())->sortingOrder(), kGuideOrder + 1);
    // A canvas nested in another needs a raycaster of its own, or taps would not reach the lifted
    // button.
    EXPECT_NE(button->GetComponent<engine::ugui::GraphicRaycaster>(), nullptr);
    EXPECT_EQ(guide->heldButton(), button);

    button->Press();
    // One press runs the page's work first and then the guide's callback, and the button's
    // listeners are restored before that callback runs.
    EXPECT_EQ(trail, (std::vector<std::string>{"page", "guide, page listeners 1"}));
    // Canvas and raycaster are gone right after the press, with no frame in between.
    EXPECT_EQ(lift(button->gameObject()), nullptr);
    EXPECT_EQ(button->GetComponent<engine::ugui::GraphicRaycaster>(), nullptr);
    EXPECT_EQ(guide->heldButton(), nullptr);
    frame();
    button->Press();
    EXPECT_EQ(trail.back(), "page");
    // The second press adds only the page's entry to the first two: the guide's callback is spent.
    EXPECT_EQ(trail.size(), 3u);
}

TEST_F(QZGuideViewTest, AGuideThatGoesWhileItHoldsAButtonGivesThePageItsButtonBack) {
    struct Case {
        const char* how;
        std::function<void(QZGuideView&)> close;
    };
    // The guide can end by its own close control or be destroyed through the registry, where no
    // control is pressed. Either way the button must come back.
    const Case cases[] = {
        {"close control", [](QZGuideView& g) { g.closeBtn->Press(); }},
        {"registry", [this](QZGuideView&) { views().DestroyView(SceneCommonType::GuideView); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Leaves only the press of this case in the trail.
        trail.clear();
        QZGuideView* guide = QZGuideView::ShowView();
        ASSERT_NE(guide, nullptr);
        guide->ShowButton(button);
        c.close(*guide);
        frame();
        EXPECT_FALSE(open(SceneCommonType::GuideView));
        EXPECT_EQ(lift(button->gameObject()), nullptr);
        EXPECT_EQ(button->GetComponent<engine::ugui::GraphicRaycaster>(), nullptr);
        button->Press();
        EXPECT_EQ(trail, (std::vector<std::string>{"page"}));
    }
    // A locked guide refuses its close and keeps the button until it is tapped.
    QZGuideView* guide = QZGuideView::ShowView();
    ASSERT_NE(guide, nullptr);
    guide->ShowButton(button);
    // The lock makes the close press a no-op, so the borrowed button is not handed back early.
    guide->isLockView = true;
    guide->closeBtn->Press();
    EXPECT_EQ(guide->heldButton(), button);
}

TEST_F(QZGuideViewTest, TheHandGuidePointsAtTheButtonOnceTheFrameEndedAndItsTapClosesIt) {
    QZGuideView* guide = QZGuideView::ShowView();
    ASSERT_NE(guide, nullptr);
    guide->ShowButton(button);
    // Checked before the frame, so that the check after it proves the hand's target is moved to
    // the button during that frame.
    EXPECT_FALSE(atButton(*guide->target));
    frame();
    EXPECT_TRUE(atButton(*guide->target));
    ASSERT_NE(lift(*guide->hand), nullptr);
    EXPECT_EQ(lift(*guide->hand)->sortingOrder(), kGuideOrder + 2);
    // The tween is registered under the hand's transform, so that is the key to ask for.
    EXPECT_TRUE(engine::tween::isTweening(&guide->hand->transform()));

    button->Press();
    EXPECT_EQ(trail, (std::vector<std::string>{"page"}));
    frame();
    EXPECT_FALSE(open(SceneCommonType::GuideView));
    EXPECT_EQ(lift(button->gameObject()), nullptr);
}

TEST_F(QZGuideViewTest, TheButtonClickHandComesATenthOfASecondAfterTheStartAndPulses) {
    QZGuideView_ButtonClick* guide = QZGuideView_ButtonClick::ShowView(button);
    ASSERT_NE(guide, nullptr);
    engine::GameObject& hand = *guide->guideHand;
    frame();  // the guide starts
    // The delay of 0.1 s is straddled: at 0.05 s the hand is still hidden, and 0.06 s more brings
    // the total to 0.11 s.
    run(0.05, 1.0f / 60);
    EXPECT_FALSE(hand.activeSelf());
    run(0.06, 1.0f / 60);
    ASSERT_TRUE(hand.activeSelf());
    EXPECT_TRUE(atButton(hand));
    ASSERT_NE(lift(hand), nullptr);
    EXPECT_EQ(lift(hand)->sortingOrder(), kGuideOrder + 2);
    EXPECT_EQ(lift(button->gameObject()), nullptr);  // the button itself stays under the cover
    // Down to 0.75 in 0.8 s, back up in the next 0.8 s.
    run(0.8, 0.02f);
    // The tolerance absorbs the coarse steps: the scale changes by 0.25 over 0.8 s, on average
    // about 0.006 for each step of 0.02 s, and the pulse began slightly before this run.
    EXPECT_NEAR(hand.transform().localScale().x, 0.75f, 0.02f);
    run(0.8, 0.02f);
    EXPECT_NEAR(hand.transform().localScale().x, 1.0f, 0.02f);

    guide->nextBtn->Press();
    frame();
    EXPECT_FALSE(open(SceneCommonType::GuideView_ButtonClick));
    // Passing the guide does not press the page's button for the player.
    EXPECT_TRUE(trail.empty());
}

TEST_F(QZGuideViewTest, TheDailyBonusGuideShowsUntilItsNextControlIsPassed) {
    const std::string key = "had_show_GuideView_DailyBonus";
    QZGuideView_DailyBonus* guide = QZGuideView_DailyBonus::ShowView();
    ASSERT_NE(guide, nullptr);
    // Closing is not passing: the key stays unset, so the guide may come up again.
    guide->closeBtn->Press();
    frame();
    EXPECT_FALSE(open(SceneCommonType::GuideView_DailyBonus));
    EXPECT_FALSE(prefs->HasKey(key));

    guide = QZGuideView_DailyBonus::ShowView();
    ASSERT_NE(guide, nullptr);
    guide->nextBtn->Press();
    frame();
    EXPECT_FALSE(open(SceneCommonType::GuideView_DailyBonus));
    // Only the next control stores the mark; from then on ShowView returns null and opens nothing.
    EXPECT_EQ(prefs->GetInt(key, 0), 1);
    EXPECT_EQ(QZGuideView_DailyBonus::ShowView(), nullptr);
    EXPECT_FALSE(open(SceneCommonType::GuideView_DailyBonus));
}

}  // namespace
}  // namespace rewardtest
