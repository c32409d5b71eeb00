// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "framework/node/event_type.h"
#include "framework/state/items.h"
#include "game/board/params.h"
#include "game/dialogs/exchange_fixture.h"
#include "game/dialogs/tools_withdrawash_dialog.h"
#include "game/guide/guide.h"

namespace dialogstest {
namespace {

using catmerge::EventType;
using catmerge::SetInfoDialog;
using catmerge::ToolsWithdrawashDialog;
using catmerge::ValueChange;
using Submit = SetInfoDialog::Submit;

// Checks the cash-out page and the form it opens: which offers can be pressed, what a completed
// exchange deducts and records, and when the tutorial overlay appears. Pressing an offer opens the
// form but takes nothing; the price is paid when the form is filled and the balance still covers
// it. That completion also adds a history record, raises the redeem count and sends the change
// events. The tutorial is marked as finished for each test, and the tests about it turn that mark
// off before they open the page.
class CashOutPageTest : public ExchangeTest {
protected:
    // The tutorial overlay is tested on its own; elsewhere it would cover the rows.
    CashOutPageTest() { store().SetGuide1Finish(true); }

    // Both balances are set before the page opens, so its rows are first drawn with them. Leaving
    // out money sets it to 0.
    ToolsWithdrawashDialog* openPage(float gold, float money = 0) {
        store().SetGold(gold);
        store().SetMoney(money);
        return open<ToolsWithdrawashDialog>();
    }
};

TEST_F(CashOutPageTest, APriceEqualToTheBalanceEnablesTheButtonAndOneLessDisablesIt) {
    struct Case {
        float gold, money;
        // The first offer costs 2000 gold and the second 2.5 money, so 1999 and 2.49 are just
        // short. The last case shows that each offer looks at its own currency.
        bool goldOffer, moneyOffer;
    } cases[] = {{2000, 2.5f, true, true}, {1999, 2.49f, false, false}, {5000, 0, true, false}};
    for (const Case& c : cases) {
        ToolsWithdrawashDialog* page = openPage(c.gold, c.money);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->m_type, 1) << "the page opens on the second tab";
        EXPECT_EQ(exchangeButton(page, 0)->enabled(), c.goldOffer) << c.gold;
        EXPECT_EQ(exchangeButton(page, 1)->enabled(), c.moneyOffer) << c.money;
        // The page is closed before the next balances are set, so each case gets a page drawn from
        // its own figures.
        page->closeDialog();
        step(0.1);
    }
}

TEST_F(CashOutPageTest, AnExchangeDeductsThePriceOnceRecordsItAndTheFirstOfAllPushesRedeem) {
    auto* heard = probe({EventType::EV_GOLD_CHANGE, EventType::EV_MONEY_CHANGE, EventType::EV_REDEEM});
    ToolsWithdrawashDialog* page = openPage(4500, 3);
    ASSERT_NE(page, nullptr);
    // The probe was listening while the balances were set and the page opened; clearing it leaves
    // just what the exchange sends.
    heard->heard.clear();

    press(page, 0);
    SetInfoDialog* form = find<SetInfoDialog>();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->isWithdrawMoney) << "withdrawType 22 asks for a game ID";
    EXPECT_EQ(store().GetGold(), 4500) << "nothing is paid before the form is filled";
    EXPECT_EQ(fill("Player42", "Player42"), Submit::Done);
    EXPECT_EQ(form->onRedeemPress(), Submit::Closed) << "the recorded form's button closes it";
    step(0.1);

    // 4500 less 2000. What is left still covers the price, so the redrawn button below stays
    // enabled.
    EXPECT_EQ(store().GetGold(), 2500);
    // The order matters: the gold change is heard first and EV_REDEEM after it, so a listener to
    // the latter finds the balance already lowered.
    ASSERT_EQ(heard->heard.size(), 2u);
    EXPECT_EQ(heard->heard[0].type, EventType::EV_GOLD_CHANGE);
    EXPECT_FLOAT_EQ(std::any_cast<ValueChange>(heard->heard[0].payload).changeValue, -2000);
    EXPECT_EQ(heard->heard[1].type, EventType::EV_REDEEM);
    auto records = history();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, 22);
    EXPECT_EQ(records[0].withdrawType, 22);
    EXPECT_FLOAT_EQ(records[0].amount, 100);
    EXPECT_EQ(records[0].name, "100 coins");
    EXPECT_EQ(records[0].icon, "ui://withdrawash/m2") << "the currency of the current tab's game";
    EXPECT_EQ(records[0].date.size(), 19u);
    EXPECT_TRUE(exchangeButton(page, 0)->enabled()) << "rows drawn anew with 2500 gold";

    // A money offer asks for an e-mail address and lowers money exactly; no second EV_REDEEM.
    heard->heard.clear();
    press(page, 1);
    ASSERT_NE(find<SetInfoDialog>(), nullptr);
    EXPECT_TRUE(find<SetInfoDialog>()->isWithdrawMoney);
    EXPECT_EQ(fill("cat.lover@mail.example.com", "cat.lover@mail.example.com"), Submit::Done);
    // 3 less 2.5 leaves 0.5.
    EXPECT_FLOAT_EQ(store().GetMoney(), 0.5f);
    // Just the money change this time: EV_REDEEM belongs to the first exchange of all, not to the
    // first in each currency.
    ASSERT_EQ(heard->heard.size(), 1u);
    EXPECT_EQ(heard->heard[0].type, EventType::EV_MONEY_CHANGE);
    EXPECT_EQ(store().GetRedeemTimes(), 2);
    EXPECT_EQ(history().size(), 2u);
    EXPECT_EQ(history()[1].type, 23);
}

