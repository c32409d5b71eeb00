// SPDX-License-Identifier: MIT
#include "reward/games/scratch_card.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/tween.h"
#include "engine/ugui/animation.h"
#include "engine/ugui/graphic.h"
#include "framework/ui/screen_fit.h"
#include "games_fixture.h"
#include "reward/boxes/qz_reward_view.h"

namespace rewardtest {
namespace {

using catmerge::EraseMask;
using catmerge::QZScratcherView;
using catmerge::SceneType;
using catmerge::ScratchCardModel;
using engine::ugui::Texture2D;

// Tests the scratch card from single texels up to a whole paid round. EraseMask counts the opaque
// texels that the brush clears, and a repeating check ends the cover once enough are gone.
// QZScratcherView then plays the winning symbols, settles with the server and shows the reward
// popup. Closing that popup deals the next card while the round has one. A server answer must be
// set up before the sweep that triggers the request.
constexpr const char* kSettle = "/api/ad_rebate/finished";
constexpr const char* kPaid = R"({"code":0,"msg":"success","data":{"addCoin":1,"coin":1,"addBonus":0,"bonus":0}})";

// A 400 x 300 cover, opaque except for its left half when asked.
std::shared_ptr<Texture2D> cover(bool leftHalfClear = false) {
    auto tex = std::make_shared<Texture2D>(400, 300);
    tex->Fill(engine::Color{0.7f, 0.7f, 0.7f, 1});
    if (leftHalfClear)
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 200; ++x) tex->SetPixel(x, y, engine::Color{0.7f, 0.7f, 0.7f, 0});
    return tex;
}

class EraseMaskTest : public GamesTest {
protected:
    // Made once per test, so the rows of a table share one mask and rely on EraseInit to clear its
    // counts.
    EraseMask& mask() {
        if (!m_mask) m_mask = eng->createObject("Cover")->AddComponent<EraseMask>();
        return *m_mask;
    }
    void drag(EraseMask& m, engine::Vec2 at) {
        engine::ugui::PointerEventData data;
        data.position = at;
        m.OnDrag(data);
    }

private:
    EraseMask* m_mask = nullptr;
};

TEST_F(EraseMaskTest, TheBrushClearsACircleOfOpaqueTexelsOnceAndOnlyOnTheCover) {
    struct Case {
        bool leftHalfClear;
        engine::Vec2 at;
        float cleared;  // texels (i, j) of the cover with (i - x)^2 + (j - y)^2 <= 50^2
        bool centreCleared;
    };
    for (Case c : {Case{false, {0.5f, 0.5f}, 7832, true}, Case{true, {0.5f, 0.5f}, 4008, true},
                   Case{false, {190.5f, 0.5f}, 4812, false}, Case{false, {200.5f, 0.5f}, 0, false}}) {
        SCOPED_TRACE(c.at.x);
        EraseMask& m = mask();
        m.EraseInit(cover(c.leftHalfClear));
        // 400 x 300 = 120000, even for the cover whose left half is already clear.
        EXPECT_EQ(m.maxColorA, 120000) << "transparent texels count in the total";
        m.ClearAt(c.at.x, c.at.y);
        // The second touch at the same place finds nothing opaque left, so colorA must stay at the
        // count of the first.
        m.ClearAt(c.at.x, c.at.y);
        EXPECT_EQ(m.colorA, c.cleared);
        EXPECT_EQ(m.isStartEraser, c.cleared > 0) << "a touch off the cover does not start it";
        EXPECT_EQ(m.MyTex->GetPixel(200, 150).a, c.centreCleared ? 0 : 1);
    }
}

TEST_F(EraseMaskTest, TheCoverEndsAtTheFirstCheckThatRoundsToSeventyPercent) {
    struct Case {
        float cleared;
        bool ends;
    };
    // 83999 of 120000 is 69.9992 %, which rounds to 70.00; 83988 rounds to 69.99.
    for (Case c : {Case{84000, true}, Case{83999, true}, Case{83988, false}}) {
        SCOPED_TRACE(c.cleared);
        EraseMask& m = mask();
        // A row that ended the cover has hidden this shared object, so it is shown again before
        // the next row starts.
        m.gameObject().SetActive(true);
        m.EraseInit(cover());
        int ended = 0;
        auto id = m.eraserEndEvent.add([&ended] { ++ended; });
        // The first touch starts the repeating check. The count is overwritten afterwards with the
        // row's value, which saves scratching an exact number of texels.
        m.ClearAt(0.5f, 0.5f);
        EXPECT_TRUE(m.IsInvoking("getTransparentPercent"));
        m.colorA = c.cleared;
        // Long enough for the repeating check to run; the touch itself does not end the cover.
        advance(0.25);
        EXPECT_EQ(m.isEndEraser, c.ends);
        EXPECT_EQ(ended, c.ends ? 1 : 0);
        EXPECT_EQ(m.gameObject().activeSelf(), !c.ends) << "an ended cover is hidden";
        EXPECT_EQ(m.IsInvoking("getTransparentPercent"), !c.ends);
        // The listener holds a reference to this row's counter, which is gone when the row ends.
        m.eraserEndEvent.remove(id);
    }
}

TEST_F(EraseMaskTest, ADragStepJoinsItsPointsWithUpToTenSegments) {
    struct Case {
        float step;
        int points;
    };
    // There is one point more than segments: steps of 100, 500 and 10 give 8, 10 and 1 segments.
    // The longest step meets the limit, and even the shortest still gets a segment.
    for (Case c : {Case{100, 9}, Case{500, 11}, Case{10, 2}}) {
        SCOPED_TRACE(c.step);
        EraseMask& m = mask();
        m.EraseInit(cover());
        engine::ugui::PointerEventData press;
        press.position = {-150, 0};
        m.OnPointerDown(press);
        drag(m, {-150, 0});  // the first drag of a press only takes its point
        EXPECT_EQ(m.lastCurvePoints, 0);
        drag(m, {-150 + c.step, 0});
        EXPECT_EQ(m.lastCurvePoints, c.points);
        m.OnPointerUp(press);
        // Cleared by hand, because the next row expects 0 after its first drag.
        m.lastCurvePoints = 0;
    }
    auto curve = EraseMask::Beizier({0, 0}, {50, 100}, {100, 0}, 2);
    // Halfway along the curve the weights are 1/4, 1/2 and 1/4, so x is 25 + 25 = 50 and y is half
    // of 100.
    ASSERT_EQ(curve.size(), 3u);
    EXPECT_EQ(curve[1], (engine::Vec2{50, 50}));
}

TEST_F(EraseMaskTest, ALockedOrEndedCoverIgnoresTheFinger) {
    EraseMask& m = mask();
    m.EraseInit(cover());
    m.SetLock(true);
    engine::ugui::PointerEventData press;
    press.position = {0.5f, 0.5f};
    m.OnPointerDown(press);
    EXPECT_EQ(m.colorA, 0);
    m.SetLock(false);
    // Set directly, so the ended state is tested apart from the lock, which was just released.
    m.isEndEraser = true;
    m.OnPointerDown(press);
    EXPECT_EQ(m.colorA, 0);
}

class ScratchViewTest : public GamesTest {
protected:
    QZScratcherView* open() {
        ScratchCardModel::Instance().Show(nullptr);
        frame();
        return view<QZScratcherView>(SceneType::ScratchCard);
    }
    // Clears the whole cover of the current card, as a finger sweeping it.
    static void sweep(QZScratcherView& card) {
        EraseMask& m = *card.currentCard->scratchers;
        // The touches lie 50 apart and start 25 in from the edges, so no point of the cover is
        // more than about 35.4 from one. That is within the brush radius of 50, and the 48 touches
        // clear everything.
        for (float y = -125; y <= 125; y += 50)
            for (float x = -175; x <= 175; x += 50) m.ClearAt(x, y);
    }
    void watchAd() { adEvents({"loadShow", "playFinish", "rewardFinish", "close"}); }
};

TEST_F(ScratchViewTest, CardZeroHasThreeWinnersAndTheGreySymbolsOneToSix) {
    QZScratcherView* card = open();
    ASSERT_NE(card, nullptr);
    catmerge::CardLayout& layout = *card->currentCard->cardLayout;
    ASSERT_EQ(layout.items.size(), 9u);
    ASSERT_EQ(layout.randomImages.size(), 8u);
    // The layout is drawn at random, so it is repeated to make a rare wrong draw likely to show.
    for (int round = 0; round < 40; ++round) {
        layout.Layout(0);
        // A multiset keeps duplicates, so a grey symbol drawn twice would not match the expected
        // six.
        std::multiset<int> grey;
        for (const auto& item : layout.items) {
            const bool winner = item->cardId == 0;
            // Winners have no material of their own; the one on the other cells is what turns them
            // grey.
            EXPECT_EQ(item->cardIcon->material().empty(), winner);
            if (!winner) grey.insert(item->cardId);
        }
        EXPECT_EQ(layout.GetSameIdCount(0), 3);
        EXPECT_EQ(grey, (std::multiset<int>{1, 2, 3, 4, 5, 6})) << "symbol 7 is never drawn";
        EXPECT_NE(layout.items[8]->cardId, 0) << "the last cell is placed last, never a winner";
    }
}

TEST_F(ScratchViewTest, AnAdUnlocksTheCardTheFingerClearsItAndItPaysAndCloses) {
    QZScratcherView* card = open();
    ASSERT_NE(card, nullptr);
    EraseMask& mask = *card->currentCard->scratchers;
    EXPECT_TRUE(card->lockView->activeSelf());
    EXPECT_EQ(card->tipsText->text(), "Unlock this card");
    EXPECT_TRUE(mask.isLock);
    EXPECT_FALSE(card->guideView->activeSelf()) << "no guide while an ad is due";
    EXPECT_EQ(card->cardsLeftText->text(), "1");

    card->videoBtn->Press();
    adEvents({"loadFail"});
    // A failed ad gives the view back to the player but leaves the card locked, so the button can
    // be pressed again. The click is still reported, as unsuccessful.
    EXPECT_FALSE(card->isLockView);
    EXPECT_EQ(reported("scratch_buttom_click").at(0).at("is_sucessful"), "0");
    EXPECT_TRUE(mask.isLock);
    card->videoBtn->Press();
    watchAd();
    EXPECT_EQ(adPlacements(), (std::vector<std::string>{"ScratchCard", "ScratchCard"}));
    EXPECT_EQ(reported("scratch_buttom_click").at(1).at("is_sucessful"), "1");
    EXPECT_FALSE(card->lockView->activeSelf());
    EXPECT_FALSE(card->closeBtn->gameObject().activeSelf());
    EXPECT_FALSE(mask.isLock);
    // The guide appears in the frame after the unlock, not during the ad's own callback.
    frame();
    EXPECT_TRUE(card->guideView->activeSelf());
    EXPECT_TRUE(engine::tween::isTweening(&card->handObj->transform()));

    // Prepared before the sweep, because the finished card asks for its payment without further
    // input.
    answer(kSettle, kPaid);
    sweep(*card);
    EXPECT_FALSE(card->guideView->activeSelf());
    // The first scratch stores this key, and the second visit below relies on it to leave the
    // guide out.
    EXPECT_TRUE(prefs->HasKey(QZScratcherView::kGuideKey));
    EXPECT_EQ(reported("scratch_start").size(), 1u);
    // Gives the repeating check time to notice the cleared cover and finish the card.
    advance(0.25);
    auto finished = reported("scartch_finished");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].at("cards_num"), "0");
    EXPECT_EQ(finished[0].at("page_name"), "scratchcard");
    // Input is blocked while the three winning symbols play, so the player cannot act on a card
    // that is about to pay.
    EXPECT_TRUE(card->isLockView);
    int playing = 0;
    for (const auto& item : card->currentCard->cardLayout->items)
        playing += item->ani && item->ani->isPlaying() ? 1 : 0;
    EXPECT_EQ(playing, 3);
    ASSERT_TRUE(pumpUntil([&] { return catmerge::QZRewardView::Live() != nullptr; }));
    EXPECT_FALSE(shown(SceneType::ScratchCard)) << "the round of one card is used up";
    EXPECT_EQ(requests(kSettle), 1);

    // Scratched once: the guide never shows again.
    catmerge::QZRewardView::Live()->CloseView();
    card = open();
    ASSERT_NE(card, nullptr);
    card->videoBtn->Press();
    watchAd();
    frame();
    EXPECT_FALSE(card->guideView->activeSelf());
}

