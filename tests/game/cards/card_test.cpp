// SPDX-License-Identifier: MIT
#include "game/cards/card.h"

#include "../main/main_fixture.h"
#include "engine/gui/controller.h"

namespace maintest {
namespace {

namespace gui = engine::gui;
using catmerge::Card;
using catmerge::CardModel;

class CardTest : public MainTest {
protected:
    // The table gives one record to each of the two item types used below: 1003 with the icon
    // piece3 and 1 with icon_jinbi. The amounts test expects these icons on the card's front.
    CardTest()
        : MainTest(
              R"({"s1": {"id": "s1", "type": 1003, "popDlg": 0, "name": "Piece", "model": "", "icon": "piece3"},)"
              R"( "s2": {"id": "s2", "type": 1, "popDlg": 0, "name": "Gold", "model": "", "icon": "icon_jinbi"}})") {
        // Registration has to precede CreateObject, since the extension decides which class the
        // package item is built as. Without it the cell would be a plain component and not a Card.
        Card::registerExtension();
        gui::UIPackage::AddPackage(Card::kPackagePath);
        cell = gui::UIPackage::CreateObject(Card::kPackageName, Card::kCellItem)->as<gui::GComponent>();
        gui::GRoot::inst()->addChild(cell);
        model = cell->displayObject()->AddComponent<CardModel>();
        card = model->GetCardObj();
    }

    gui::GComponent* cell = nullptr;
    CardModel* model = nullptr;
    Card* card = nullptr;
};

TEST_F(CardTest, PackageItemIsBuiltAsACardWithItsFrontHidden) {
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->opened());
    EXPECT_TRUE(card->_back->visible());
    EXPECT_NE(card->shake, nullptr);
}

TEST_F(CardTest, TurnTwiceInQuickSuccessionTurnsOnce) {
    int ends = 0;
    model->Turn([&ends](const std::any&) { ++ends; });
    step(0.05);
    // This call comes 0.05 s into the first turn and is dropped together with its callback. Both
    // callbacks raise the same counter, so 1 at the end shows that one ran. A second turn would
    // also have closed the card again.
    model->Turn([&ends](const std::any&) { ++ends; });
    step(1.0);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(card->opened());
    EXPECT_FALSE(card->_back->visible());
    // The turn is half a revolution: the back ends at 180 degrees and hidden, the front at 0 and
    // facing the player.
    EXPECT_FLOAT_EQ(card->backRotationY(), 180);
    EXPECT_FLOAT_EQ(card->frontRotationY(), 0);
    // After the opening the badge shows and the sparkle is hosted.
    step(0.5);
    EXPECT_TRUE(card->tag->visible());
    EXPECT_FLOAT_EQ(card->tag->scaleX(), 1);
    EXPECT_TRUE(card->m_effect);

    // A second turn closes it again.
    model->Turn({});
    step(1.0);
    EXPECT_FALSE(card->opened());
    EXPECT_FALSE(card->tag->visible());
}

// One row per game id, naming the single background child that the opened card should show.
struct BgCase {
    int gameId;
    const char* shown;  // nullptr: no front background
};

class CardBgTest : public CardTest, public ::testing::WithParamInterface<BgCase> {};

TEST_P(CardBgTest, OpeningShowsTheFrontBackgroundOfTheGame) {
    model->setGameId(GetParam().gameId);
    EXPECT_EQ(card->gameId, GetParam().gameId);
    model->Turn({});
    step(1.0);
    for (const char* name : {"n6", "n10", "n11"}) {
        // The null check comes first because a std::string must not be compared with a null
        // pointer. For game 3 it makes the expectation false for all three names, so each
        // background must be hidden.
        const bool expected = GetParam().shown != nullptr && std::string(name) == GetParam().shown;
        EXPECT_EQ(card->getChild(name)->visible(), expected) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CardBgTest,
                         ::testing::Values(BgCase{0, "n11"}, BgCase{1, "n10"}, BgCase{2, "n6"}, BgCase{3, nullptr}));

TEST_F(CardTest, SettingOpenedDuringATurnStopsItWithoutFinishing) {
    int ends = 0;
    model->Turn([&ends](const std::any&) { ++ends; });
    step(0.05);
    // Makes sure that the turn is still running; otherwise setOpened would have nothing to
    // interrupt and the test would prove nothing.
    ASSERT_TRUE(card->turning());
    card->setOpened(true);
    EXPECT_FALSE(card->turning());
    EXPECT_TRUE(card->opened());
    EXPECT_FALSE(card->_back->visible());
    // A full second is longer than a turn takes, so a tween left running would have called the
    // callback by now. The count of 0 shows that setOpened jumps to the end state and drops the
    // callback.
    step(1.0);
    EXPECT_EQ(ends, 0);
}

TEST_F(CardTest, AmountsFillThePageOfTheirKind) {
    gui::GComponent* amount = model->rewardAmountComp.get();
    ASSERT_NE(amount, nullptr);
    // The type and the flag change together: type 1 with false selects the "item" page and writes
    // to n2, type 1003 with true selects "fragment" and writes to n1. The item's text fields are
    // empty, so the icon comes from the table record of its type.
    model->setData(catmerge::Item{1, "", "", 2}, false);
    EXPECT_EQ(amount->getController("type")->selectedPage(), "item");
    EXPECT_EQ(amount->getChild("n2")->text(), "2");
    EXPECT_EQ(card->_front->icon(), "ui://Common/icon_jinbi");

    model->setData(catmerge::Item{1003, "", "", 1}, true);
    EXPECT_EQ(amount->getController("type")->selectedPage(), "fragment");
    EXPECT_EQ(amount->getChild("n1")->text(), "1");
    EXPECT_EQ(card->_front->icon(), "ui://Common/piece3");
}

TEST_F(CardTest, ShowAndHide) {
    model->ShowOrHideCard(false);
    model->ShowOrHideAmount(false);
    EXPECT_FALSE(card->visible());
    EXPECT_FALSE(model->rewardAmountComp->visible());
}

}  // namespace
}  // namespace maintest