TEST_F(CashOutPageTest, TheCompletionChecksTheBalanceAgainAndNeverGoesBelowZero) {
    ToolsWithdrawashDialog* page = openPage(2000);
    ASSERT_NE(page, nullptr);
    // The button is enabled because 2000 equals the price, so the form opens and the refusal has
    // to come later, at completion.
    press(page, 0);
    SetInfoDialog* form = find<SetInfoDialog>();
    ASSERT_NE(form, nullptr);
    // The balance drops while the form is open (a sync from the reward layer).
    store().SetGold(1500);
    // Well-formed input is refused because 1500 no longer covers 2000. Deducting anyway would
    // leave -500, so the balance, the history and the redeem count must all stay as they were.
    EXPECT_EQ(fill("abc", "abc"), Submit::Closed);
    step(0.1);
    EXPECT_EQ(store().GetGold(), 1500);
    EXPECT_TRUE(history().empty());
    EXPECT_EQ(store().GetRedeemTimes(), 0);
    EXPECT_EQ(find<SetInfoDialog>(), nullptr) << "the refused form closes";
    EXPECT_EQ(toasts(), std::vector<std::string>{"Your balance no longer covers this exchange"});
}

TEST_F(CashOutPageTest, TheExchangeButtonsDoNothingWhileAFormIsOpen) {
    // Both balances cover their offers, so it is the open form that stops the clicks and not a
    // disabled button.
    ToolsWithdrawashDialog* page = openPage(9000, 5);
    ASSERT_NE(page, nullptr);
    press(page, 0);
    SetInfoDialog* first = find<SetInfoDialog>();
    ASSERT_NE(first, nullptr);
    // Clicks that reach the page's buttons behind the form (no finger can) open nothing.
    stage->fireClick(exchangeButton(page, 1));
    stage->fireClick(exchangeButton(page, 0));
    step(0.1);
    EXPECT_EQ(find<SetInfoDialog>(), first);
    // The page and its one form. Finding the same form again would not by itself rule out a second
    // one in the queue.
    EXPECT_EQ(layer->openDialogs().size(), 2u);
    EXPECT_EQ(fill("abc", "abc"), Submit::Done);
    EXPECT_EQ(store().GetGold(), 7000) << "one form, one deduction";
}

TEST_F(CashOutPageTest, TheTutorialOpensOnceMovesOnAtTheExchangeAndClosesWithThePage) {
    // Undoes the mark set by the fixture's constructor, which would otherwise keep the tutorial
    // from opening.
    store().SetGuide1Finish(false);
    ToolsWithdrawashDialog* page = openPage(2500);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->guide(), nullptr);
    EXPECT_EQ(catmerge::Guide::openGuideCount, 1);
    EXPECT_TRUE(page->guide()->currentParam().nextGuide) << "step 1 waits on the first offer";

    // Opening the form is enough to move the tutorial on; the exchange is completed afterwards.
    press(page, 0);
    EXPECT_FALSE(page->guide()->currentParam().nextGuide) << "the exchange moved it to the close button";
    EXPECT_EQ(fill("abc", "abc"), Submit::Done);
    find<SetInfoDialog>()->closeDialog();
    step(0.6);  // the rows drawn anew and scrolled: no second overlay
    EXPECT_EQ(catmerge::Guide::openGuideCount, 1);
    // The tutorial counts as finished when the page closes, not when the exchange is done.
    EXPECT_FALSE(store().GetGuide1Finish());

    stage->tapObject(page->m_close.get());
    step(0.1);
    EXPECT_EQ(find<ToolsWithdrawashDialog>(), nullptr);
    EXPECT_EQ(catmerge::Guide::openGuideCount, 0);
    EXPECT_TRUE(store().GetGuide1Finish());

    // Opened without openPage, so the balances stay as they are. The finished mark now keeps the
    // overlay away.
    ToolsWithdrawashDialog* again = open<ToolsWithdrawashDialog>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->guide(), nullptr);
    EXPECT_EQ(catmerge::Guide::openGuideCount, 0);
}

TEST_F(CashOutPageTest, NoTutorialOnAnOfferThatCannotBePressedNorInReviewMode) {
    store().SetGuide1Finish(false);
    // 100 gold does not reach the price of 2000, so the first offer is disabled.
    ToolsWithdrawashDialog* poor = openPage(100);
    ASSERT_NE(poor, nullptr);
    EXPECT_EQ(poor->guide(), nullptr) << "the overlay would hold the page on a disabled button";
    poor->closeDialog();
    step(0.1);
    EXPECT_FALSE(store().GetGuide1Finish()) << "not seen, so still due";

    root->m_isAudit = true;
    // 5000 gold would enable the offer and the tutorial is still due, so m_isAudit alone keeps the
    // overlay from opening.
    ToolsWithdrawashDialog* review = openPage(5000);
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->guide(), nullptr);
}

TEST_F(CashOutPageTest, WithOneGameThePageOpensOnTheFirstTab) {
    // Must come before the page opens, since the tabs are made from the chosen games. With a
    // single tab the page cannot start on index 1 and falls back to 0.
    store().setUserChooseGame({*root->configMgr->getSupportGameById(8)});
    ToolsWithdrawashDialog* page = openPage(2000);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_type, 0);
    EXPECT_EQ(page->m_head_tab->numItems(), 1);
    EXPECT_EQ(page->m_head_tab->selectedIndex(), 0);
    press(page, 0);
    EXPECT_EQ(fill("abc", "abc"), Submit::Done);
    // The icon follows the game of the current tab: m8 for the game with id 8, where the earlier
    // exchange on the second tab recorded m2.
    EXPECT_EQ(history().at(0).icon, "ui://withdrawash/m8");
}

}  // namespace
}  // namespace dialogstest
