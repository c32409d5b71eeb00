// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "framework/node/event_type.h"
#include "game/dialogs/com_reward2_dialog.h"
#include "game/dialogs/exchange_fixture.h"
#include "game/dialogs/game_object_exchange_dialog.h"
#include "game/main/fly_eff.h"

namespace dialogstest {
namespace {

using catmerge::ComReward2Dialog;
using catmerge::EventType;
using catmerge::GameObjectExchangeDialog;
using catmerge::SetInfoDialog;
using Submit = SetInfoDialog::Submit;

constexpr int kPack = 1034;  // game 2's first item: 5 fragments
constexpr int kSuit = 1035;  // its second: 10

class ItemPageTest : public ExchangeTest {
protected:
    // Reads the engine's wall clock, which moves on with step, so stamps and expected labels share
    // one time source and the tests do not depend on real time.
    std::int64_t now() const { return eng->wallClock().nowSeconds(); }
    // Walks from the row to its exchange button to the text inside it; a gap anywhere on that path
    // gives "?", which matches no expected label.
    std::string label(GameObjectExchangeDialog* page, int index) {
        engine::gui::GComponent* r = row(page, index);
        auto* button = r ? r->getChildAs<engine::gui::GComponent>("exchange") : nullptr;
        engine::gui::GObject* n1 = button ? button->getChild("n1") : nullptr;
        return n1 ? n1->text() : std::string("?");
    }
    std::string progress(GameObjectExchangeDialog* page, int index) {
        engine::gui::GComponent* r = row(page, index);
        return r && r->getChild("progressText") ? r->getChild("progressText")->text() : std::string("?");
    }
    // The combined reward dialog's claim as it pushes it: one flight from the screen centre.
    void land(int type, float amount) {
        catmerge::GiftData gift;
        gift.item = catmerge::Item{type, {}, {}, amount};
        gift.tag = -1;
        // The event starts the flight and does not credit anything itself. The item page has to be
        // open to receive it.
        catmerge::GNode::pushEv(EventType::EV_EXCHANGE_REWARD_FLYEFF, gift);
    }
};

// The cooldown lasts 300 seconds from the stamp and the label shows what is left. One second after
// the stamp 299 remain: 4 full minutes are 240, leaving 59, hence "04:59".
TEST_F(ItemPageTest, TheCooldownLabelCountsDownFromTheStampAndReturnsToGetAt300Seconds) {
    EXPECT_EQ(GameObjectExchangeDialog::getMinute(299), "04:59");
    EXPECT_EQ(GameObjectExchangeDialog::getMinute(5), "00:05");
    EXPECT_EQ(GameObjectExchangeDialog::getMinute(600), "10:00");

    store().setDebrisTimeData(kPack, now() - 1);
    GameObjectExchangeDialog* page = open<GameObjectExchangeDialog>();
    ASSERT_NE(page, nullptr);
    // m_type is a zero-based position among the games, not a game ID.
    EXPECT_EQ(page->m_type, 1) << "the second game's page";
    EXPECT_EQ(progress(page, 0), "0/5");
    EXPECT_EQ(label(page, 0), "04:59") << "drawn 1 s after the stamp";
    EXPECT_EQ(label(page, 1), "Get") << "no stamp: no cooldown";
    step(1.0);
    EXPECT_EQ(label(page, 0), "04:58") << "the once-a-second tick";
    struct Case {
        std::int64_t elapsed;
        const char* label;
    } cases[] = {{1, "04:59"}, {299, "00:01"}, {300, "Get"}, {301, "Get"}};
    for (const Case& c : cases) {
        store().setDebrisTimeData(kPack, now() - c.elapsed);
        // Reads the stamp afresh and redraws the labels at once, so no step is needed. The rows
        // cover both sides of the limit: 299 seconds elapsed leave 1 and show "00:01", while 300
        // leave none and show "Get".
        page->startCountDown();
        EXPECT_EQ(label(page, 0), c.label) << c.elapsed;
    }
}

TEST_F(ItemPageTest, AClaimLandsOnTheRowStampsTheTypeAndTheNextPressReadsTheNewStamp) {
    GameObjectExchangeDialog* page = open<GameObjectExchangeDialog>();
    ASSERT_NE(page, nullptr);
    press(page, 0);
    ComReward2Dialog* claim = find<ComReward2Dialog>();
    ASSERT_NE(claim, nullptr) << "no stamp yet: the free claim opens";
    EXPECT_EQ(claim->data.items.at(0).type, kPack);
    // Closed without claiming, so the reward that land sends next is the only one in play.
    claim->closeDialog();
    step(0.1);

    land(kPack, 1);
    EXPECT_EQ(store().getItemAmount(kPack), 0) << "credited when the flight lands, not before";
    step(3.0);
    EXPECT_EQ(store().getItemAmount(kPack), 1);
    // The stamp is set when the flight lands, not when it starts. Of the 3 seconds stepped, about
    // one goes to the flight, so the stamp is 2 seconds old here and the label shows 300 - 2 = 298
    // seconds, "04:58".
    EXPECT_EQ(store().getDebrisTimeData(kPack), now() - 2);
    EXPECT_EQ(progress(page, 0), "1/5");
    EXPECT_EQ(label(page, 0), "04:58");

    // The row was drawn before the stamp; its press must still see the cooldown.
    press(page, 0);
    // The press must look up the stamp when it happens. A state remembered from the first drawing
    // would still say "free" and hand out a second claim.
    EXPECT_EQ(find<ComReward2Dialog>(), nullptr);
}

// The page closes 0.1 seconds into the flight, well before it would land. Closing has to settle
// what is still in the air, both the amount and the stamp: without the first the player loses the
// reward, without the second the cooldown is skipped.
TEST_F(ItemPageTest, AFlightCutShortByThePageClosingIsStillCredited) {
    GameObjectExchangeDialog* page = open<GameObjectExchangeDialog>();
    ASSERT_NE(page, nullptr);
    press(page, 0);
    if (auto* claim = find<ComReward2Dialog>()) claim->closeDialog();
    step(0.1);
    land(kPack, 2);
    step(0.1);
    page->closeDialog();
    step(0.1);
    EXPECT_EQ(store().getItemAmount(kPack), 2);
    EXPECT_GT(store().getDebrisTimeData(kPack), 0);
}

TEST_F(ItemPageTest, ARedemptionSpendsTheFragmentsOnceRecordsThemAndCountsTheRedeem) {
    store().AddItemDataByType(kPack, 5);
    // Starting from 1 makes this the second redemption, the case in which EV_REDEEM must stay
    // unsent. The probe is set up before the page opens so that it hears everything the page
    // sends.
    store().SetRedeemTimes(1);  // the cash-out page's exchange came first
    auto* heard = probe({EventType::EV_REDEEM});
    GameObjectExchangeDialog* page = open<GameObjectExchangeDialog>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(label(page, 0), "Redeem") << "a balance equal to the need offers the redemption";
    press(page, 0);
    SetInfoDialog* form = find<SetInfoDialog>();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->isWithdrawMoney);
    // The click is fired at the button itself, since a tap at its position would go to the form
    // covering it. The page must ignore it while a form is open.
    stage->fireClick(exchangeButton(page, 1));  // behind the form: nothing
    EXPECT_EQ(find<SetInfoDialog>(), form);
    EXPECT_EQ(fill("Gamer01", "Gamer01"), Submit::Done);