TEST_F(ScratchViewTest, ClosingTheRewardPopupDealsTheNextCardOfALargerRound) {
    // Show is called without the frame that open() adds, so the round can be replaced before the
    // view first reads it.
    ScratchCardModel::Instance().Show(nullptr);
    // A round of three cards without an ad gate.
    ScratchCardModel::Instance().commonData->ads = catmerge::KDAds{3, 3, 0, 0, 0, 0, 0};
    frame();
    auto* card = view<QZScratcherView>(SceneType::ScratchCard);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->cardsLeftText->text(), "3");
    // Kept only to compare identity: after the deal the view must hold the other card object.
    catmerge::ScratcherCard* first = card->currentCard.get();
    answer(kSettle, kPaid);
    sweep(*card);
    ASSERT_TRUE(pumpUntil([&] { return catmerge::QZRewardView::Live() != nullptr; }));
    EXPECT_TRUE(shown(SceneType::ScratchCard));
    // The next card is not dealt while the popup is open; closing it is what moves the index.
    EXPECT_EQ(card->curCardIndex, 0);

    catmerge::QZRewardView::Live()->closeBtn->Press();
    frame();
    EXPECT_TRUE(card->isLockView);
    EXPECT_EQ(card->curCardIndex, 1);
    EXPECT_EQ(card->nextCardIndex, 2);
    EXPECT_NE(card->currentCard.get(), first) << "the cards swapped places";
    // Lets the deal finish. Until then the view is blocked, although both indexes have already
    // moved on.
    advance(1.1);
    EXPECT_FALSE(card->isLockView);
    EXPECT_EQ(card->currentCard->cardLayout->awardId, 1);
    EXPECT_EQ(card->currentCard->cardLayout->GetSameIdCount(1), 3);
    EXPECT_FALSE(card->currentCard->scratchers->isLock);
    // The dealt card starts with an untouched cover and no lock, as this round asks for no ad. One
    // of three cards is used, so 2 are left.
    EXPECT_EQ(card->currentCard->scratchers->colorA, 0);
    EXPECT_EQ(card->cardsLeftText->text(), "2");
    EXPECT_NEAR(card->currentCard->transform().localScale().x, 1, 1e-4);
    EXPECT_NEAR(card->nextCard->transform().localScale().x, QZScratcherView::kNextScale, 1e-4);
}

TEST_F(ScratchViewTest, CardNumbersBeyondThePicturesStartOverAtTheFirst) {
    QZScratcherView* card = open();
    ASSERT_NE(card, nullptr);
    catmerge::ScratcherCard& current = *card->currentCard;
    // There are eight symbol pictures, so card 9 wraps to 9 - 8 = 1. The cover picture and the
    // award must land on the same index, or the card would show one prize and count another.
    current.Layout(9, true);
    EXPECT_EQ(current.scratchers->tex, current.cards[1]);
    EXPECT_EQ(current.cardLayout->awardId, 1);
    EXPECT_EQ(current.cardLayout->GetSameIdCount(1), 3);
}

}  // namespace
}  // namespace rewardtest
