// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <any>
#include <string>

#include "engine/gui/package.h"
#include "engine/gui/panel.h"
#include "framework/node/glayout.h"
#include "game/board/board_fixture.h"
#include "game/guide/new_people_guide.h"
#include "guide_fixture.h"

namespace guidetest {
namespace {

namespace gui = engine::gui;
using catmerge::EventType;
using catmerge::Guide;
using catmerge::NewPeopleGuide;

// The main screen's object as the scene holds it: the panel, the board and
// the tutorial beside it.
class TutorialTest : public WithGuide<boardtest::BoardTest> {
protected:
    void makeMain(std::initializer_list<std::pair<int, int>> before = {}) {
        gui::UIPackage::AddPackage("game/img/Game");
        auto* go = engine::GameObject::create("MainScene");
        auto* uiPanel = go->AddComponent<gui::UIPanel>("Game", "GameScene");
        auto [scene, b, t] = go->AddComponents<catmerge::GScene, catmerge::GameModule, NewPeopleGuide>();
        scene->m_panel = engine::Ref<gui::GComponent>(uiPanel->createUI());
        board = b;
        tutorial = t;
        // Seats taken in an earlier run, as the board loads them.
        for (auto [id, level] : before) {
            catmerge::SeatData d;
            d.id = id;
            d.catId = level;
            prefs->SetString("Seat_" + std::to_string(id), d.toJson());
        }
        eng->tick(0.0f);
        eng->tick(0.02f);
    }

    engine::Rect cellRect(int id) { return board->seatAt(id)->UIObj->globalBounds(); }

    static bool covers(const engine::Rect& outer, const engine::Rect& inner) {
        const float eps = 0.5f;
        return outer.x <= inner.x + eps && outer.y <= inner.y + eps &&
               outer.x + outer.width >= inner.x + inner.width - eps &&
               outer.y + outer.height >= inner.y + inner.height - eps;
    }

    NewPeopleGuide* tutorial = nullptr;
};

TEST_F(TutorialTest, FreshInstallWalksThroughTheThreeSteps) {
    buildRoot();
    makeMain();
    // Two level-1 cats on the first free seats, the merge step queued first.
    EXPECT_EQ(board->seatAt(0)->Data().catId, 1);
    EXPECT_EQ(board->seatAt(1)->Data().catId, 1);
    EXPECT_EQ(tutorial->startupTasks.size(), 3u);
    EXPECT_FALSE(Guide::IsOpenGuide());
    run(0.4f);
    Guide* g = Guide::Current();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->currentParam().effType, 1);
    EXPECT_EQ(g->currentParam().guideTipKey, "slide_merge");
    EXPECT_TRUE(covers(g->mask2->globalBounds(), cellRect(0)));
    EXPECT_TRUE(covers(g->mask2->globalBounds(), cellRect(1)));

    // The merge ends the step: 1 is saved, the generator step follows.
    drop(0, board->cellCentre(1));
    EXPECT_EQ(board->seatAt(1)->Data().catId, 2);
    EXPECT_EQ(store().GetGuideStep(), 1);
    EXPECT_EQ(prefs->GetInt("guideStep"), 1);
    EXPECT_FALSE(Guide::IsOpenGuide());
    run(0.4f);
    g = Guide::Current();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->currentParam().effType, 2);
    EXPECT_EQ(g->currentParam().guideTipKey, "speed_up");
    EXPECT_EQ(g->mask2->globalBounds(), board->GetRefreshBtnObj()->globalBounds());

    // A tap on the generator through the hole.
    stage().tapObject(board->GetRefreshBtnObj());
    EXPECT_EQ(store().GetGuideStep(), 2);
    run(0.4f);
    g = Guide::Current();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->currentParam().guideTipKey, "tips_buy");
    EXPECT_EQ(g->currentParam().effType, 0);
    EXPECT_EQ(g->mask2->globalBounds(), board->GetBuyBtnObj()->globalBounds());

    catmerge::DataPresenter_ConbineCat::AddCatCoin(store(), 1000);
    stage().tapObject(board->GetBuyBtnObj());
    EXPECT_EQ(store().GetGuideStep(), 3);
    run(1.0f);
    EXPECT_FALSE(Guide::IsOpenGuide());
    EXPECT_TRUE(tutorial->startupTasks.empty());
}