    // Checked without a step in between: fill presses the button directly, and the spending, the
    // record and the count are all done by the time it returns.
    EXPECT_EQ(store().getItemAmount(kPack), 0);
    auto records = history();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, kPack);
    // An item redemption writes the fragment type into both type fields and leaves the amount at
    // 0; the name and icon tell the history what was redeemed.
    EXPECT_EQ(records[0].withdrawType, kPack);
    EXPECT_EQ(records[0].amount, 0);
    EXPECT_EQ(records[0].icon, "ui://Common/i1");
    EXPECT_EQ(records[0].name, "Pack");
    EXPECT_TRUE(heard->heard.empty()) << "not the first redemption of all";
    EXPECT_EQ(store().GetRedeemTimes(), 2);
    EXPECT_EQ(label(page, 0), "Get") << "drawn anew: the free claim again";
    EXPECT_EQ(progress(page, 0), "0/5");
}

// The balance is checked twice, once when the row is pressed and again when the form completes.
// Ten fragments open the form, one is then taken away, and 9 no longer cover the need of 10. The
// result is Closed instead of Done, and the 9 fragments, the history and the redeem count all stay
// as they were.
TEST_F(ItemPageTest, ARedemptionWhoseFragmentsWentMeanwhileRecordsNothing) {
    store().AddItemDataByType(kSuit, 10);
    GameObjectExchangeDialog* page = open<GameObjectExchangeDialog>();
    ASSERT_NE(page, nullptr);
    press(page, 1);
    ASSERT_NE(find<SetInfoDialog>(), nullptr);
    store().AddItemDataByType(kSuit, -1);
    EXPECT_EQ(fill("Gamer01", "Gamer01"), Submit::Closed);
    EXPECT_EQ(store().getItemAmount(kSuit), 9);
    EXPECT_TRUE(history().empty());
    EXPECT_EQ(store().GetRedeemTimes(), 0);
}

TEST_F(ItemPageTest, WithFewerThanTwoGamesThePageOpensOnTheFirst) {
    // The lookup result is dereferenced unchecked, so game 1 must be in the table loaded at this
    // point; the table is emptied only further down.
    store().setUserChooseGame({*root->configMgr->getSupportGameById(1)});
    GameObjectExchangeDialog* page = open<GameObjectExchangeDialog>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_type, 0);
    EXPECT_EQ(page->m_head_tab->selectedIndex(), 0);
    ASSERT_NE(row(page, 0), nullptr);
    // "Gem" is the item of game 1, which proves that the rows follow the chosen game and not just
    // the tab index.
    EXPECT_EQ(row(page, 0)->getChild("name")->text(), "Gem");

    // With no games configured and none chosen there is nothing to page through; the page must
    // still open, with position 0 and an empty list.
    useTable(R"({"games": {}, "offers": {}, "items": {}})");
    store().setUserChooseGame({});
    GameObjectExchangeDialog* empty = open<GameObjectExchangeDialog>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_type, 0);
    EXPECT_EQ(empty->m_content_list->numItems(), 0);
}

}  // namespace
}  // namespace dialogstest