// The merge step points at the cats it placed, not at seats 0 and 1.
TEST_F(TutorialTest, MergeStepFollowsThePlacedCats) {
    buildRoot();
    makeMain({{0, 7}, {1, 9}, {2, 7}});
    ASSERT_EQ(tutorial->rewardSeats(), (std::vector<int>{3, 4}));
    EXPECT_EQ(board->seatAt(3)->Data().catId, 1);
    EXPECT_EQ(board->seatAt(4)->Data().catId, 1);
    run(0.4f);
    Guide* g = Guide::Current();
    ASSERT_NE(g, nullptr);
    const engine::Rect hole = g->mask2->globalBounds();
    EXPECT_TRUE(covers(hole, cellRect(3)));
    EXPECT_TRUE(covers(hole, cellRect(4)));
    EXPECT_FALSE(covers(hole, cellRect(0)));
    // The finger slides from the first placed cat to the second.
    EXPECT_EQ(g->currentParam().waitClickPos, engine::Vec2(cellRect(3).x, cellRect(3).y));
    EXPECT_EQ(g->currentParam().waitClickPos2, engine::Vec2(cellRect(4).x, cellRect(4).y));
}

TEST_F(TutorialTest, ResumesAtTheSavedStep) {
    struct Case {
        int step;
        std::size_t queued;
    };
    for (const Case& c : {Case{1, 2}, Case{2, 1}, Case{3, 0}}) {
        SCOPED_TRACE(c.step);
        restart();
        store().SetGuideStep(c.step);
        makeMain();
        EXPECT_EQ(tutorial->startupTasks.size(), c.queued);
        EXPECT_TRUE(tutorial->rewardSeats().empty());
        for (auto* s : board->AllSeats()) EXPECT_LE(s->Data().catId, 0);
        run(0.4f);
        EXPECT_EQ(Guide::IsOpenGuide(), c.queued > 0);
        if (c.step == 1) {
            EXPECT_EQ(Guide::Current()->currentParam().guideTipKey, "speed_up");
        }
        if (c.step == 2) {
            EXPECT_EQ(Guide::Current()->currentParam().guideTipKey, "tips_buy");
        }
    }
}

TEST_F(TutorialTest, WaitsWhileARewardDialogIsOpen) {
    buildRoot();
    catmerge::Player::sdkDialogNum = 1;
    makeMain();
    run(2.0f);
    EXPECT_FALSE(Guide::IsOpenGuide());
    // Checked again every 0.3 s: open at most one wait and the delay later.
    catmerge::Player::sdkDialogNum = 0;
    run(0.4f);
    EXPECT_TRUE(Guide::IsOpenGuide());
}

// Another overlay (the auto-merge button's) holds the step back too; closing
// it is not mistaken for the tutorial's move.
TEST_F(TutorialTest, WaitsForAnotherOverlayToClose) {
    buildRoot();
    makeMain();
    catmerge::GNode::OpenGuide(board->mRoot.get(), "guide1", catmerge::GuideParam{});
    run(1.0f);
    EXPECT_EQ(Guide::openGuideCount, 1);
    EXPECT_EQ(Guide::Current()->currentParam().guideTipKey, std::nullopt);
    Guide::Current()->closeGuide();
    EXPECT_EQ(store().GetGuideStep(), 0);
    run(0.4f);
    ASSERT_EQ(Guide::openGuideCount, 1);
    EXPECT_EQ(Guide::Current()->currentParam().guideTipKey, "slide_merge");
}

}  // namespace
}  // namespace guidetest
